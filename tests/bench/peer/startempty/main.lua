-- An empty game: LOVE's own start-up to its first presented frame, then it ends.
function love.draw() end

local drawn = false
function love.update()
    if drawn then love.event.quit(0) end
    drawn = true
end
