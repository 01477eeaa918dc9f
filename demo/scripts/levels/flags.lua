-- The signal flags: a pairs level over a mast against the sky. Twelve cards lie face down; two
-- turned cards showing the same flag stay up. It opens in the fade's "fadeWindow"; the level
-- window's helpers (timer, conversation, reward screen) are made there too.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

MakeDialog{
  Bitmap{
    name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
    PairsWindow{
      name = "flags", x = 0, y = 0, w = 1024, h = 768,
      levelName = "flags",
      act1NextLev = "scripts/levels/mosaic.lua",
      music = "audio/tunes/flags.ogg",
      ambient = "audio/loops/flags.ogg",
      incedentalSFX = "audio/sfx/gull.ogg",
    },
    LevelTitle("flags-title", titleColour),
  },
}
