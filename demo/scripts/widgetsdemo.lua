-- Hooks the demo dialog of every widget into the main window: a "Widgets" button and the key W
-- open scripts/widgets.lua, and the text beside the button shows what DoModal returned. Read
-- once inside the main window, after it is made; the main loop's own message wait is wrapped.

MakeDialog{
  Button{name = 'widgetsbutton', x = 20, y = 105,
         graphics = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'},
         Text{name = 'label', w = 120, h = 32, label = 'WIDGETS_OPEN', flags = kPushButtonAlignment}},
  Text{name = 'widgetsresult', x = 150, y = 105, w = 200, h = 32, label = '', flags = kVAlignCenter},
}

local function AsksForWidgets(message)
  return message ~= nil and (message.name == 'raw:w' or message.name == 'raw:W' or
                             (message.type == kButtonPress and message.name == 'widgetsbutton'))
end

local mainWait = HandleGetMessage
local open = false
function HandleGetMessage(...)
  while true do
    local message, command = mainWait(...)
    if open or command or not AsksForWidgets(message) then
      return message, command
    end
    open = true
    local result = DoModal('scripts/widgets.lua')
    open = false
    SetLabel('widgetsresult', tostring(result))
  end
end
