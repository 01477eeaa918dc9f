-- A tip: its text on a panel and a button that takes the tip away. The HUD makes the window this
-- script fills, names it "hintDialogue" and sets the text of "description". The button runs in the
-- level's modal window, below which the tip lies.

local inkColour = Color(58, 40, 20)

MakeDialog{
  Window{
    name = "hintPanel", x = 262, y = 250, w = 500, h = 200,
    Bitmap{name = "hintBackdrop", image = "pictures/tip_panel.png", x = 0, y = 0, w = 500, h = 200},
    Text{
      name = "description", label = "", x = 24, y = 20, w = 452, h = 110,
      font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Button{
      name = "hintClose", x = kCenter, y = 140, w = 120, h = 44, sound = "audio/click.ogg",
      command = function() DestroyWindow("hintDialogue") end,
      Text{
        name = "hintCloseLabel", label = "DIALOG_CLOSE", x = 0, y = 0, w = 120, h = 44,
        font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
