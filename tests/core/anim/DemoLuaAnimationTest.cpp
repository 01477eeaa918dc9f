// The demo lantern plays on an animated sprite: frames, a Lua flare with a delay, and a Lua
// subroutine timeline that returns, all through the window script. The sheet is made here.

#include "core/anim/T2dAnimationInstance.h"
#include "core/anim/TAnimatedSprite.h"
#include "core/base/TClock.h"
#include "core/render/TRenderer2dScope.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace HV50
{
namespace
{

std::int32_t s_now = 0;
std::int32_t SteppedNow()
{
    return s_now;
}

class DemoLuaAnimation : public AnimFixture
{
protected:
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

    // The demo file beside a sheet of five 16 x 16 cells, cell k grey 40 (k + 1).
    std::string InstallLantern()
    {
        std::ifstream in(std::string(HV50_DEMO_FOLDER) + "/anim/lantern.xml", std::ios::binary);
        const std::string xml{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto grey = static_cast<std::uint8_t>(40 * (x / 16 + 1));
                bgra.insert(bgra.end(), {grey, grey, grey, 255});
            }
        WritePng("lantern.png", 80, 16, bgra, true);
        return folder.Write("lantern.xml", xml);
    }

    TClock::TTimeSource m_previousSource = nullptr;
    FakeWindowHost m_host;
    std::unique_ptr<TWindowManager> m_windows;
};

TEST_F(DemoLuaAnimation, TheLanternGlowsFlaresAndBlinksThroughItsLuaKeyFrames)
{
    const auto texture = TAnimatedTexture::GetAnimatedTexture(InstallLantern().c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto clock = TClock::Create();
    clock->Start();
    const auto sprite = TAnimatedSprite::Create(0);
    sprite->SetClock(clock);
    sprite->SetImage(texture);
    sprite->PlayAnimation("main");
    ASSERT_NE(sprite->GetInstance(), nullptr);

    // Every 40 ms: glow (80 ms each), the flare for 200 ms, the blink subroutine (40 ms each),
    // back after the call, and round again from "glow".
    const std::vector<std::int32_t> expected = {0, 0, 1, 1, 2, 2, 2, 2, 2, 3, 4, 0, 0, 0, 0, 1, 1};
    std::vector<std::int32_t> shown;
    for (std::size_t step = 0; step < expected.size(); ++step)
    {
        ASSERT_TRUE(renderer->BeginDraw());
        {
            TRenderer2dScope scope;
            TDrawSpec root;
            DrawSpecInit(root, TVec2(16.0f, 16.0f), 1.0f, 1.0f, 0);
            sprite->Draw(root, -1);
        }
        renderer->EndDraw();
        shown.push_back(sprite->GetFrame());
        EXPECT_EQ(texture->GetData().currentFrame, sprite->GetFrame());
        s_now += 40;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sprite->GetTexture(), texture) << "the return names the same texture";
    EXPECT_TRUE(sprite->IsAnimating(0));
    EXPECT_TRUE(log.Text().find("Animation") == std::string::npos) << log.Text();
}

} // namespace
} // namespace HV50
