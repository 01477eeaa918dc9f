-- ParticleBench's workload through a LOVE ParticleSystem of a 16 x 16 soft disc: the update
-- rate (velocity, gravity, colour fade, expiry) with the system full, and the drawn rate with
-- the system drawn once a frame. Prints both for each particle count given.

local SIZE = 16
local UPDATE_SECONDS = 2
local DRAW_SECONDS = 3

local function disc()
    local data = love.image.newImageData(SIZE, SIZE)
    data:mapPixel(function(x, y)
        local d = math.sqrt((x - 7.5) ^ 2 + (y - 7.5) ^ 2) / 8
        return 1, 0.75, 0.5, math.max(0, 1 - d)
    end)
    return love.graphics.newImage(data)
end

local function filled(image, count)
    local system = love.graphics.newParticleSystem(image, count)
    system:setEmissionArea("uniform", 512, 384)
    system:setPosition(512, 384)
    system:setParticleLifetime(1000000)
    system:setSpeed(0, 70)
    system:setSpread(2 * math.pi)
    system:setLinearAcceleration(0, 100, 0, 100)
    system:setColors(1, 1, 1, 1, 1, 1, 1, 0)
    system:emit(count)
    return system
end

function love.run()
    local counts = {}
    for _, value in ipairs(arg or {}) do
        local n = tonumber(value)
        if n then counts[#counts + 1] = n end
    end
    if #counts == 0 then counts = {1000, 10000, 60000} end
    local image = disc()
    return function()
        for _, count in ipairs(counts) do
            local system = filled(image, count)
            -- The update rate per second of this process's CPU time, as ParticleBench counts
            -- it, so that other load on the machine does not enter the figure.
            local updates = 0
            local start = os.clock()
            repeat
                system:update(0.016)
                updates = updates + 1
            until os.clock() - start >= UPDATE_SECONDS
            local updateRate = count * updates / (os.clock() - start)
            -- The updates above carried the particles far below the window (gravity over
            -- minutes of simulated time): draw a fresh system, spread over the window as
            -- ParticleBench's is, so that every quad is rasterised.
            system:release()
            system = filled(image, count)

            local frames = 0
            start = love.timer.getTime()
            repeat
                love.graphics.clear(0x20 / 255, 0x30 / 255, 0x40 / 255)
                love.graphics.draw(system)
                love.graphics.present()
                frames = frames + 1
            until love.timer.getTime() - start >= DRAW_SECONDS
            local drawRate = count * frames / (love.timer.getTime() - start)
            print(string.format("particles N=%d updates_per_second=%.0f drawn_per_second=%.0f", count,
                                updateRate, drawRate))
            system:release()
        end
        return 0
    end
end
