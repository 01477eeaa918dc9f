function love.conf(t)
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 1
    t.window.title = "idle peer"
    t.modules.joystick = false
    t.modules.physics = false
end
