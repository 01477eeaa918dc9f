-- The conversation window: the speaker's portrait and page, and a button to the next page. It
-- is made in the level's modal window; the conversation removes it when it ends.

local inkColour = Color(236, 226, 200)

MakeDialog{
  Dialogue{
    name = "Dialogue", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "convMugShotImg", x = 112, y = 560, w = 128, h = 128},
    Text{
      name = "convTxt", label = "", x = 260, y = 560, w = 520, h = 128,
      font = {"__DEFAULT", 22, inkColour}, flags = kVAlignCenter,
    },
    Button{
      name = "convNext", x = 800, y = 600, w = 120, h = 48, sound = "audio/click.ogg",
      command = function() conversationAdvance() end,
      Text{
        name = "convNextLabel", label = "CONV_NEXT", x = 0, y = 0, w = 120, h = 48,
        font = {"__DEFAULT", 24, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
