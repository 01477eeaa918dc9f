-- IdleBench's peer: LOVE's own idle loop with vsync, showing a screen like the game's menu (a
-- full-window backdrop, a few dozen sprites, a title and five lines of text), nothing moving.
-- After a settling time it measures frames per second and CPU seconds per wall second (os.clock
-- is the process's CPU time) and prints one line.

local SETTLE_SECONDS = 2
local MEASURED_SECONDS = 10

local backdrop, sprite, title, font
local started, cpuStarted, frames

function love.load()
    local data = love.image.newImageData(1024, 768)
    data:mapPixel(function(x, y) return 0.05 + 0.1 * y / 768, 0.08, 0.15 + 0.2 * x / 1024, 1 end)
    backdrop = love.graphics.newImage(data)
    local disc = love.image.newImageData(32, 32)
    disc:mapPixel(function(x, y)
        local d = math.sqrt((x - 15.5) ^ 2 + (y - 15.5) ^ 2) / 16
        return 1, 0.9, 0.6, math.max(0, 1 - d)
    end)
    sprite = love.graphics.newImage(disc)
    title = love.graphics.newFont(48)
    font = love.graphics.newFont(24)
end

function love.update(dt)
    local now = love.timer.getTime()
    if not started and now > SETTLE_SECONDS then
        started, cpuStarted, frames = now, os.clock(), 0
    elseif started then
        frames = frames + 1
        if now - started >= MEASURED_SECONDS then
            local wall = now - started
            print(string.format("idle fps=%.1f cpu_per_wall=%.3f", frames / wall, (os.clock() - cpuStarted) / wall))
            love.event.quit(0)
        end
    end
end

function love.draw()
    love.graphics.draw(backdrop, 0, 0)
    for i = 0, 59 do
        love.graphics.draw(sprite, 40 + (i % 12) * 80, 420 + math.floor(i / 12) * 60)
    end
    love.graphics.setFont(title)
    love.graphics.printf("The Keeper's Lamp", 0, 160, 1024, "center")
    love.graphics.setFont(font)
    for i, line in ipairs({"New game", "Continue", "Players", "Options", "Quit"}) do
        love.graphics.printf(line, 0, 250 + i * 30, 1024, "center")
    end
end
