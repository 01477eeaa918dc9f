-- SpriteBench's workload through a LOVE SpriteBatch: N soft discs of 32 x 32 at alpha 0.8 over
-- 1024 x 768, the batch refilled every frame. Prints sprites per second for each N given.

local SIZE = 32
local WARMUP_FRAMES = 5
local MEASURE_SECONDS = 3

local function disc()
    local data = love.image.newImageData(SIZE, SIZE)
    data:mapPixel(function(x, y)
        local d = math.sqrt((x - 15.5) ^ 2 + (y - 15.5) ^ 2) / 16
        return x * 8 / 255, y * 8 / 255, 0x80 / 255, math.max(0, 1 - d)
    end)
    return love.graphics.newImage(data)
end

local function scatter(count)
    love.math.setRandomSeed(1234)
    local positions = {}
    for i = 1, count do
        positions[i] = {love.math.random(0, 1024 - SIZE), love.math.random(0, 768 - SIZE)}
    end
    return positions
end

local function frame(batch, positions)
    batch:clear()
    for i = 1, #positions do
        batch:add(positions[i][1], positions[i][2])
    end
    love.graphics.clear(0x20 / 255, 0x30 / 255, 0x40 / 255)
    love.graphics.setColor(1, 1, 1, 0.8)
    love.graphics.draw(batch)
    love.graphics.present()
end

function love.run()
    local counts = {}
    for _, value in ipairs(arg or {}) do
        local n = tonumber(value)
        if n then counts[#counts + 1] = n end
    end
    if #counts == 0 then counts = {1000, 5000, 20000, 60000} end
    local image = disc()
    return function()
        for _, count in ipairs(counts) do
            local positions = scatter(count)
            local batch = love.graphics.newSpriteBatch(image, count, "stream")
            for _ = 1, WARMUP_FRAMES do frame(batch, positions) end
            local start = love.timer.getTime()
            local frames = 0
            repeat
                frame(batch, positions)
                frames = frames + 1
            until love.timer.getTime() - start >= MEASURE_SECONDS
            local elapsed = love.timer.getTime() - start
            print(string.format("spritebatch N=%d sprites_per_second=%.0f frames=%d", count,
                                count * frames / elapsed, frames))
            batch:release()
        end
        return 0
    end
end
