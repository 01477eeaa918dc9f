-- A question answered Yes (or Y, Enter) or No (or N, Escape), asked over whatever is open.
-- ReadFile('scripts/question.lua') gives Ask(name, text): it shows the dialog of that name with
-- the text, waits for the answer and closes the dialog again, answering true for Yes. It waits,
-- so it runs inside the main loop's coroutine, as the buttons' commands do.

local answers = {
  yes = true, no = false,
  ["raw:y"] = true, ["raw:Y"] = true, ["raw:" .. string.char(13)] = true,
  ["raw:n"] = false, ["raw:N"] = false, ["raw:" .. string.char(27)] = false,
}
local inkColour = Color(236, 226, 200)

local function Answer(name, key, x)
  return Button{
    name = name, x = x, y = 120, w = 160, h = 48, sound = "audio/click.ogg",
    Text{
      name = name .. "label", label = key, x = 0, y = 0, w = 160, h = 44,
      font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  }
end

return function(name, text)
  PushModal(name)
  MakeDialog{
    name = name,
    Window{
      name = "question", x = kCenter, y = kCenter, w = 600, h = 200,
      Bitmap{name = "backdrop", image = "pictures/panel_600x200.png", w = 600, h = 200},
      -- The text as it stands (it is no label of the string table), on up to two lines.
      Text{
        name = "asks", label = "#" .. text, x = kCenter, y = 16, w = 540, h = 92,
        font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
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
  PopModal(name)
  return answer
end
