-- As the game starts: full screen over the whole display (the desktop's mode, no mode change),
-- with one frame per refresh asked for; its 1024 x 768 picture is scaled onto the window.
function love.conf(t)
    t.window.width = 1024
    t.window.height = 768
    t.window.fullscreen = true
    t.window.fullscreentype = "desktop"
    t.window.vsync = 1
    t.window.title = "startmenu peer"
end
