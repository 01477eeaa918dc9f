-- The score submission: a display name for an anonymous score, or a server account with its
-- password (remembered on request). The best score of the current game mode goes, or with
-- gSubmitMedals set the medals alone. A failure shows its text over the form as the player left
-- it, for the next try. DoModal('scripts/submit.lua') returns 'qualified' or 'success' when the
-- server took it, else 'cancel'.

local looks = ReadFile('scripts/dialoglooks.lua')

local setup = loadstring(GetLuaServerSubmitSetupVars(gSubmitMedals == true))
if setup then
  setup()
end

-- The form while the player types; the connection line while the request runs.
function SwitchModes(waiting)
  for _, name in ipairs{'nameedit', 'accountedit', 'passedit', 'remember', 'submittoserver', 'cancel'} do
    SetWindowVisible(name, not waiting)
  end
  SetWindowVisible('submitconnect', waiting)
end

local function Submit()
  SetLabel('submiterror', '')
  SubmitToServer(GetLabel('nameedit'), GetLabel('accountedit'), GetLabel('passedit'),
                 GetButtonToggleState('remember'), gMedalsMode)
end

MakeDialog{
  Window{
    name = 'submitdialog', x = kCenter, y = kCenter, w = 520, h = 360,
    looks.Backdrop(520, 360),
    looks.Title('SUBMIT_TITLE', 520),
    SubmitWindow{
      name = 'submit', x = 0, y = 40, w = 520, h = 320,
      looks.Label('SUBMIT_NAME', 40, 20),
      looks.Field(180, 20, 240),
      TextEdit{name = 'nameedit', x = 180, y = 20, w = 240, h = 24, length = 20, label = gNameEdit,
               font = looks.fieldFont},
      looks.Label('SUBMIT_ACCOUNT', 40, 70),
      looks.Field(180, 70, 240),
      TextEdit{name = 'accountedit', x = 180, y = 70, w = 240, h = 24, length = 20, label = gAccountEdit,
               font = looks.fieldFont},
      looks.Label('SUBMIT_PASSWORD', 40, 105),
      looks.Field(180, 105, 240),
      TextEdit{name = 'passedit', x = 180, y = 105, w = 240, h = 24, length = 20, password = true, font = looks.fieldFont,
               label = gPassEdit},
      looks.Toggle('remember', 'SUBMIT_REMEMBER', 180, 140),
      Text{name = 'submitscorelabel', x = 40, y = 226, w = 120, h = 24, label = 'SUBMIT_SCORE',
           font = {'__DEFAULT', 20, looks.ink}, flags = kVAlignCenter},
      Text{name = 'submitscore', x = 180, y = 226, w = 240, h = 24, label = '', font = {'__DEFAULT', 20, looks.ink},
           flags = kVAlignCenter},
      looks.Button{name = 'submittoserver', x = 100, y = 260, label = 'SUBMIT_SEND', default = true,
                   command = Submit},
      looks.Button{name = 'cancel', x = 300, y = 260, label = 'DIALOG_CANCEL', cancel = true, close = true},
      Text{name = 'submitconnect', x = 40, y = 190, w = 440, h = 24, label = 'SUBMIT_CONNECTING',
           font = {'__DEFAULT', 20, looks.ink}, flags = kHAlignCenter},
      Text{name = 'submiterror', x = 40, y = 190, w = 440, h = 48, label = '#',
           font = {'__DEFAULT', 20, looks.gold}, flags = kHAlignCenter},
    },
  },
}
gPassEdit = nil
-- The score that goes: the player's best finished story not sent yet (none in medals mode).
SetLabel('submitscore', tostring(gEligibleScore or 0))
SetWindowVisible('submitscorelabel', not gMedalsMode)
SetWindowVisible('submitscore', not gMedalsMode)
SetButtonToggleState('remember', gRemember)
SwitchModes(false)

-- A failure shows its text, and the form comes back with the name, account and password typed.
looks.WaitForClose(function()
  if GetLabel('submiterror') ~= '' then
    SwitchModes(false)
  end
end, 100)
