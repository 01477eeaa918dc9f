-- The pause dialog that Escape opens over a level: the timer stops and dims the scene until the
-- player resumes.

local inkColour = Color(236, 226, 200)

local function Choice(name, key, y, command)
  return Button{
    name = name, x = kCenter, y = y, w = 240, h = 48, sound = "audio/click.ogg", command = command,
    Text{
      name = name .. "Label", label = key, x = 0, y = 0, w = 240, h = 48,
      font = {"__DEFAULT", 28, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
  }
end

PauseTimer()
MakeDialog{
  name = "pauseDialog",
  Window{
    name = "pause", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "pausePanel", image = "pictures/panel_440x272.png", x = kCenter, y = 232, w = 440, h = 272},
    Text{
      name = "pauseTitle", label = "PAUSE_TITLE", x = kCenter, y = 260, w = 400, h = 64,
      font = {"__DEFAULT", 48, inkColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Choice("resume", "PAUSE_RESUME", 360, function() CloseWindow() end),
    Choice("mainmenu", "PAUSE_MENU", 430, function() QuitToMainMenu() end),
  },
}
