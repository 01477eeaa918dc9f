-- The keeper's photograph: six pieces scattered grey and turned over the tray at the right. Each
-- piece dropped home upright takes its colour back; the whole picture shows the reward screen.

local titleColour = Color(244, 200, 96)

MakeDialog{
  Window{
    name = "photoScene", x = 0, y = 0, w = 1024, h = 768,
    Text{
      name = "title", label = "photo-title", x = 0, y = 50, w = 600, h = 56,
      font = {"__DEFAULT", 40, titleColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      Jigsaw{
        name = "photo", x = 0, y = 0, w = 1024, h = 768,
        levelName = "photo",
        act1NextLev = "scripts/levels/lamproom.lua",
        music = "audio/tunes/photo.ogg",
        ambient = "audio/loops/photo.ogg",
        stackOriginX = 790, stackOriginY = 160,
        xRange = 120, yRange = 450,
        rotatable = 1,
        placedSFX = "audio/sfx/fit.ogg",
      },
    },
  },
}
