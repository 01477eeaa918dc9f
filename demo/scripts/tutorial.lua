-- How to play, shown when the first level begins.

local inkColour = Color(236, 226, 200)

MakeDialog{
  name = "tutorialDialog",
  Window{
    name = "tutorial", x = 212, y = 250, w = 600, h = 220,
    Text{
      name = "tutorialText", label = "TUTORIAL_TEXT", x = 20, y = 20, w = 560, h = 120,
      font = {"__DEFAULT", 24, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Button{
      name = "tutorialOk", x = kCenter, y = 150, w = 120, h = 48, sound = "audio/click.ogg",
      command = function() CloseWindow() end,
      Text{
        name = "tutorialOkLabel", label = "TUTORIAL_OK", x = 0, y = 0, w = 120, h = 48,
        font = {"__DEFAULT", 24, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
