-- The options dialog: full screen and sound switches, the effect and music volumes (heard at
-- once while the sliders move, stored by OK) and the help text that shows while the pointer is
-- over the sliders' names. DoModal('scripts/options.lua') returns 'ok' or 'cancel'.

local looks = ReadFile('scripts/dialoglooks.lua')

MakeDialog{
  OptionsWindow{
    name = 'options', x = kCenter, y = kCenter, w = 520, h = 340,
    looks.Backdrop(520, 340),
    looks.Title('OPTIONS_TITLE', 520),
    looks.Toggle('fullscreen', 'OPTIONS_FULLSCREEN', 40, 60, function() ToggleFullScreen() end),
    looks.Toggle('mutebox', 'OPTIONS_MUTE', 280, 60, function() ToggleSoundMute() end),
    looks.Label('OPTIONS_SFX', 40, 120),
    looks.Slider('sfxlevelslider', 180, 120),
    looks.Label('OPTIONS_MUSIC', 40, 160),
    looks.Slider('musiclevelslider', 180, 160),
    Text{name = 'helptext', x = 40, y = 210, w = 440, h = 48, label = '', font = {'__DEFAULT', 18, looks.ink},
         flags = kHAlignCenter},
    -- The sliders' names are the help area: the pointer over them shows how the sliders work.
    RolloverWindow{name = 'helparea', x = 40, y = 120, w = 120, h = 64,
                   activate = 'helptext', text = GetString('OPTIONS_HELP')},
    looks.Button{name = 'ok', x = 120, y = 280, label = 'DIALOG_OK', default = true, close = true,
                 command = function() SaveVolumes() end},
    looks.Button{name = 'cancel', x = 280, y = 280, label = 'DIALOG_CANCEL', cancel = true, close = true},
  },
}
