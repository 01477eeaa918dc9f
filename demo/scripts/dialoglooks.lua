-- The looks the game's dialogs share: their pictures, labels and buttons. Each dialog script takes
-- them with `local looks = ReadFile('scripts/dialoglooks.lua')`.

local looks = {}

looks.push = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'}
looks.check = {'pictures/check_off.png', 'pictures/check_on.png', 'pictures/check_off_over.png',
               'pictures/check_on_over.png'}
looks.radio = {'pictures/radio_off.png', 'pictures/radio_on.png', 'pictures/radio_off_over.png',
               'pictures/radio_on_over.png'}

-- The game's colours: cream ink and gold titles on the dialogs' night-blue panels.
looks.ink = Color(236, 226, 200)
looks.gold = Color(244, 200, 96)

-- The panel behind a dialog of this size; demogen draws one for each dialog's size.
function looks.Backdrop(w, h)
  return Bitmap{name = 'backdrop', image = string.format('pictures/panel_%dx%d.png', w, h), w = w, h = h}
end

function looks.Title(key, w)
  return Text{name = 'title', x = 20, y = 14, w = w - 40, h = 36, label = key, font = {'__DEFAULT', 28, looks.gold},
              flags = kHAlignCenter + kVAlignCenter}
end

function looks.Label(key, x, y, w)
  return Text{x = x, y = y, w = w or 120, h = 24, label = key, font = {'__DEFAULT', 20, looks.ink},
              flags = kVAlignCenter}
end

-- A push button; the description's other keys (command, close, default, cancel) pass through.
function looks.Button(t)
  t.graphics = looks.push
  t[1] = Text{name = 'label', w = 120, h = 32, label = t.label, font = {'__DEFAULT', 20, looks.ink},
              flags = kPushButtonAlignment}
  t.label = nil
  return Button(t)
end

-- A check box or radio button with its text beside it: the button is as wide as both, so the
-- text shows and answers clicks as the box does.
function looks.Choice(t, key, graphics)
  t.type = t.type or kToggle
  t.graphics = graphics
  t.w, t.h = t.w or 200, 24
  t[1] = Text{name = 'label', x = 30, w = t.w - 30, h = 24, label = key, font = {'__DEFAULT', 20, looks.ink},
              flags = kVAlignCenter}
  return Button(t)
end

function looks.Toggle(name, key, x, y, command)
  return looks.Choice({name = name, x = x, y = y, command = command}, key, looks.check)
end

-- The well behind a text field at (x, y) of the width (200 or 240); list it before the field.
function looks.Field(x, y, w)
  return Bitmap{image = string.format('pictures/field_%dx30.png', w + 8), x = x - 4, y = y - 3, w = w + 8, h = 30}
end

-- A text field's ink.
looks.fieldFont = {'__DEFAULT', 20, looks.gold}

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
