-- The pop-up presenting a newly found inventory item over the whole screen: a panel with the
-- item's picture in its slot and its description below. The game runs this script in a window of
-- its own, fills "image" and "description" and takes "inventoryPopUp" away when the item had its
-- time. The item pictures are 64 x 64; the image window takes its picture's size.

local inkColour = Color(58, 40, 20)

MakeDialog{
  Window{
    name = "inventoryPopUp", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "backgroundimage", image = "pictures/newitem_panel.png", x = 302, y = 244, w = 420, h = 240},
    Bitmap{name = "slot", image = "pictures/newitem_slot.png", x = 468, y = 262, w = 88, h = 88},
    Bitmap{name = "image", x = 480, y = 274, w = 64, h = 64},
    Text{
      name = "description", label = "", x = 326, y = 360, w = 372, h = 108,
      font = {"__DEFAULT", 22, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  },
}
