-- A scene comparable to the game's main menu: a backdrop picture read from a file (the path is
-- the first argument), 60 sprites of a second picture (the second argument) and a few lines of
-- text, drawn once and presented; then it ends.
local backdrop, sprite, font

local function picture(path)
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("*a")
    file:close()
    return love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, path)))
end

function love.load(arguments)
    backdrop = picture(arguments[1])
    sprite = picture(arguments[2])
    font = love.graphics.newFont(32)
end

function love.draw()
    love.graphics.draw(backdrop, 0, 0)
    for i = 0, 59 do
        love.graphics.draw(sprite, (i % 10) * 100, math.floor(i / 10) * 120)
    end
    love.graphics.setFont(font)
    for i, line in ipairs({"The Keeper's Lamp", "New game", "Options", "Players", "Quit"}) do
        love.graphics.printf(line, 0, 200 + i * 60, 1024, "center")
    end
end

local drawn = false
function love.update()
    if drawn then love.event.quit(0) end
    drawn = true
end
