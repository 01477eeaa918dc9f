#pragma once

#include <SDL2/SDL.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace HV50
{

// The game in this process, started as its main starts it, on the demo's assets, with a data
// folder of its own and the offscreen display. One clock steps 16 ms a frame for the frame loop,
// the platform timer and the engine's clocks. A scenario is a list of steps, each run at the
// end of the frame it names: it sends input, reads the window tree or the pixels. A game still
// running at the frame limit is ended with exit code 99.
class GameRun
{
public:
    struct Step
    {
        int frame;
        std::function<void()> action;
    };

    GameRun();
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Returns the program's exit code.
    int Run(std::vector<Step> steps, int frameLimit = 600);
    // Runs on a copy of the demo's assets without the named files instead.
    void LeaveOut(std::vector<std::string> files) { m_leftOut = std::move(files); }

    // Input as the display delivers it to the main window.
    static void PressKey(SDL_Scancode scancode, SDL_Keycode sym);
    static void RequestClose();
    // A left click at the centre of the named window of the top modal window.
    static void ClickOn(const char* windowName);

    // The window tree below the top modal window, children in the engine's order (the newest
    // first): one line per window, "name class (screen rectangle) [text]", indented by depth,
    // with " hidden" at the end of a hidden window's line.
    static std::string TopModalTree();
    static std::string TopModalName();
    // Pixels within the window's screen rectangle that differ from the screen's top-left pixel.
    static int InkWithin(const char* windowName);
    // The drawn frame's pixels as the display shows them (opaque 0xAARRGGBB), rows packed; empty
    // when it cannot be read.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    static Picture ReadScreen();

    int Frames() const;
    // The seconds each update was given.
    const std::vector<float>& FrameSteps() const;
    std::string Log() const;

private:
    std::filesystem::path m_data;
    std::vector<std::string> m_leftOut;
};

} // namespace HV50
