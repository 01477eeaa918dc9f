-- The main menu: the title picture (the lighthouse at night, its beam turning), the game's title,
-- the greeting of the current player and the menu buttons. New game and Continue fade into a
-- level; Continue opens the level the player reached. The menu window shows Continue beside New
-- game while the player has a game in progress, and hides Players while there is no player. New
-- game over a game in progress asks first, since that game is lost. Options, Players, Credits and
-- Hiscores open their dialogs over the menu; a player added in Players' dialog plays at once.

local inkColour = Color(236, 226, 200)
local titleColour = Color(244, 200, 96)
local noticeColour = Color(250, 150, 120)
local kFirstLevel = "scripts/levels/harbour.lua"
local Ask = ReadFile("scripts/question.lua")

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

-- The greeting and the buttons after a dialog may have added, chosen or deleted players. The menu
-- window only ever hides the greeting and Change player; shown again here once there is a player.
local function ShowPlayer()
  SetWelcomeName()
  SetWindowVisible("welcome", GetNumUsers() > 0)
  SetWindowVisible("changeplayer", GetNumUsers() > 0)
end

-- A game needs a player: with none (the first start) the chooser asks for a name first, and a
-- chooser cancelled or left without one starts nothing. Then the menu window's own StartGame
-- fades on.
local function StartGame(target)
  if GetNumUsers() == 0 then
    local answer = DoModal("scripts/chooseplayer.lua")
    ShowPlayer()
    if (answer ~= "select" and answer ~= "added") or GetNumUsers() == 0 then
      return
    end
  end
  _G.StartGame(target)
end

local function NewGame()
  if GetCompletedLevelName() == "" then
    StartGame(kFirstLevel)
  elseif Ask("newgameverify", "MENU_NEW_GAME") then
    StartNewGame(kFirstLevel)
  end
end

local function OpenDialog(script)
  return function()
    DoModal(script)
    ShowPlayer()
  end
end

-- Players: a player added there plays at once, as on the first start; choosing another player
-- only greets them.
local function ChangePlayer()
  local answer = DoModal("scripts/chooseplayer.lua")
  ShowPlayer()
  if answer == "added" then
    NewGame()
  end
end

MakeDialog{
  name = "mainmenu",
  MainMenu{
    name = "menu", x = 0, y = 0, w = 1024, h = 768,
    -- The title picture, the lighthouse's beam turning about its lamp, then the title's own layers.
    animTex0 = "anims/menu/backdrop.xml",
    animTex1 = "anims/menu/beam.xml", animTex1X = 150, animTex1Y = 330,
    animTex2 = "anims/menu/moon.xml", animTex2X = 880, animTex2Y = 84,
    animTex3 = "anims/menu/banner.xml", animTex3X = 512, animTex3Y = 200,
    animTex4 = "anims/menu/shimmer.xml", animTex4X = 512, animTex4Y = 260,
    particle0 = "fx/menumotes.lua", particle0X = 512, particle0Y = 262,
    Label("title", "MENU_TITLE", 160, 64, titleColour),
    Text{
      name = "welcome", x = kCenter, y = 300, w = 800, h = 44,
      font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    -- Both in one place: the menu window stands them side by side when both show.
    MenuButton("newGame", "MENU_NEW_GAME", 380, NewGame),
    MenuButton("continue", "MENU_CONTINUE", 380, function() StartGame(GetCompletedLevelName()) end),
    MenuButton("changeplayer", "MENU_CHANGE_PLAYER", 440, ChangePlayer),
    MenuButton("options", "MENU_OPTIONS", 500, OpenDialog("scripts/options.lua")),
    MenuButton("credits", "MENU_CREDITS", 560, OpenDialog("scripts/credits.lua")),
    MenuButton("hiscores", "MENU_HISCORES", 620, OpenDialog("scripts/submit.lua")),
    MenuButton("quit", "MENU_QUIT", 680, function() ReadFile("scripts/quitverify.lua") end),
    Label("quithint", "MENU_QUIT_HINT", 728, 20),
    Label("levelnotice", "MENU_LEVEL_NOT_OPENED", 344, 20, noticeColour),
  },
}
-- Shown when a level that could not be opened brings the player back here.
SetWindowVisible("levelnotice", false)
-- Escape asks the quit question while the menu is on top; a level over it keeps Escape for its pause.
RegisterHotkey('Escape', 'quit')
