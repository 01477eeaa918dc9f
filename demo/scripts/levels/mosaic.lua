-- The chapel window: a tile-rotation level over a stained-glass picture. It opens in the fade's
-- "fadeWindow"; the level window's helpers (timer, conversation) are made there too.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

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
    -- Skip ends the level as a solve would, once the level has been played long enough; its bar
    -- fills meanwhile.
    DelayedButton{
      name = "skip", x = 812, y = 690, w = 200, h = 56, sound = "audio/click.ogg",
      -- The bar lies inside the button, just under its label and as wide as the word, in the
      -- button's own coordinates: animX is its middle once full, and it fills from its left end.
      anim = "pictures/skip_bar.png", animX = 100, animY = 42,
      command = function() levelComplete() end,
      Text{
        name = "skiplabel", label = "LEVEL_SKIP", x = 0, y = 0, w = 200, h = 40,
        font = {"__DEFAULT", 28, Color(236, 226, 200)}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
