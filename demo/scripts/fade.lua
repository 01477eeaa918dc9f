-- The screen transition: the dialog the menu and the levels push to fade to black and on to the
-- next script. Its window is renamed "fadeDialog", which the fade pops when it is done.

MakeDialog{
  name = "fadeDialog",
  Fade{name = "fadeLogic", x = 0, y = 0, w = 1024, h = 768},
}
