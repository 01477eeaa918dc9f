-- The demo's main loop. It returns a function, so the window script runs it as its coroutine:
-- it opens a dialog of coloured panels and waits for messages. A click or a character key adds
-- a panel, a named key (arrows, F keys, Delete) takes the newest one away, and Escape ends the
-- program. A wait that returns with neither message nor command means the window was asked to
-- close, which ends the program too.

kQuitNow = 5
kCenter = 80000

-- The creation protocol, for as long as the window system's own Lua layer does not define it.
Creating = Creating or function(name, t) end
gBeginGroup = gBeginGroup or 0
gCurrentDefaultStyle = gCurrentDefaultStyle or {}
DoWindow = DoWindow or function(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(t)
  MakeDialog(t)
  PopWindow()
end
MakeDialog = MakeDialog or function(t)
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= '' then SetWindowName(t.name) end
  for _, step in ipairs(t) do step() end
  typename = t.typename
  gCurrentDefaultStyle = style
  if typename then PostCreate(t, typename) end
end

local colours = {
  {0.85, 0.33, 0.24, 1},
  {0.96, 0.76, 0.27, 1},
  {0.36, 0.72, 0.45, 1},
  {0.30, 0.55, 0.86, 1},
  {0.62, 0.42, 0.80, 1},
}

local panels = {}
local made = 0

local function AddPanel()
  made = made + 1
  local name = 'panel' .. made
  MakeDialog{
    Panel{
      name = name,
      x = RandRange(20, 880), y = RandRange(140, 640),
      w = RandRange(40, 120), h = RandRange(40, 120),
      color = colours[RandRange(1, #colours)],
    },
  }
  panels[#panels + 1] = name
end

local function RemovePanel()
  local count = #panels
  if count > 0 then
    DestroyWindow(panels[count])
    panels[count] = nil
  end
end

local function Quit(why)
  PostMessage(CreateNamedMessage(kQuitNow, why))
end

return function()
  PushModal('mainloop')
  MakeDialog{
    name = 'mainloop',
    Panel{name = 'banner', x = kCenter, y = 40, w = 600, h = 60, color = {0.93, 0.93, 0.88, 1}},
  }
  if loadfile('scripts/widgetsdemo.lua') then ReadFile('scripts/widgetsdemo.lua') end
  for _ = 1, 3 do AddPanel() end
  while true do
    local message, command = HandleGetMessage()
    if command then
      command()
    elseif not message then
      Quit('close')
    elseif message.name == 'raw:' .. string.char(27) then
      Quit('escape')
    elseif message.name == 'mouse:up' or string.sub(message.name, 1, 4) == 'raw:' then
      AddPanel()
    elseif string.sub(message.name, 1, 4) == 'key:' then
      RemovePanel()
    end
  end
end
