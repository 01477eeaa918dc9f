-- Asks whether to quit. Yes (or Y, Enter) posts the quit message; No (or N, Escape) closes the
-- question. It runs inside the main loop's coroutine, so it may wait for the answer; a second
-- request while the question is open changes nothing.

if gQuitVerifyOpen then
  return
end
gQuitVerifyOpen = true
local Ask = ReadFile("scripts/question.lua")
local quit = Ask("quitverify", "QUIT")
gQuitVerifyOpen = false
if quit then
  PostMessage(CreateNamedMessage(kQuitNow, "quit"))
end
