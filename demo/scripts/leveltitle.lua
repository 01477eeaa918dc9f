-- Every level's title stands in one place: the level window centres the window named "title"
-- at the top of the screen while the opening conversation shows, and hides it as play begins.
-- Every title is as wide and its words centred in it, so that each stands where the others do.
-- A level script takes it with `local LevelTitle = ReadFile('scripts/leveltitle.lua')` and
-- places `LevelTitle(key, colour)`.

return function(key, colour)
  return Text{
    name = "title", label = key, x = 212, y = 50, w = 600, h = 48,
    font = {"__DEFAULT", 40, colour}, flags = kHAlignCenter + kVAlignCenter,
  }
end
