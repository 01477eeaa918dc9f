-- The end of the game: the dawn, the story's score and its own music. Its button goes back to a
-- fresh menu, as the pause dialog's Main menu does; the menu then starts a new game, since the
-- player's progress is reset when it shows again.
-- The score is the story's as it ends: the fade records it just after this screen is made.

local inkColour = Color(236, 226, 200)
local titleColour = Color(244, 200, 96)

MakeDialog{
  name = "outro",
  Window{
    name = "theend", x = 0, y = 0, w = 1024, h = 768,
    -- A picture of its own: the screen must hide the menu that waits below it.
    Bitmap{name = "dawn", image = "pictures/outro_dawn.png", x = 0, y = 0, w = 1024, h = 768},
    Text{
      name = "outrotitle", label = "OUTRO_TITLE", x = kCenter, y = 240, w = 800, h = 80,
      font = {"__DEFAULT", 64, titleColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Text{
      name = "outroscore", label = "#" .. GetString("OUTRO_SCORE", GetStoryScore()),
      x = kCenter, y = 328, w = 800, h = 48,
      font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    -- The way back sits on a panel of its own, clear of the sunrise behind it.
    Bitmap{name = "backtomenupanel", image = "pictures/panel_400x120.png", x = kCenter, y = 404, w = 400, h = 120},
    Button{
      name = "backtomenu", x = kCenter, y = 440, w = 240, h = 48, sound = "audio/click.ogg",
      command = function() QuitToMainMenu() end,
      Text{
        name = "backtomenulabel", label = "OUTRO_MENU", x = 0, y = 0, w = 240, h = 48,
        font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
-- The story's first tune comes back at dawn.
PlayMusic("audio/tunes/harbour.ogg")
