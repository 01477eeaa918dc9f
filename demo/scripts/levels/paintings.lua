-- The gallery at the top of the stairs: the keeper's father painted the bay twice, and the two
-- copies hang side by side. Five things differ; a press on either copy's part finds the pair,
-- a press on nothing is a miss, and quick misses blur the eye for a while. The hint lamp shows
-- both parts of a difference not found yet. The last one shows the reward screen.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

MakeDialog{
  Window{
    name = "paintingsScene", x = 0, y = 0, w = 1024, h = 768,
    -- The gallery wall, the picture's Background, is drawn by the image the game sits in.
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      SpotTheDiff{
        name = "paintings", x = 0, y = 0, w = 1024, h = 768,
        levelName = "paintings",
        act1NextLev = "scripts/levels/photo.lua",
        music = "audio/tunes/paintings.ogg",
        ambient = "audio/loops/paintings.ogg",
        -- A candle on the wall between the two copies, throwing a few sparks as it catches.
        animTex0 = "anim/lantern", animTex0X = 512, animTex0Y = 300,
        particle0 = "fx/sparks.lua", particle0X = 512, particle0Y = 286,
        Text{
          name = "remainingDiffs", label = "", x = 640, y = 58, w = 360, h = 40,
          font = {"__DEFAULT", 28, titleColour}, flags = kHAlignCenter + kVAlignCenter,
        },
      },
    },
    LevelTitle("paintings-title", titleColour),
  },
}

-- The hint lamp and its hint window, bottom right on the wainscot.
ReadFile('scripts/hints.lua')
