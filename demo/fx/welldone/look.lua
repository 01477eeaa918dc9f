-- The "Well done!" panel a solved puzzle shows: its picture and its words, 400 x 120, as the
-- children of the window that holds them.

return function()
  return
    Bitmap{name = "rewardPanel", image = "pictures/panel_400x120.png", x = 0, y = 0, w = 400, h = 120},
    Text{
      name = "rewardText", label = "REWARD_WELL_DONE", x = 0, y = 0, w = 400, h = 120,
      font = {"__DEFAULT", 48, Color(244, 200, 96)}, flags = kHAlignCenter + kVAlignCenter,
    }
end
