-- The lamp room at the top of the lighthouse, the last level (split form, find/lamproom/lamproom.psd):
-- the framed lens carried up from the workshop goes into the dark lamp, and the watch cupboard
-- holds a few things to find. Its end leads to the end of the game.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(255, 226, 150)

MakeDialog{
  Window{
    name = "lamproomScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      HiddenObjectGame{
        name = "hiddenObjectGame", x = 0, y = 0, w = 1024, h = 768,
        levelName = "lamproom",
        act1NextLev = "scripts/outro.lua",
        randomObjectCount = 8,
        -- The beam over the sea shows once the lamp burns: its mask waits for the lamp's.
        beam = "lamp",
        music = "audio/tunes/lamproom.ogg",
        ambient = "audio/loops/lamproom.ogg",
        incedentalSFX = "audio/sfx/thunder.ogg",
        incedentalSFX2 = "audio/sfx/creak.ogg",
      },
    },
    LevelTitle("lamproom-title", titleColour),
  },
}
