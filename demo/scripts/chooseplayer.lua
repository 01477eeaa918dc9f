-- The player chooser: up to ten players on one radio group, a field for a new player's name
-- whose OK button shows once something is typed, and Select, Delete and Cancel. Delete asks
-- first (Yes, No), since the player's progress goes too. OK adds the typed name and plays as it,
-- closing the chooser as Select does; Select (and Enter, in the name field too) adds a name typed
-- and not added yet before it closes; Cancel gives the turn back to the player who had it when
-- the chooser opened, while that player is still there.
-- DoModal('scripts/chooseplayer.lua') returns 'added' when it closes on a player it has just added
-- (who plays at once), else 'select' or 'cancel'.

local looks = ReadFile('scripts/dialoglooks.lua')
local Ask = ReadFile('scripts/question.lua')
local kShown = 10
-- The name of the player current as the chooser opened (nil for none), and the names listed last.
local openedWith
local listed = {}

-- Called by the chooser window with the current player (-1 for none), the number of players and
-- the first ten names.
function UpdatePlayerChoices(current, count, names)
  if listed.count == nil then
    openedWith = names[current + 1]
  end
  listed = {count = count, names = names}
  for i = 0, kShown - 1 do
    local button = 'button' .. i
    local name = names[i + 1]
    SetWindowVisible(button, name ~= nil)
    SetLabel(button, name or '')
    SetButtonToggleState(button, i == current)
  end
  SetWindowVisible('delete', count > 0)
end

local function PlayerButton(i)
  return looks.Choice({name = 'button' .. i, type = kRadio, x = 40 + (i % 2) * 220, y = 64 + (i - i % 2) / 2 * 34},
                      '#', looks.radio)
end

local function KeepTheOpeningPlayer()
  for i, name in ipairs(listed.names or {}) do
    if name == openedWith then
      SetCurrentUser(i - 1)
      return
    end
  end
end

-- The field shows this prompt until the first key or click clears it; it is no name.
local kPrompt = 'Your name'

-- The name typed into the field, or nil while it holds none.
local function TypedName()
  local name = GetLabel('newname')
  if name == '' or name == kPrompt then
    return nil
  end
  return name
end

-- Adds the name typed, when it is a new one, as the current player; true when it did.
local function AddPlayer()
  local name = TypedName()
  if name == nil or IsNameInUse(name) then
    return false
  end
  CreateNewUser(name)
  SetLabel('newname', '')
  SetWindowVisible('newok', false)
  SetPlayerChoices()
  return true
end

-- Select's choice: a name typed and not added yet is added first, and plays.
local function SelectPlayer()
  if AddPlayer() then
    ModalReturn('added')
  end
  if GetNumUsers() > 0 then
    SetCurrentUser(GetCurrentSelectedUser())
  end
end

-- OK: the name typed plays at once; a name already listed leaves the chooser open.
local function AddAndSelect()
  if AddPlayer() then
    SelectPlayer()
    CloseWindow('added')
  end
end

local function DeleteSelected()
  if GetNumUsers() == 0 then
    return
  end
  -- No leaves the list and the choice in it as they were.
  local chosen = GetCurrentSelectedUser()
  if Ask('deleteverify', 'CHOOSER_DELETE', GetSelectedPlayerName()) then
    DeleteUser(chosen)
    SetPlayerChoices()
  end
end

local buttons = {BeginGroup()}
for i = 0, kShown - 1 do
  buttons[#buttons + 1] = PlayerButton(i)
end

MakeDialog{
  ChoosePlayerWindow{
    name = 'chooser', x = kCenter, y = kCenter, w = 520, h = 420,
    looks.Backdrop(520, 420),
    looks.Title('CHOOSER_TITLE', 520),
    Group(buttons),
    looks.Label('CHOOSER_NEW', 40, 240),
    looks.Field(160, 240, 200),
    TextEdit{name = 'newname', x = 160, y = 240, w = 200, h = 24, length = 16, label = kPrompt,
             font = looks.fieldFont, clearinitial = true, enablewindow = 'newok'},
    looks.Button{name = 'newok', x = 370, y = 236, label = 'DIALOG_OK', command = AddAndSelect},
    -- Enter in the name field presses Select.
    looks.Button{name = 'select', x = 40, y = 360, label = 'CHOOSER_SELECT', default = true, close = true,
                 command = SelectPlayer},
    looks.Button{name = 'delete', x = 200, y = 360, label = 'CHOOSER_DELETE', command = DeleteSelected},
    looks.Button{name = 'cancel', x = 360, y = 360, label = 'DIALOG_CANCEL', cancel = true, close = true,
                 command = KeepTheOpeningPlayer},
  },
}
SetWindowVisible('newok', false)
SetFocus('newname')
