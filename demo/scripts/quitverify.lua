-- Asks whether to quit. Yes (or Y, Enter) posts the quit message; No (or N, Escape) closes the
-- question. It runs inside the main loop's coroutine, so it may wait for the answer; a second
-- request while the question is open changes nothing.

if gQuitVerifyOpen then
  return
end
gQuitVerifyOpen = true

local answers = {
  yes = true, no = false,
  ["raw:y"] = true, ["raw:Y"] = true, ["raw:" .. string.char(13)] = true,
  ["raw:n"] = false, ["raw:N"] = false, ["raw:" .. string.char(27)] = false,
}
local inkColour = Color(236, 226, 200)

local function Label(name, key, x, y, w, size)
  return Text{
    name = name, label = key,
    x = x, y = y, w = w, h = size + 16,
    font = {"__DEFAULT", size, inkColour},
    flags = kHAlignCenter + kVAlignCenter,
  }
end

local function Answer(name, key, x)
  return Button{
    name = name, x = x, y = 120, w = 160, h = 48, sound = "audio/click.ogg",
    Label(name .. "label", key, 0, 0, 160, 28),
  }
end

PushModal("quitverify")
MakeDialog{
  name = "quitverify",
  Window{
    name = "question", x = kCenter, y = kCenter, w = 600, h = 200,
    Bitmap{name = "backdrop", image = "pictures/panel_600x200.png", w = 600, h = 200},
    Label("asks", "QUIT_QUESTION", kCenter, 40, 600, 32),
    Answer("yes", "QUIT_YES", 100),
    Answer("no", "QUIT_NO", 340),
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
