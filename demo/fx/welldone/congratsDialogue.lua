-- The reward screen a mini-game shows when it is solved: a "Well done!" panel over the level.
-- It hides by itself after its display time and hands over to the level's conversation.

MakeDialog{
  RewardScreen{
    name = "rewardScreen", x = kCenter, y = 300, w = 400, h = 120,
    Bitmap{name = "rewardPanel", image = "pictures/panel_400x120.png", x = 0, y = 0, w = 400, h = 120},
    Text{
      name = "rewardText", label = "REWARD_WELL_DONE", x = 0, y = 0, w = 400, h = 120,
      font = {"__DEFAULT", 48, Color(244, 200, 96)}, flags = kHAlignCenter + kVAlignCenter,
    },
  },
}
