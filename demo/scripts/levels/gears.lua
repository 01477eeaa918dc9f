-- The lamp's clockwork: a rotation chain over four gears in a ring. Each click turns a gear a
-- quarter turn and, linked, the next gear round the ring back (the fourth drives the first);
-- every mark up ends the level with its outro conversation.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)
local ending = ReadFile('scripts/puzzleend.lua')

MakeDialog{
  Window{
    name = "gearsScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      GridRotateChain{
        name = "gears", x = 0, y = 0, w = 1024, h = 768,
        levelName = "gears",
        act1NextLev = "scripts/levels/hall.lua",
        music = "audio/tunes/gears.ogg",
        ambient = "audio/loops/gears.ogg",
        incedentalSFX = "audio/sfx/creak.ogg",
        neighbour = 1,
        angle = 90,
      },
    },
    LevelTitle("gears-title", titleColour),
    ending.Panel(),
  },
}

ending.BeforeTheClosingLines()
