-- The hidden-object game's HUD over the whole screen: the find list (four labels of 170 pixels to
-- a row, from y 685) and the inventory bar lie in the band along the bottom. The game runs this
-- script in its holder's window and binds the HUD to itself.

MakeDialog{
  HiddenGUI{
    name = "HiddenGUI", x = 0, y = 0, w = 1024, h = 768,
    stride = 4, width = 170,
    Bitmap{name = "hudBand", image = "pictures/hud_band.png", x = 0, y = 676, w = 1024, h = 92},
  },
}
