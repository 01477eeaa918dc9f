-- The keeper's photograph: six pieces dealt grey and turned to the slots of the tray at the right.
-- Each piece dropped home upright takes its colour back; the whole picture shows the reward screen.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

MakeDialog{
  Window{
    name = "photoScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      Jigsaw{
        name = "photo", x = 0, y = 0, w = 1024, h = 768,
        levelName = "photo",
        act1NextLev = "scripts/levels/lamproom.lua",
        music = "audio/tunes/photo.ogg",
        ambient = "audio/loops/photo.ogg",
        -- The tray's inside, two slots across and three down, below the title: each slot larger
        -- than a piece either way up, so that every piece lies whole, clear of the others.
        stackOriginX = 572, stackOriginY = 116,
        xRange = 424, yRange = 536,
        rotatable = 1,
        placedSFX = "audio/sfx/fit.ogg",
      },
    },
    LevelTitle("photo-title", titleColour),
  },
}
