-- The sea chest: numbered keys go into the hidden-numbered padlocks in order, one to three. A
-- wrong key sends every key back and snaps every open padlock shut again; the last padlock open
-- shows the reward screen.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)

MakeDialog{
  Window{
    name = "chestScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{
      name = "sceneImage", x = 0, y = 0, w = 1024, h = 768,
      MemoryGame{
        name = "chest", x = 0, y = 0, w = 1024, h = 768,
        levelName = "chest",
        act1NextLev = "scripts/levels/workshop.lua",
        music = "audio/tunes/chest.ogg",
        ambient = "audio/loops/chest.ogg",
        unlockAnim = "anims/unlock/unlock",
        relockAnim = "anims/unlock/relock",
      },
    },
    LevelTitle("chest-title", titleColour),
  },
}
