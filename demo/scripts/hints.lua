-- The hint lamp of the hidden-object screens, read into the screen that holds the HUD. Clicking
-- the lamp asks the game for a hint (ShowHint). The "Hints" window after it keeps the lamp dark
-- while the hint recharges and lays the red veil over the part still to come; it finds the lamp
-- when it is set up, so the lamp comes first. Other games with a hint button read it too.

MakeDialog{
  Button{
    name = 'hintButton', x = 900, y = 664, w = 96, h = 96,
    graphics = {'anims/hint/lamp_up.png', 'anims/hint/lamp_down.png', 'anims/hint/lamp_over.png'},
    command = function() ShowHint() end,
  },
  Hints{name = 'Hints', x = 0, y = 0, w = 0, h = 0},
}
