function love.conf(t)
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.window.title = "frame peer"
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.audio = false
end
