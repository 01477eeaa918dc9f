#pragma once

#include <SDL2/SDL.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace HV50
{

class Lockstep;

// The game in this process, started as its main starts it, on the demo's assets, with a data
// folder of its own and the offscreen display. One clock steps 16 ms a frame for the frame loop,
// the platform timer and the engine's clocks; the platform's generator is seeded with
// kRandomSeed. A scenario runs as straight-line code on a thread of its own, in lockstep with the
// game: each command runs at the next frame boundary (after the frame is drawn) on the game's
// thread while the game waits. A game still running at the frame limit is ended with exit code 99.
class GameRun
{
public:
    static constexpr std::uint32_t kRandomSeed[4] = {0x1234, 0x2345, 0x3456, 0x4567};

    // What a scenario does with the running game. Every command answers false once the game has
    // ended.
    class Scenario
    {
    public:
        explicit Scenario(Lockstep& lockstep) : m_lockstep(lockstep) {}
        // Runs the action on the game's thread at the frame boundary the game waits at.
        bool Do(const std::function<void()>& action);
        // Lets the frames pass.
        bool Wait(int frames);
        // Until the condition, checked at each boundary, holds. After frameLimit frames the wait
        // fails with the window tree in the message and the game is ended through the platform.
        bool WaitUntil(const std::function<bool()>& condition, int frameLimit, const std::string& what);
        // Probes at the boundary.
        int Frame();
        std::string Tree();

    private:
        Lockstep& m_lockstep;
    };

    // A step runs at the end of the frame it names.
    struct Step
    {
        int frame;
        std::function<void()> action;
    };

    GameRun();
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Both return the program's exit code.
    int Run(const std::function<void(Scenario&)>& scenario, int frameLimit = 600);
    int Run(std::vector<Step> steps, int frameLimit = 600);
    // Runs on a copy of the demo's assets without the named files instead.
    void LeaveOut(std::vector<std::string> files) { m_leftOut = std::move(files); }
    // Runs on a copy of the demo's assets with the file's contents replaced; a replaced
    // settings.xml is loaded over the demo's as the program would load it.
    void Replace(const std::string& file, std::string contents) { m_replaced[file] = std::move(contents); }
    // Runs on a copy of the demo's assets that the function changes (adds links, FIFOs) before
    // the game starts; it is given the copy's folder.
    void AlterCopy(std::function<void(const std::filesystem::path&)> alter) { m_alter = std::move(alter); }
    // Runs the watcher on the game's thread after every drawn frame, before the scenario's
    // commands of that boundary, in every later run of this game.
    void WatchFrames(std::function<void()> watcher) { m_frameWatcher = std::move(watcher); }

    // Moves the one clock on at once, as a long frame would: the next update is given the span.
    static void AdvanceClock(std::uint32_t milliseconds);
    // Input as the display delivers it to the main window.
    static void PressKey(SDL_Scancode scancode, SDL_Keycode sym);
    static void RequestClose();
    // A left click at the centre of the named window of the top modal window.
    static void ClickOn(const char* windowName);
    // A left click at the screen point.
    static void ClickAt(int x, int y);
    // One mouse event (motion, button down or up) at the screen point.
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
    // Characters typed, as the display delivers them to the window with the input focus.
    static void TypeText(const std::string& text);
    // Runs the Lua text in the main loop's coroutine, as the menu's buttons do; false when it fails.
    static bool RunLua(const std::string& text);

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
    std::map<std::string, std::string> m_replaced;
    std::function<void(const std::filesystem::path&)> m_alter;
    std::function<void()> m_frameWatcher;
};

} // namespace HV50
