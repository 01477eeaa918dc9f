-- The label naming the inventory item under the pointer. The HUD places this window so that the
-- label is centred over the item and stretches the label's background to the label's width.

MakeDialog{
  Text{
    name = "rolloverTxt", label = "", x = 0, y = 0, w = 180, h = 32,
    font = {"__DEFAULT", 20, Color(240, 228, 196)}, flags = kHAlignCenter + kVAlignCenter,
  },
}
