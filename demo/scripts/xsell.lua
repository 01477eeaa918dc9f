-- The demo's cross-sell page: three made-up games whose links press the page's hidden buttons,
-- which open the games' addresses.
local function Game(n)
  return Group{
    Text{name = 'descrip' .. n, x = 20, y = 40 + n * 50, w = 460, h = 40, label = ''},
    Button{name = 'xsellbutton' .. n, x = 470, y = 50 + n * 50, w = 1, h = 1,
           command = function() LaunchGameLink(n) end},
  }
end

MakeDialog{
  XSellWindow{
    name = 'xsell', x = kCenter, y = kCenter, w = 500, h = 320, autoexpand = true,
    Text{name = 'centertext1', x = 20, y = 10, w = 460, h = 30, label = ''},
    Text{name = 'centertext2', x = 20, y = 40, w = 460, h = 30, label = ''},
    Game(1), Game(2), Game(3),
    Button{name = 'gamesite', x = 100, y = 290, w = 40, h = 16, command = function() LaunchGameLink(0) end,
           Text{name = 'label', w = 40, h = 16, label = '#www', flags = kPushButtonAlignment}},
    Button{name = 'xsellclose', x = 360, y = 272, close = true, cancel = true,
           graphics = {'pictures/button_up.png', 'pictures/button_down.png', 'pictures/button_over.png'},
           Text{name = 'label', w = 120, h = 32, label = 'XSELL_CLOSE', flags = kPushButtonAlignment}},
  },
}
SetupXSell()
