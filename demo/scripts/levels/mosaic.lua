-- The chapel window: a tile-rotation level over a stained-glass picture. It opens in the fade's
-- "fadeWindow"; the level window's helpers (timer, conversation) are made there too.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)
local ending = ReadFile('scripts/puzzleend.lua')

MakeDialog{
  Window{
    name = "mosaicScene", x = 0, y = 0, w = 1024, h = 768,
    -- The chapel's night sky behind the window; the menu below must not show through.
    Bitmap{name = "backdrop", image = "pictures/menu_backdrop.png", x = 0, y = 0, w = 1024, h = 768},
    LevelTitle("mosaic-title", titleColour),
    GridRotate{
      name = "mosaic", x = 0, y = 0, w = 1024, h = 768,
      levelName = "mosaic",
      act1NextLev = "scripts/levels/chest.lua",
      music = "audio/tunes/mosaic.ogg",
      ambient = "audio/loops/mosaic.ogg",
      incedentalSFX = "audio/sfx/creak.ogg",
      incedentalSFX2 = "audio/sfx/gull.ogg",
      gridXSize = 3, gridYSize = 3,
      xOrigin = 512, yOrigin = 320,
      tileTexture = "find/mosaic/mosaic.png",
    },
    ending.SkipButton(),
    ending.Panel(),
  },
}

ending.BeforeTheClosingLines()
