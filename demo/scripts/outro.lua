-- The end screen after the last level.

local inkColour = Color(236, 226, 200)

MakeDialog{
  Window{
    name = "outro", x = 0, y = 0, w = 1024, h = 768,
    Text{
      name = "outroText", label = "OUTRO_TEXT", x = kCenter, y = 300, w = 800, h = 80,
      font = {"__DEFAULT", 32, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Button{
      name = "outroMenu", x = kCenter, y = 420, w = 240, h = 48, sound = "audio/click.ogg",
      command = function() QuitToMainMenu() end,
      Text{
        name = "outroMenuLabel", label = "OUTRO_MENU", x = 0, y = 0, w = 240, h = 48,
        font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
      },
    },
  },
}
