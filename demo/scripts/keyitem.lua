-- The card of a key item, opened when the item is found: its picture and what it is. The game
-- fills "image" and "description"; Close (or Escape, or Enter) puts the card away.

local inkColour = Color(58, 40, 20)

MakeDialog{
  name = 'keyitems',
  Window{
    name = 'keycard', x = kCenter, y = kCenter, w = 560, h = 320,
    Bitmap{name = 'backdrop', image = 'pictures/card_560x320.png', w = 560, h = 320},
    Bitmap{name = 'image', x = 30, y = 40, w = 200, h = 200},
    Text{
      name = 'description', label = '', x = 250, y = 40, w = 280, h = 200,
      font = {'__DEFAULT', 22, inkColour}, flags = kHAlignLeft + kVAlignTop,
    },
    Button{
      name = 'close', x = 220, y = 262, close = true, cancel = true, default = true,
      graphics = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'},
      Text{name = 'label', w = 120, h = 32, label = 'DIALOG_CLOSE', font = {'__DEFAULT', 20, Color(236, 226, 200)},
           flags = kPushButtonAlignment},
    },
  },
}
