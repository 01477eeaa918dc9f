-- FrameBench's windowed peer: LOVE's own loop without vsync, drawing an empty frame ("empty")
-- or a typical one ("typical": a full-window backdrop and sixty soft discs, as FrameBench draws
-- it). After a settling time it measures CPU and wall milliseconds per frame (os.clock is the
-- process's CPU time) and prints one line.

local SETTLE_SECONDS = 2
local MEASURED_SECONDS = 10

local case = arg[2] or "empty"
local backdrop, sprite
local started, cpuStarted, frames

function love.load()
    if case ~= "empty" and case ~= "typical" then
        print("usage: love frame empty|typical")
        love.event.quit(1)
        return
    end
    local data = love.image.newImageData(1024, 768)
    data:mapPixel(function(x, y) return 0.05 + 0.1 * y / 768, 0.08, 0.15 + 0.2 * x / 1024, 1 end)
    backdrop = love.graphics.newImage(data)
    local disc = love.image.newImageData(32, 32)
    disc:mapPixel(function(x, y)
        local d = math.sqrt((x - 15.5) ^ 2 + (y - 15.5) ^ 2) / 16
        return 1, 0.9, 0.6, math.max(0, 1 - d)
    end)
    sprite = love.graphics.newImage(disc)
end

function love.update(dt)
    local now = love.timer.getTime()
    if not started and now > SETTLE_SECONDS then
        started, cpuStarted, frames = now, os.clock(), 0
    elseif started then
        frames = frames + 1
        if now - started >= MEASURED_SECONDS then
            local wall = now - started
            print(string.format("frame case=%s cpu_ms_per_frame=%.3f wall_ms_per_frame=%.3f", case,
                                1000 * (os.clock() - cpuStarted) / frames, 1000 * wall / frames))
            love.event.quit(0)
        end
    end
end

function love.draw()
    love.graphics.clear(0x20 / 255, 0x30 / 255, 0x40 / 255)
    if case ~= "typical" then
        return
    end
    love.graphics.draw(backdrop, 0, 0)
    for i = 0, 59 do
        love.graphics.draw(sprite, 40 + (i % 12) * 80, 420 + math.floor(i / 12) * 60)
    end
end
