-- The demo dialog of every widget: push buttons (OK is the default and answers ctrl-S, Cancel
-- the cancel button), a toggle, a radio group, a name and a password field, a slider whose value
-- shows beside it, a picture, a masked round button and a button opening the cross-sell page.
-- DoModal('scripts/widgets.lua') returns the name of the button that closed it.

local push = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'}
local check = {'pictures/check_off.png', 'pictures/check_on.png', 'pictures/check_off_over.png',
               'pictures/check_on_over.png'}
local radio = {'pictures/radio_off.png', 'pictures/radio_on.png', 'pictures/radio_off_over.png',
               'pictures/radio_on_over.png'}

local function Label(text, x, y, w)
  return Text{x = x, y = y, w = w or 120, h = 24, label = text, flags = kVAlignCenter}
end

local function Radio(name, text, y)
  return Button{name = name, type = kRadio, x = 180, y = y, graphics = radio,
                Text{name = 'label', x = 30, w = 100, h = 24, label = text, flags = kVAlignCenter}}
end

MakeDialog{
  Window{
    name = 'widgets', x = kCenter, y = kCenter, w = 560, h = 420,
    Bitmap{name = 'backdrop', image = 'pictures/button_up.png', w = 560, h = 420},
    Text{name = 'title', x = 20, y = 10, w = 520, h = 30, label = 'WIDGETS_TITLE', flags = kHAlignCenter},

    Button{name = 'toggle', type = kToggle, x = 20, y = 60, graphics = check,
           Text{name = 'label', x = 30, w = 120, h = 24, label = 'WIDGETS_TOGGLE', flags = kVAlignCenter}},
    BeginGroup(),
    Radio('easy', 'WIDGETS_EASY', 60),
    Radio('normal', 'WIDGETS_NORMAL', 90),
    Radio('hard', 'WIDGETS_HARD', 120),

    Label('WIDGETS_NAME', 20, 160),
    TextEdit{name = 'name', x = 150, y = 160, w = 200, h = 24, length = 12, label = ''},
    Label('WIDGETS_PASSWORD', 20, 195),
    TextEdit{name = 'password', x = 150, y = 195, w = 200, h = 24, password = true, label = ''},

    Label('WIDGETS_VOLUME', 20, 235),
    Slider{name = 'volume', x = 150, y = 235, w = 200, h = 24, railtop = 'pictures/rail_top.png',
           railmid = 'pictures/rail_mid.png', railbot = 'pictures/rail_bot.png',
           sliderimage = 'pictures/thumb.png', sliderrollimage = 'pictures/thumb_over.png'},
    Text{name = 'volumetext', x = 370, y = 235, w = 60, h = 24, label = '0', flags = kVAlignCenter},

    Bitmap{name = 'picture', image = 'pictures/picture.png', x = 440, y = 60},
    Button{name = 'round', x = 440, y = 150, mask = 'pictures/round_mask.png',
           graphics = {'pictures/round_up.png', 'pictures/round_down.png', 'pictures/round_over.png'}},

    Button{name = 'more', x = 20, y = 370, graphics = push, command = function() DoModal('scripts/xsell.lua') end,
           Text{name = 'label', w = 120, h = 32, label = 'WIDGETS_MORE', flags = kPushButtonAlignment}},
    Button{name = 'ok', x = 280, y = 370, graphics = push, default = true, close = true,
           Text{name = 'label', w = 120, h = 32, label = 'WIDGETS_OK', flags = kPushButtonAlignment}},
    Button{name = 'cancel', x = 420, y = 370, graphics = push, cancel = true, close = true,
           Text{name = 'label', w = 120, h = 32, label = 'WIDGETS_CANCEL', flags = kPushButtonAlignment}},
  },
}
RegisterHotkey('ctrl-S', 'ok')

-- The volume text follows the slider until the dialog closes; the close message goes back to the
-- queue for DoModal's own wait.
while true do
  local message = WaitForMessage()
  if message and message.type == kSliderValChanged then
    local percent = GetSliderValue('volume') * 100 + 0.5
    SetLabel('volumetext', tostring(percent - percent % 1))
  elseif message and message.type == kModalClosed then
    table.insert(gMessageQueue, message)
    break
  end
end
