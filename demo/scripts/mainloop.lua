-- The game's main loop. It returns a function, so the window script runs it as its coroutine:
-- it opens the main menu and waits. Scripts run while it waits (the quit question that a close
-- request starts) run inside it; Escape asks the quit question too.

local kEscape = "raw:" .. string.char(27)

return function()
  PushModal("mainmenu")
  ReadFile("scripts/mainmenu.lua")
  while true do
    local message = WaitForMessage()
    if message and message.name == kEscape then
      ReadFile("scripts/quitverify.lua")
    end
  end
end
