#pragma once

// Animated textures whose Lua key frames run in a real window script: the texture fixture on the
// recording device, a stepped clock (s_now, ms) and a window manager with its script attached.

#include "core/anim/TAnimatedSprite.h"
#include "core/base/TClock.h"
#include "core/render/TRenderer2dScope.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <memory>

namespace HV50
{

class LuaAnimFixture : public AnimFixture
{
protected:
    static inline std::int32_t s_now = 0;
    static std::int32_t SteppedNow() { return s_now; }

    void SetUp() override
    {
        AnimFixture::SetUp();
        s_now = 1000;
        m_previousSource = TClock::SetTimeSource(&SteppedNow);
        m_windows = std::make_unique<TWindowManager>();
        m_windows->SetHost(&m_host);
        m_windows->PushModal(new TModalWindow());
        m_windows->Attach(new TWindowScript());
    }
    void TearDown() override
    {
        m_windows->Shutdown();
        m_windows.reset();
        m_host.tasks.DeleteAll();
        TClock::SetTimeSource(m_previousSource);
        AnimFixture::TearDown();
    }

    // A sprite showing the texture, playing its timeline "main" on a clock of the stepped time.
    std::shared_ptr<TAnimatedSprite> PlayMain(const std::shared_ptr<TAnimatedTexture>& texture)
    {
        const auto clock = TClock::Create();
        clock->Start();
        const auto sprite = TAnimatedSprite::Create(0);
        sprite->SetClock(clock);
        sprite->SetImage(texture);
        sprite->PlayAnimation("main");
        return sprite;
    }

    // One frame with the sprite drawn at (16, 16); answers the frame it shows.
    std::int32_t Draw(TAnimatedSprite& sprite)
    {
        EXPECT_TRUE(renderer->BeginDraw());
        {
            TRenderer2dScope scope;
            TDrawSpec root;
            DrawSpecInit(root, TVec2(16.0f, 16.0f), 1.0f, 1.0f, 0);
            sprite.Draw(root, -1);
        }
        renderer->EndDraw();
        return sprite.GetFrame();
    }

    TClock::TTimeSource m_previousSource = nullptr;
    FakeWindowHost m_host;
    std::unique_ptr<TWindowManager> m_windows;
};

} // namespace HV50
