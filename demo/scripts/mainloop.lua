-- The game's main loop. It returns a function, so the window script runs it as its coroutine:
-- it opens the main menu and waits, and opens it again whenever it has been closed (the levels'
-- way back to the menu closes every dialog). Scripts run while it waits (the quit question that
-- a close request starts) run inside it. Escape reaches the quit question only as the menu's
-- hotkey, so a level's own Escape (its pause dialog) never asks it.

return function()
  while true do
    local menu = PushModal("mainmenu")
    ReadFile("scripts/mainmenu.lua")
    local closed = false
    repeat
      local message = WaitForMessage()
      if message and message.type == kModalClosed and message.name == menu then
        closed = true
      end
    until closed
  end
end
