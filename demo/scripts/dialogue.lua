-- The conversation window: on its panel the speaker's portrait and page, and a button to the next page. It
-- is made in the level's modal window; the conversation removes it when it ends.

local inkColour = Color(236, 226, 200)

MakeDialog{
  Dialogue{
    name = "Dialogue", x = 0, y = 0, w = 1024, h = 768,
    -- The panel ends where the HUD's band begins, so the find list stays in sight below it.
    Bitmap{name = "convPanel", image = "pictures/panel_832x136.png", x = 96, y = 536, w = 832, h = 136},
    Bitmap{name = "convMugShotImg", x = 108, y = 540, w = 128, h = 128},
    Text{
      name = "convTxt", label = "", x = 252, y = 544, w = 536, h = 120,
      font = {"__DEFAULT", 22, inkColour}, flags = kVAlignCenter,
    },
    Button{
      name = "convNext", x = 796, y = 580, w = 120, h = 48, sound = "audio/click.ogg",
      command = function() conversationAdvance() end,
      Text{
        name = "convNextLabel", label = "CONV_NEXT", x = 0, y = 0, w = 120, h = 48,
        font = {"__DEFAULT", 24, Color(244, 200, 96)}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}

-- A puzzle that shows "Well done!" before its closing lines keeps their page out of sight meanwhile.
if ConversationOpening then
  ConversationOpening()
end
