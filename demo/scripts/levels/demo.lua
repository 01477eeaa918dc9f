-- A placeholder level until the adventure's first level: Finish fades to the outro, where the end
-- of the story records its score, Skip does the same once the level's play time allows it (this
-- level has no play timer, so at once), Main menu goes back to the menu, keeping the level as the
-- player's progress.

local inkColour = Color(236, 226, 200)

local function LevelButton(name, key, y, command)
  return Button{
    name = name, x = kCenter, y = y, w = 240, h = 48, sound = "audio/click.ogg",
    command = command,
    Text{
      name = name .. "label", label = key, x = 0, y = 0, w = 240, h = 48,
      font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  }
end

MakeDialog{
  name = "demolevel",
  Window{
    name = "level", x = 0, y = 0, w = 1024, h = 768,
    Text{
      name = "leveltitle", label = "LEVEL_TITLE", x = kCenter, y = 200, w = 800, h = 64,
      font = {"__DEFAULT", 48, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    LevelButton("finish", "LEVEL_FINISH", 380, function() StartGame("scripts/outro.lua") end),
    LevelButton("mainmenu", "LEVEL_MENU", 440, function() QuitToMainMenu() end),
    DelayedButton{
      name = "skip", x = kCenter, y = 520, w = 200, h = 56, sound = "audio/click.ogg",
      -- The bar lies inside the button, just under its label and as wide as the word, in the
      -- button's own coordinates: animX is its middle once full, and it fills from its left end.
      anim = "pictures/skip_bar.png", animX = 100, animY = 42,
      command = function() StartGame("scripts/outro.lua") end,
      Text{
        name = "skiplabel", label = "LEVEL_SKIP", x = 0, y = 0, w = 200, h = 40,
        font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
