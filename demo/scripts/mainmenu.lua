-- The main menu: the game's title, the welcome line and the way out, a button that asks the quit
-- question.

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

MakeDialog{
  name = "mainmenu",
  Window{
    name = "menu", x = 0, y = 0, w = 1024, h = 768,
    Label("title", "MENU_TITLE", 160, 64, titleColour),
    Label("welcome", "welcome", 300, 28),
    Button{
      name = "quit", x = kCenter, y = 520, w = 240, h = 48, sound = "audio/click.ogg",
      command = function() ReadFile("scripts/quitverify.lua") end,
      Text{
        name = "quitlabel", label = "MENU_QUIT", x = 0, y = 0, w = 240, h = 48,
        font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
    Label("quithint", "MENU_QUIT_HINT", 580, 20),
  },
}
