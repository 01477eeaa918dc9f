-- The looks the game's dialogs share: their pictures, labels and buttons. Each dialog script takes
-- them with `local looks = ReadFile('scripts/dialoglooks.lua')`.

local looks = {}

looks.push = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'}
looks.check = {'pictures/check_off.png', 'pictures/check_on.png', 'pictures/check_off_over.png',
               'pictures/check_on_over.png'}
looks.radio = {'pictures/radio_off.png', 'pictures/radio_on.png', 'pictures/radio_off_over.png',
               'pictures/radio_on_over.png'}

function looks.Backdrop(w, h)
  return Bitmap{name = 'backdrop', image = 'pictures/button_up.png', w = w, h = h}
end

function looks.Title(key, w)
  return Text{name = 'title', x = 20, y = 10, w = w - 40, h = 30, label = key, flags = kHAlignCenter}
end

function looks.Label(key, x, y, w)
  return Text{x = x, y = y, w = w or 120, h = 24, label = key, flags = kVAlignCenter}
end

-- A push button; the description's other keys (command, close, default, cancel) pass through.
function looks.Button(t)
  t.graphics = looks.push
  t[1] = Text{name = 'label', w = 120, h = 32, label = t.label, flags = kPushButtonAlignment}
  t.label = nil
  return Button(t)
end

function looks.Toggle(name, key, x, y, command)
  return Button{name = name, type = kToggle, x = x, y = y, graphics = looks.check, command = command,
                Text{name = 'label', x = 30, w = 160, h = 24, label = key, flags = kVAlignCenter}}
end

function looks.Slider(name, x, y)
  return Slider{name = name, x = x, y = y, w = 200, h = 24, railtop = 'pictures/rail_top.png',
                railmid = 'pictures/rail_mid.png', railbot = 'pictures/rail_bot.png',
                sliderimage = 'pictures/thumb.png', sliderrollimage = 'pictures/thumb_over.png'}
end

-- Waits until the dialog closes and hands the close message back to DoModal's own wait; each
-- other message (or nil, after the time-out) goes to onMessage when given.
function looks.WaitForClose(onMessage, timeout)
  while true do
    local message = WaitForMessage(timeout)
    if message and message.type == kModalClosed then
      table.insert(gMessageQueue, message)
      return
    end
    if onMessage then
      onMessage(message)
    end
  end
end

return looks
