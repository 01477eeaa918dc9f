-- The end of a puzzle whose game opens its closing conversation at once (the chapel window, the
-- chart, the clockwork) or whose script ends it (the shell beach): first the "Well done!" panel
-- that the other puzzles' reward screen shows, as long as that one and ended early by a press as
-- that one is, then the closing lines. Skip leads straight to the closing lines.
--
-- A level script takes an ending of its own with `local ending = ReadFile('scripts/puzzleend.lua')`,
-- places ending.Panel() last in its dialog (and ending.SkipButton() where the puzzle offers Skip),
-- and then either has the panel shown before its game's closing conversation with
-- ending.BeforeTheClosingLines(), or, in the game's script coroutine, shows it with ending.Show()
-- before it ends the level itself.

local Look = ReadFile('fx/welldone/look.lua')

-- The reward screen's display time.
local kShowMilliseconds = 3000
-- Out of play the panel waits off the screen.
local kAway = -4000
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

-- Shows the panel over the level for its display time or until a press, then gives the screen
-- back to a closing page kept out of sight meanwhile.
function ending.Show()
  pressed = false
  SetPosition("wellDone", 0, 0)
  local stop = GetTimer() + kShowMilliseconds
  while not pressed and GetTimer() < stop do
    Pause(kPollMilliseconds)
  end
  SetPosition("wellDone", kAway, 0)
  SetWindowVisible("Dialogue", true)
end

-- The panel is in the level on the screen.
local function PanelThere()
  return GetLabel("wellDone") ~= "wellDone_is_not_found"
end

-- Has the panel shown, unless Skip ended the puzzle, as the game makes the window of the level's
-- second conversation, its closing one (the first is its opening one): scripts/dialogue.lua calls
-- ConversationOpening as it makes a conversation window, before the game shows its first page,
-- which waits out of sight meanwhile. Only the level that set it, still on the screen, does so;
-- the next puzzle level sets its own.
function ending.BeforeTheClosingLines()
  local opened = 0
  ConversationOpening = function()
    if not PanelThere() then
      return
    end
    opened = opened + 1
    if opened == 1 or skipped then
      return
    end
    SetWindowVisible("Dialogue", false)
    ending.Show()
  end
end

return ending
