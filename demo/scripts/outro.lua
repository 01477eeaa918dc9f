-- The end of the game. Its button goes back to the menu, which then starts a new game: the
-- player's progress is reset when the menu shows again.

local inkColour = Color(236, 226, 200)

MakeDialog{
  name = "outro",
  Window{
    name = "theend", x = 0, y = 0, w = 1024, h = 768,
    -- A picture of its own: the screen must hide the menu that waits below it.
    Bitmap{name = "dawn", image = "pictures/outro_dawn.png", x = 0, y = 0, w = 1024, h = 768},
    Text{
      name = "outrotitle", label = "OUTRO_TITLE", x = kCenter, y = 240, w = 800, h = 80,
      font = {"__DEFAULT", 64, Color(244, 200, 96)}, flags = kHAlignCenter + kVAlignCenter,
    },
    -- The way back sits on a panel of its own, clear of the sunrise behind it.
    Bitmap{name = "backtomenupanel", image = "pictures/panel_400x120.png", x = kCenter, y = 404, w = 400, h = 120},
    Button{
      name = "backtomenu", x = kCenter, y = 440, w = 240, h = 48, sound = "audio/click.ogg",
      command = function() PopModal("outro") end,
      Text{
        name = "backtomenulabel", label = "OUTRO_MENU", x = 0, y = 0, w = 240, h = 48,
        font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
