-- A question answered Yes (or Y, Enter) or No (or N, Escape), asked over whatever is open.
-- ReadFile('scripts/question.lua') gives Ask(name, labels, ...): it shows the dialog of that name,
-- waits for the answer and closes the dialog again, answering true for Yes. The string table's
-- labels of the question and its answers begin with labels: <labels>_QUESTION, formatted with the
-- further arguments, <labels>_YES and <labels>_NO. It waits, so it runs inside the main loop's
-- coroutine, as the buttons' commands do.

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

return function(name, labels, ...)
  PushModal(name)
  MakeDialog{
    name = name,
    Window{
      name = "question", x = kCenter, y = kCenter, w = 600, h = 200,
      Bitmap{name = "backdrop", image = "pictures/panel_600x200.png", w = 600, h = 200},
      -- The text as it stands (it is no label of the string table), on up to two lines.
      Text{
        name = "asks", label = "#" .. GetString(labels .. "_QUESTION", ...), x = kCenter, y = 16, w = 540, h = 92,
        font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
      Answer("yes", labels .. "_YES", 100),
      Answer("no", labels .. "_NO", 340),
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
