-- A scene comparable to the game's main menu: a backdrop picture read from a file (the path is
-- the first argument), 60 sprites of a second picture (the second argument) and a few lines of
-- text, drawn once and presented; then it ends. As the game does, it draws straight into a window
-- of the picture's size (1024 x 768), and into a picture of that size scaled onto any other window,
-- the whole picture shown (bars where the shapes differ).
local backdrop, sprite, font, canvas
local width, height = 1024, 768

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
    if love.graphics.getWidth() ~= width or love.graphics.getHeight() ~= height then
        canvas = love.graphics.newCanvas(width, height)
    end
end

local function scene()
    love.graphics.draw(backdrop, 0, 0)
    for i = 0, 59 do
        love.graphics.draw(sprite, (i % 10) * 100, math.floor(i / 10) * 120)
    end
    love.graphics.setFont(font)
    for i, line in ipairs({"The Keeper's Lamp", "New game", "Options", "Players", "Quit"}) do
        love.graphics.printf(line, 0, 200 + i * 60, width, "center")
    end
end

function love.draw()
    if not canvas then
        return scene()
    end
    love.graphics.setCanvas(canvas)
    love.graphics.clear(0, 0, 0, 1)
    scene()
    love.graphics.setCanvas()
    local scale = math.min(love.graphics.getWidth() / width, love.graphics.getHeight() / height)
    love.graphics.draw(canvas, (love.graphics.getWidth() - width * scale) / 2,
                       (love.graphics.getHeight() - height * scale) / 2, 0, scale, scale)
end

local drawn = false
function love.update()
    if drawn then love.event.quit(0) end
    drawn = true
end
