-- ParticleBench's workloads through LOVE ParticleSystems of a 16 x 16 soft disc.
--   love particles [count...]          particles made in one go: the update rate (velocity,
--                                      gravity, colour fade, expiry) with the system full, and
--                                      the drawn rate with the system drawn once a frame
--   love particles steady [count...]   a steady emitter of count particles a second
--   love particles fx [name...]        the demo's effects (menumotes sparks hog hinttrail)
-- Rates are per second of this process's CPU time, as ParticleBench counts them, so that other
-- load on the machine does not enter the figures.

local SIZE = 16
-- Seconds of CPU time per update figure and of wall time per drawn figure (pairs.py shortens
-- them to interleave runs tightly).
local UPDATE_SECONDS = tonumber(os.getenv("PEER_UPDATE_SECONDS")) or 2
local DRAW_SECONDS = tonumber(os.getenv("PEER_DRAW_SECONDS")) or 3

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

local function burst(image, counts)
    for _, count in ipairs(counts) do
        local system = filled(image, count)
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
end

-- ParticleBench's BM_SteadyEmitter: count a second, a second's life each, spread over the
-- window, speeds of up to 70 in every direction, gravity 100, fading out; a buffer of 1.25
-- count. Settled for two lifetimes, then updated by 16 ms steps.
local function steady(image, counts)
    for _, count in ipairs(counts) do
        local system = love.graphics.newParticleSystem(image, math.floor(count * 1.25))
        system:setEmissionRate(count)
        system:setParticleLifetime(1)
        system:setEmissionArea("uniform", 512, 384)
        system:setPosition(512, 384)
        system:setSpeed(0, 70)
        system:setSpread(2 * math.pi)
        system:setLinearAcceleration(0, 100, 0, 100)
        system:setColors(1, 1, 1, 1, 1, 1, 1, 0)
        system:start()
        for _ = 1, 125 do
            system:update(0.016)
        end
        local updated = 0
        local start = os.clock()
        repeat
            updated = updated + system:getCount()
            system:update(0.016)
        until os.clock() - start >= UPDATE_SECONDS
        print(string.format("steady N=%d live=%d updates_per_second=%.0f", count, system:getCount(),
                            updated / (os.clock() - start)))
        system:release()
    end
end

-- The demo's effect scripts (demo/fx) as ParticleSystems: the same emission rate, life,
-- emission area, speed, gravity and colour fade, at the emitter position ParticleBench gives
-- them, stepped by 12 ms as the effect task steps them. `settle` and `timed` are ParticleBench's.
local effects = {
    -- Motes rising over the menu: 30 a second for 3 s each over 760 x 20, rising at 30 give
    -- or take 8, fading from 0.8.
    menumotes = {buffer = 120, settle = 6, rate = 30, life = 3, area = {380, 10}, speeds = {22, 38}, spread = 0.5,
                 colors = {1, 0.85, 0.45, 0.8, 1, 0.85, 0.45, 0}},
    -- Sparks thrown up: 60 a second for 3 s, living 1.5 s, 120 give or take 40, gravity 200.
    sparks = {buffer = 200, settle = 1.5, timed = 1.5, rate = 60, life = 1.5, emitting = 3, speeds = {80, 160}, spread = 0.6,
              gravity = 200, colors = {1, 0.8, 0.3, 1, 1, 0.8, 0.3, 0}},
    -- The close-up marker: 18 a second for 1.8 s each over 80 x 60, rising at 12.
    hog = {buffer = 60, settle = 3.6, rate = 18, life = 1.8, area = {40, 30}, speeds = {12, 12}, spread = 0,
           colors = {1, 0.9, 0.55, 1, 1, 0.9, 0.55, 0}},
    -- A found object's trail: 120 a second for 0.5 s each, up to 42 in every direction.
    hinttrail = {buffer = 120, settle = 1, rate = 120, life = 0.5, speeds = {0, 42}, spread = 2 * math.pi,
                 colors = {1, 0.85, 0.35, 1, 1, 0.85, 0.35, 0}},
}

local function effect(image, e)
    local system = love.graphics.newParticleSystem(image, e.buffer)
    system:setPosition(512, 600)
    system:setEmissionRate(e.rate)
    system:setParticleLifetime(e.life)
    if e.emitting then system:setEmitterLifetime(e.emitting) end
    if e.area then system:setEmissionArea("uniform", e.area[1], e.area[2]) end
    system:setDirection(-math.pi / 2)
    system:setSpeed(e.speeds[1], e.speeds[2])
    system:setSpread(e.spread)
    system:setLinearAcceleration(0, e.gravity or 0, 0, e.gravity or 0)
    system:setColors(unpack(e.colors))
    system:start()
    for _ = 1, math.floor(e.settle / 0.012) do
        system:update(0.012)
    end
    return system
end

local function fx(image, names)
    if #names == 0 then names = {"menumotes", "sparks", "hog", "hinttrail"} end
    for _, name in ipairs(names) do
        local e = effects[name]
        local system = effect(image, e)
        local steps = e.timed and math.floor(e.timed / 0.012 + 0.5) or 100
        local updates, live, spent = 0, 0, 0
        repeat
            local start = os.clock()
            for _ = 1, steps do
                live = live + system:getCount()
                system:update(0.012)
            end
            spent = spent + os.clock() - start
            updates = updates + steps
            -- The sparks are timed while they emit, then made again outside the timing.
            if e.timed then
                system:release()
                system = effect(image, e)
            end
        until spent >= UPDATE_SECONDS
        print(string.format("fx %s live=%.1f us_per_update=%.3f", name, live / updates, spent / updates * 1e6))
        system:release()
    end
end

function love.run()
    local mode, values = "burst", {}
    for _, value in ipairs(arg or {}) do
        if value == "steady" or value == "fx" then
            mode = value
        elseif mode == "fx" then
            values[#values + 1] = value
        elseif tonumber(value) then
            values[#values + 1] = tonumber(value)
        end
    end
    local image = disc()
    return function()
        if mode == "fx" then
            fx(image, values)
        elseif mode == "steady" then
            steady(image, #values > 0 and values or {1000, 10000, 100000})
        else
            burst(image, #values > 0 and values or {1000, 10000, 60000})
        end
        return 0
    end
end
