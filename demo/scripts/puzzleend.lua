-- The end of a puzzle whose game opens its closing conversation at once (the chapel window, the
-- chart, the clockwork) or whose script ends it (the shell beach): first the "Well done!" panel
-- that the other puzzles' reward screen shows, as long as that one and ended early by a press as
-- that one is, then the closing lines. Skip leads straight to the closing lines.
--
-- A level script takes an ending of its own with `local ending = ReadFile('scripts/puzzleend.lua')`,
-- places ending.Panel() last in its dialog (and ending.SkipButton() where the puzzle offers Skip),
-- and then, in the game's script coroutine, waits for its game's closing conversation with
-- ending.AwaitTheClose(), or shows the panel with ending.Show() before it ends the level itself.

local Look = ReadFile('fx/welldone/look.lua')

-- The reward screen's display time.
local kShowMilliseconds = 3000
-- Out of play the panel waits off the screen.
local kAway = -4000
local kIntroStepMilliseconds = 250
local kPollMilliseconds = 20

local ending = {}
local pressed = false
local skipped = false

function ending.Panel()
  -- A screen-wide button: a press anywhere ends the showing, and the puzzle below takes none.
  return Button{
    name = "wellDone", x = kAway, y = 0, w = 1024, h = 768,
    command = function() pressed = true end,
    Window{name = "wellDonePanel", x = 312, y = 300, w = 400, h = 120, Look()},
  }
end

-- Skip ends the level as a solve would, once the level has been played long enough; its bar
-- fills meanwhile.
function ending.SkipButton()
  return DelayedButton{
    name = "skip", x = 812, y = 690, w = 200, h = 56, sound = "audio/click.ogg",
    -- The bar lies inside the button, just under its label and as wide as the word, in the
    -- button's own coordinates: animX is its middle once full, and it fills from its left end.
    anim = "pictures/skip_bar.png", animX = 100, animY = 42,
    command = function()
      skipped = true
      levelComplete()
    end,
    Text{
      name = "skiplabel", label = "LEVEL_SKIP", x = 0, y = 0, w = 200, h = 40,
      font = {"__DEFAULT", 28, Color(236, 226, 200)}, flags = kHAlignCenter + kVAlignCenter,
    },
  }
end

-- The panel's words are in the level on the screen, under the top window.
local function Shown()
  return GetLabel("rewardText") ~= "rewardText_is_not_found"
end

-- The conversation window's page text is on the screen while a conversation plays.
local function Talking()
  return GetLabel("convTxt") ~= "convTxt_is_not_found"
end

-- Keeps the panel up for its display time or until a press, then gives the screen to a closing
-- page kept out of sight meanwhile.
local function HoldThePanel()
  pressed = false
  local stop = GetTimer() + kShowMilliseconds
  while not pressed and GetTimer() < stop do
    Pause(kPollMilliseconds)
  end
  SetPosition("wellDone", kAway, 0)
  SetWindowVisible("Dialogue", true)
end

-- Shows the panel over the level, for a script that ends the level itself afterwards.
function ending.Show()
  SetPosition("wellDone", 0, 0)
  HoldThePanel()
end

-- scripts/dialogue.lua calls ConversationOpening, when one is set, as it makes a conversation
-- window, before the window's first page is drawn. Taking an ending clears what a level left
-- there that ended before its closing conversation.
ConversationOpening = nil
local closing = false

-- The closing conversation's window is made: out of sight it waits under the panel, unless Skip
-- opened it. Only the level that set this, still on the screen, does so.
local function HideTheClosingPage()
  ConversationOpening = nil
  if skipped or not Shown() then
    return
  end
  SetWindowVisible("Dialogue", false)
  SetPosition("wellDone", 0, 0)
  closing = true
end

-- Waits through the opening conversation and the play for the closing conversation, and holds
-- the panel over it. A pause dialog over the level holds the wait; a window stack no deeper than
-- the level's once the level has gone ends it.
function ending.AwaitTheClose()
  local depth = nil
  -- The fade shows the level's window only once its file has run: a few seconds at most.
  for wait = 1, 40 do
    Pause(kIntroStepMilliseconds)
    if Shown() then
      depth = GetWindowDepth()
      break
    end
  end
  if not depth then
    return
  end
  local function Gone()
    return not Shown() and GetWindowDepth() <= depth
  end
  -- The level opens its conversation as it is first drawn, within the first step.
  repeat
    Pause(kIntroStepMilliseconds)
    if Gone() then
      return
    end
  until not Talking()
  ConversationOpening = HideTheClosingPage
  repeat
    Pause(kPollMilliseconds)
    if Gone() then
      ConversationOpening = nil
      return
    end
  until closing
  HoldThePanel()
end

return ending
