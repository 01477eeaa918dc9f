-- How to play, shown when the first level begins: its text and OK on a dialog panel.

local looks = ReadFile('scripts/dialoglooks.lua')

MakeDialog{
  name = "tutorialDialog",
  Window{
    name = "tutorial", x = 212, y = 250, w = 600, h = 220,
    looks.Backdrop(600, 220),
    Text{
      name = "tutorialText", label = "TUTORIAL_TEXT", x = 20, y = 20, w = 560, h = 120,
      font = {"__DEFAULT", 24, looks.ink}, flags = kHAlignCenter + kVAlignCenter,
    },
    looks.Button{name = "tutorialOk", x = 240, y = 160, label = "TUTORIAL_OK", default = true,
                 command = function() CloseWindow() end},
  },
}
