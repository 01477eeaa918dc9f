// The demo lantern plays on an animated sprite: frames, a Lua flare with a delay, and a Lua
// subroutine timeline that returns, all through the window script. The sheet is made here.

#include "core/anim/T2dAnimationInstance.h"
#include "tests/core/anim/LuaAnimFixture.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace HV50
{
namespace
{

class DemoLuaAnimation : public LuaAnimFixture
{
protected:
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
};

TEST_F(DemoLuaAnimation, TheLanternGlowsFlaresAndBlinksThroughItsLuaKeyFrames)
{
    const auto texture = TAnimatedTexture::GetAnimatedTexture(InstallLantern().c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = PlayMain(texture);
    ASSERT_NE(sprite->GetInstance(), nullptr);

    // Every 40 ms: glow (80 ms each), the flare for 200 ms, the blink subroutine (40 ms each),
    // back after the call, and round again from "glow".
    const std::vector<std::int32_t> expected = {0, 0, 1, 1, 2, 2, 2, 2, 2, 3, 4, 0, 0, 0, 0, 1, 1};
    std::vector<std::int32_t> shown;
    for (std::size_t step = 0; step < expected.size(); ++step)
    {
        shown.push_back(Draw(*sprite));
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
