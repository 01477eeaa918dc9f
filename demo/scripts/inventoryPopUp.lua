-- The pop-up presenting a newly found inventory item over the whole screen: a panel with the
-- item's picture and its description. The game runs this script in a window of its own, fills
-- "image" and "description" and takes "inventoryPopUp" away when the item had its time.

local inkColour = Color(58, 40, 20)

MakeDialog{
  Window{
    name = "inventoryPopUp", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "backgroundimage", image = "pictures/tip_panel.png", x = 262, y = 234, w = 500, h = 300},
    Bitmap{name = "image", x = 462, y = 264, w = 100, h = 100},
    Text{
      name = "description", label = "", x = 286, y = 394, w = 452, h = 110,
      font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  },
}
