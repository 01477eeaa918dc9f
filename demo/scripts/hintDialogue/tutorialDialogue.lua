-- A tutorial step's text on a panel; its button closes it through the HUD. The HUD makes the
-- window this script fills, names it "tutorialDialogue" and sets the text of "description".

local inkColour = Color(58, 40, 20)

MakeDialog{
  Window{
    name = "tutorialPanel", x = 262, y = 40, w = 500, h = 200,
    Bitmap{name = "tutorialBackdrop", image = "pictures/tip_panel.png", x = 0, y = 0, w = 500, h = 200},
    Text{
      name = "description", label = "", x = 24, y = 20, w = 452, h = 110,
      font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Button{
      name = "tutorialClose", x = kCenter, y = 140, w = 120, h = 44, sound = "audio/click.ogg",
      command = function() hintDialogueclose() end,
      Text{
        name = "tutorialCloseLabel", label = "DIALOG_OK", x = 0, y = 0, w = 120, h = 44,
        font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
