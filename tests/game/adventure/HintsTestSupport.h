#pragma once

#include "core/ui/TModalWindow.h"
#include "game/adventure/CHints.h"
#include "game/app/CTimer.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <string>
#include <vector>

namespace HV50
{

// A modal window that takes every message and keeps its name.
class MessageProbe : public TModalWindow
{
public:
    bool OnMessage(TMessage* message) override
    {
        names.emplace_back(message->GetName().c_str());
        return true;
    }
    std::vector<std::string> names;
};

// A level screen in small: the play timer and, in a HUD window, the 96 x 100 hint button at
// (900, 650) and after it the hint window, which finds the button when it is set up. Its frames
// open their own 2D bracket.
class HintsFixture : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        m_windows->RegisterWindowType("Timer", &CTimer::Create);
        m_windows->RegisterWindowType("Hints", &CHints::Create);
        m_factory.AddTexture("anims/hint/red", 96, 100);
        m_fakes.renderer.drawing = true;
        At(100000);
        Assets({
            {"scripts/timer.lua", "MakeDialog{Timer{name = 'Timer', x = 0, y = 0, w = 0, h = 0}}"},
            {"scripts/hints.lua", R"(
MakeDialog{
  Window{name = 'hud', x = 0, y = 0, w = 1024, h = 768,
    Button{name = 'hintButton', x = 900, y = 650, w = 96, h = 100},
    Hints{name = 'Hints', x = 0, y = 0, w = 0, h = 0},
  },
}
)"},
        });
    }

    // The timer first, as the level makes it before its HUD.
    void OpenHints(bool withTimer = true)
    {
        if (withTimer)
            RunFile("scripts/timer.lua");
        RunFile("scripts/hints.lua");
        hints = FindWindow<CHints>("Hints");
        timer = FindWindow<CTimer>("Timer");
        ASSERT_NE(hints, nullptr);
    }
    void At(std::uint32_t time) { m_fakes.platform.time = time; }
    bool ButtonEnabled() { return (FindWindow<TWindow>("hintButton")->GetFlags() & 0x100) != 0; }
    // One frame of the hint window, then whether the button is enabled.
    bool FrameAt(std::uint32_t time)
    {
        At(time);
        hints->DrawOverlay();
        return ButtonEnabled();
    }

    CHints* hints = nullptr;
    CTimer* timer = nullptr;
};

} // namespace HV50
