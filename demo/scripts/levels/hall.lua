-- The lighthouse's ground floor (split form, find/hall/hall.psd). Act 1: items to carry, a
-- cupboard to look into and a cabinet whose hinge and latch must be freed before its shelf
-- opens. "cabinet" names the masks the cabinet waits for: the last segments of both, no comma.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(236, 214, 170)

MakeDialog{
  Window{
    name = "hallScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      HiddenObjectGame{
        name = "hiddenObjectGame", x = 0, y = 0, w = 1024, h = 768,
        levelName = "hall",
        randomObjectCount = 8,
        -- Act 1.
        act1NextLev = "scripts/levels/flags.lua",
        cabinet = "hingelatch",
        -- Act 2: the storm. The exit up the stair leads to the gallery; a finished act goes there too.
        act2NextLev = "scripts/levels/paintings.lua",
        gallery = "scripts/levels/paintings.lua",
        music = "audio/tunes/hall.ogg",
        ambient = "audio/loops/hall.ogg",
        incedentalSFX = "audio/sfx/creak.ogg",
      },
    },
    LevelTitle("hall-title", titleColour),
  },
}
