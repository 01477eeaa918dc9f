-- The shell beach: a match-three level over the sand. Lines of four equal pieces wash away and
-- new ones fall in from the top. The board has no end of its own: this script counts the tide
-- down over a minute of play and then ends the level. It opens in the fade's "fadeWindow"; the
-- level window's helpers (timer, conversation) are made there too.

local titleColour = Color(244, 200, 96)
local kPlaySeconds = 60
-- The countdown's step; a pause holds the count, save for the step it began in.
local kStepMilliseconds = 250

MakeDialog{
  Window{
    name = "shellsScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "shellsBeach", image = "find/shells/beach.png", x = 0, y = 0, w = 1024, h = 768},
    Text{
      name = "title", label = "shells-title", x = 0, y = 50, w = 600, h = 56,
      font = {"__DEFAULT", 40, titleColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Text{
      name = "shellsTideLabel", label = "SHELLS_TIDE", x = 820, y = 40, w = 160, h = 40,
      font = {"__DEFAULT", 28, titleColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    Text{
      name = "shellsCountdown", label = "", x = 820, y = 80, w = 160, h = 56,
      font = {"__DEFAULT", 48, titleColour}, flags = kHAlignCenter + kVAlignCenter,
    },
    MatchThree{
      name = "shells", x = 0, y = 0, w = 1024, h = 768,
      levelName = "shells",
      act1NextLev = "scripts/outro.lua",
      music = "audio/music/shells.ogg",
      gridXSize = 8, gridYSize = 8,
      xOrigin = 288, yOrigin = 200,
      piece1 = "find/shells/piece1.png",
      piece2 = "find/shells/piece2.png",
      piece3 = "find/shells/piece3.png",
      piece4 = "find/shells/piece4.png",
      piece5 = "find/shells/piece5.png",
    },
  },
}

-- The countdown runs in the game's script coroutine, which waits while the level plays. The
-- pause dialog opens inside this wait, so the count stands still until it closes. Leaving the
-- level (its window gone from the top) ends the count without completing the level.
local function CountDown()
  -- The fade shows the level's window once this file has run.
  Pause(kStepMilliseconds)
  local depth = GetWindowDepth()
  local left = kPlaySeconds * 1000
  while left > 0 do
    SetLabel("shellsCountdown", tostring(math.ceil(left / 1000)))
    Pause(kStepMilliseconds)
    local now = GetWindowDepth()
    if now < depth then
      return
    end
    if now == depth then
      left = left - kStepMilliseconds
    end
  end
  SetLabel("shellsCountdown", "0")
  levelComplete()
end

if coroutine.running() then
  CountDown()
else
  DebugOut("shells: not run from the game's script coroutine; the tide does not count down")
end
