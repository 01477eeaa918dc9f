-- The main menu: a layered background, the game's title, the greeting of the current player and
-- the menu buttons. New game and Continue fade into a level; Continue opens the level the player
-- reached. The menu window shows New game or Continue as the player's progress asks.

local inkColour = Color(236, 226, 200)
local titleColour = Color(244, 200, 96)

local function Label(name, key, y, size, colour)
  return Text{
    name = name, label = key,
    x = kCenter, y = y, w = 800, h = size + 16,
    font = {"__DEFAULT", size, colour or inkColour},
    flags = kHAlignCenter + kVAlignCenter,
  }
end

local function MenuButton(name, key, y, command)
  return Button{
    name = name, x = kCenter, y = y, w = 240, h = 48, sound = "audio/click.ogg",
    command = command,
    Text{
      name = name .. "label", label = key, x = 0, y = 0, w = 240, h = 48,
      font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  }
end

MakeDialog{
  name = "mainmenu",
  MainMenu{
    name = "menu", x = 0, y = 0, w = 1024, h = 768,
    animTex0 = "anims/menu/backdrop.xml",
    animTex1 = "anims/menu/moon.xml", animTex1X = 880, animTex1Y = 84,
    animTex2 = "anims/menu/banner.xml", animTex2X = 512, animTex2Y = 200,
    animTex3 = "anims/menu/shimmer.xml", animTex3X = 512, animTex3Y = 260,
    Label("title", "MENU_TITLE", 160, 64, titleColour),
    Text{
      name = "welcome", x = kCenter, y = 300, w = 800, h = 44,
      font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    MenuButton("newGame", "MENU_NEW_GAME", 380, function() StartGame("scripts/levels/demo.lua") end),
    MenuButton("continue", "MENU_CONTINUE", 380, function() StartGame(GetCompletedLevelName()) end),
    MenuButton("changeplayer", "MENU_NEW_PLAYER", 440, function()
      CreateNewUser(GetString("PLAYER_NAME", GetNumUsers() + 1))
      SetWelcomeName()
    end),
    MenuButton("quit", "MENU_QUIT", 520, function() ReadFile("scripts/quitverify.lua") end),
    Label("quithint", "MENU_QUIT_HINT", 580, 20),
  },
}
-- Escape asks the quit question while the menu is on top; a level over it keeps Escape for its pause.
RegisterHotkey('Escape', 'quit')
