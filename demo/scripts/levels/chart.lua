-- The sea chart: a flipsaw level. The chart is cut into 4 x 4 squares and shuffled; two picked
-- squares change places, and a square in its own place lights up. It opens in the fade's
-- "fadeWindow"; the level window's helpers (timer, conversation) are made there too.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)
local ending = ReadFile('scripts/puzzleend.lua')

MakeDialog{
  Window{
    name = "chartScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "chartWall", image = "pictures/chart_table.png", x = 0, y = 0, w = 1024, h = 768},
    LevelTitle("chart-title", titleColour),
    FlipsawWindow{
      name = "chart", x = 0, y = 0, w = 1024, h = 768,
      levelName = "chart",
      act1NextLev = "scripts/levels/gears.lua",
      music = "audio/tunes/chart.ogg",
      ambient = "audio/loops/chart.ogg",
      gridXSize = 4, gridYSize = 4,
      xOrigin = 512, yOrigin = 416,
      TileTexture = "find/chart/chart.png",
    },
    ending.SkipButton(),
    ending.Panel(),
  },
}

ending.BeforeTheClosingLines()
