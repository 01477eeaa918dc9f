-- The carved door: a sliding-squares level. The door's eight numbered panels are scrambled by
-- slides around the one empty cell; put back in order they open the door. It opens in the
-- fade's "fadeWindow"; the level window's helpers (timer, conversation, reward) are made there.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

MakeDialog{
  Window{
    name = "doorpuzzleScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "doorpuzzleWall", image = "pictures/door_wall.png", x = 0, y = 0, w = 1024, h = 768},
    LevelTitle("doorpuzzle-title", titleColour),
    SliderASquare{
      name = "doorpuzzle", x = 0, y = 0, w = 1024, h = 768,
      levelName = "doorpuzzle",
      act1NextLev = "scripts/levels/hall.lua",
      music = "audio/tunes/doorpuzzle.ogg",
      ambient = "audio/loops/doorpuzzle.ogg",
      slideSFX = "audio/sfx/slide.ogg",
      gridXSize = 3, gridYSize = 3,
      xOrigin = 512, yOrigin = 400,
      TileTexture = "find/doorpuzzle/door.png",
    },
  },
}
