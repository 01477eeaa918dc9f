-- The reward screen a mini-game shows when it is solved: a "Well done!" panel over the level.
-- It hides by itself after its display time and hands over to the level's conversation.

local Look = ReadFile('fx/welldone/look.lua')

MakeDialog{
  RewardScreen{
    name = "rewardScreen", x = kCenter, y = 300, w = 400, h = 120,
    Look(),
  },
}
