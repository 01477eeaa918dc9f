-- The credits: demo/credits.txt scrolling in two columns and wide lines, the engine's version
-- line below. DoModal('scripts/credits.lua') returns 'close'.

local looks = ReadFile('scripts/dialoglooks.lua')

MakeDialog{
  Window{
    name = 'creditsdialog', x = kCenter, y = kCenter, w = 640, h = 520,
    looks.Backdrop(640, 520),
    looks.Title('CREDITS_TITLE', 640),
    -- Before the credits window, which writes the version into it once its own children are made.
    Text{name = 'kvversion', x = 20, y = 436, w = 600, h = 24, label = '#', font = {'__DEFAULT', 16, looks.ink},
         flags = kHAlignCenter},
    -- The credits draw their top line a line above the window, where a line scrolls out of sight:
    -- the window starts a line and a gap below the title, so no line is cut under the heading.
    CreditsWindow{name = 'credits', x = 20, y = 78, w = 600, h = 352, file = 'credits.txt',
                  time = 20000, intropause = 1500, columngap = 20, columnwidth = 280,
                  fontsize = 20, fontcolor = {0.93, 0.89, 0.78, 1}, headercolor = {0.96, 0.78, 0.38, 1}},
    looks.Button{name = 'close', x = 260, y = 470, label = 'DIALOG_CLOSE', default = true, cancel = true,
                 close = true},
  },
}
