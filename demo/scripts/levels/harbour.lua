-- The harbour at dusk, the first level: hidden objects in the crate on the pier and on the moored
-- boat. The scene picture is find/harbour/harbour.psd (split form); the HUD, the conversation
-- and the timer are made beside the scene when the game window starts.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(248, 220, 150)

MakeDialog{
  Window{
    name = "harbourScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      HiddenObjectGame{
        name = "hiddenObjectGame", x = 0, y = 0, w = 1024, h = 768,
        levelName = "harbour",
        act1NextLev = "scripts/levels/shells.lua",
        randomObjectCount = 8,
        music = "audio/tunes/harbour.ogg",
        ambient = "audio/loops/harbour.ogg",
        incedentalSFX = "audio/sfx/gull.ogg",
        incedentalSFX2 = "audio/sfx/creak.ogg",
      },
    },
    LevelTitle("harbour-title", titleColour),
  },
}

-- The first level teaches itself: its tutorial spots show one at a time, each once per player.
if tutorialEnable then
  tutorialEnable()
end
