-- The main menu: the game's title, the welcome line and the way out.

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
    Label("quit", "MENU_QUIT", 520, 32),
    Label("quithint", "MENU_QUIT_HINT", 580, 20),
  },
}
