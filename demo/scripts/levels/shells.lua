-- The shell beach: a match-three level over the sand. Lines of four equal pieces wash away and
-- new ones fall in from the top. The board has no end of its own: this script counts the tide
-- down over a minute of play and then ends the level. It opens in the fade's "fadeWindow"; the
-- level window's helpers (timer, conversation) are made there too.

local LevelTitle = ReadFile('scripts/leveltitle.lua')
local titleColour = Color(244, 200, 96)
local ending = ReadFile('scripts/puzzleend.lua')
local kPlaySeconds = 60
-- The countdown's step; a pause holds the count, save for the step it began in.
local kStepMilliseconds = 250

MakeDialog{
  Window{
    name = "shellsScene", x = 0, y = 0, w = 1024, h = 768,
    Bitmap{name = "shellsBeach", image = "find/shells/beach.png", x = 0, y = 0, w = 1024, h = 768},
    LevelTitle("shells-title", titleColour),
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
      act1NextLev = "scripts/levels/doorpuzzle.lua",
      music = "audio/tunes/shells.ogg",
      ambient = "audio/loops/shells.ogg",
      swapSFX = "audio/sfx/swap.ogg",
      gridXSize = 8, gridYSize = 8,
      xOrigin = 288, yOrigin = 200,
      piece1 = "find/shells/piece1.png",
      piece2 = "find/shells/piece2.png",
      piece3 = "find/shells/piece3.png",
      piece4 = "find/shells/piece4.png",
      piece5 = "find/shells/piece5.png",
    },
    ending.Panel(),
  },
}

-- The countdown runs in the game's script coroutine, which waits while the level plays. It starts
-- when the opening conversation ends and counts only while its own text is on the top window: the pause dialog over the level holds it (the
-- pause opens inside this wait, so the count stands still until it closes), and a window stack
-- no deeper than the level's once the level has gone ends the count without completing it.
local function Shown()
  return GetLabel("shellsCountdown") ~= "shellsCountdown_is_not_found"
end

-- The conversation window's page text is on the screen while a conversation plays.
local function Talking()
  return GetLabel("convTxt") ~= "convTxt_is_not_found"
end

local function CountDown()
  local left = kPlaySeconds * 1000
  local depth = nil
  -- The fade shows the level's window only once this file has run: a few seconds at most.
  for wait = 1, 40 do
    Pause(kStepMilliseconds)
    if Shown() then
      depth = GetWindowDepth()
      break
    end
  end
  if not depth then
    return
  end
  -- The tide comes in once the opening conversation is over, as the level's play time begins.
  -- The level opens its conversation as it is first drawn, within the first step.
  SetLabel("shellsCountdown", tostring(kPlaySeconds))
  repeat
    Pause(kStepMilliseconds)
    if not Shown() and GetWindowDepth() <= depth then
      return
    end
  until not Talking()
  while left > 0 do
    -- Whole seconds, rounded up.
    SetLabel("shellsCountdown", tostring((left + 999 - (left + 999) % 1000) / 1000))
    Pause(kStepMilliseconds)
    if Shown() then
      left = left - kStepMilliseconds
    elseif GetWindowDepth() <= depth then
      return
    end
  end
  SetLabel("shellsCountdown", "0")
  ending.Show()
  levelComplete()
end

if coroutine.running() then
  CountDown()
end
