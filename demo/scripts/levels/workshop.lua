-- The keeper's workshop (Photoshop form, find/workshop/workshop.psd): the rope carried from the
-- hall rigs the pulley, which lifts the crate off the lens frame; the lens glass and its frame
-- combine into the framed lens the lamp room needs. "crate" names the mask the crate waits for.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(240, 206, 150)

MakeDialog{
  Window{
    name = "workshopScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      HiddenObjectGame{
        name = "hiddenObjectGame", x = 0, y = 0, w = 1024, h = 768,
        levelName = "workshop",
        act1NextLev = "scripts/levels/chart.lua",
        randomObjectCount = 8,
        crate = "pulley",
        music = "audio/tunes/workshop.ogg",
        ambient = "audio/loops/workshop.ogg",
        incedentalSFX = "audio/sfx/creak.ogg",
      },
    },
    LevelTitle("workshop-title", titleColour),
  },
}
