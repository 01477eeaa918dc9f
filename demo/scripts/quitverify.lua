-- Asks whether to quit. Y or Enter posts the quit message; N or Escape closes the question. It runs
-- inside the main loop's coroutine, so it may wait for the answer; a second request while the
-- question is open changes nothing.

if gQuitVerifyOpen then
  return
end
gQuitVerifyOpen = true

local answers = {
  ["raw:y"] = true, ["raw:Y"] = true, ["raw:" .. string.char(13)] = true,
  ["raw:n"] = false, ["raw:N"] = false, ["raw:" .. string.char(27)] = false,
}
local inkColour = Color(236, 226, 200)

local function Label(name, key, y, size)
  return Text{
    name = name, label = key,
    x = kCenter, y = y, w = 600, h = size + 16,
    font = {"__DEFAULT", size, inkColour},
    flags = kHAlignCenter + kVAlignCenter,
  }
end

PushModal("quitverify")
MakeDialog{
  name = "quitverify",
  Window{
    name = "question", x = kCenter, y = kCenter, w = 600, h = 200,
    Label("asks", "QUIT_QUESTION", 40, 32),
    Label("keys", "QUIT_KEYS", 120, 22),
  },
}

local answer
repeat
  local message = WaitForMessage()
  if message then
    answer = answers[message.name]
  end
until answer ~= nil

PopModal("quitverify")
gQuitVerifyOpen = false
if answer then
  PostMessage(CreateNamedMessage(kQuitNow, "quit"))
end
