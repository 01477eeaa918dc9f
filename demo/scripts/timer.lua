-- The level's play timer, made in the level's modal window; the level sets it going.

MakeDialog{
  Timer{name = "Timer", x = 0, y = 0, w = 0, h = 0},
}
