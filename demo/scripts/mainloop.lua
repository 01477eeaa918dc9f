-- The demo's main loop. It returns a function, so the window script runs it as its coroutine:
-- it opens the main window, a card of text labels whose texts come from strings.xml, and waits.
-- Escape ends the program, and so does a request to close the window.

local cardColour = {0.93, 0.93, 0.88, 1}
local inkColour = Color(32, 48, 64)

local function Label(name, key, y, size)
  return Text{
    name = name, label = key,
    x = kCenter, y = y, w = 720, h = size + 16,
    font = {"__DEFAULT", size, inkColour},
    flags = kHAlignCenter + kVAlignCenter,
  }
end

local function Quit(why)
  PostMessage(CreateNamedMessage(kQuitNow, why))
end

return function()
  PushModal("mainloop")
  MakeDialog{
    name = "mainloop",
    Panel{
      name = "card", x = kCenter, y = kCenter, w = 800, h = 400, color = cardColour,
      Label("title", "DEMO_TITLE", 60, 48),
      Label("subtitle", "DEMO_SUBTITLE", 170, 24),
      Label("hint", "DEMO_HINT", 300, 20),
    },
  }
  if loadfile('scripts/widgetsdemo.lua') then ReadFile('scripts/widgetsdemo.lua') end
  -- The wait takes no time-out: it wakes with neither message nor command only when the
  -- window was asked to close.
  while true do
    local message, command = HandleGetMessage()
    if command then
      command()
    elseif not message then
      Quit("close")
    elseif message.name == "raw:" .. string.char(27) then
      Quit("escape")
    end
  end
end
