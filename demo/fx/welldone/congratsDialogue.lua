-- The reward screen a level shows when its task is done: a word of praise over the scene until
-- the reward window hands over to the level's outro.

MakeDialog{
  RewardScreen{
    name = "rewardScreen", x = 0, y = 0, w = 1024, h = 768,
    Text{
      name = "rewardText", label = "REWARD_WELL_DONE", x = kCenter, y = 320, w = 800, h = 96,
      font = {"__DEFAULT", 72, Color(244, 200, 96)}, flags = kHAlignCenter + kVAlignCenter,
    },
  },
}
