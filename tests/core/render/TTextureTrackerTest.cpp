/*
 * Checks how many bytes of texture uploads the tracker counts in each frame against a simulated
 * memory whose size comes from the "virtualvram" setting. Frames plays the same list of touches
 * several times and returns one count per frame. A 1024 x 1024 texture counts as 4 MB, so the
 * usual budget of 8388608 holds exactly two.
 */
#include "core/render/TTextureTracker.h"

#include "core/base/Settings.h"
#include "tests/core/render/RendererFixture.h"

#include <vector>

namespace HV50
{
namespace
{

constexpr std::uint32_t FourMegabytes = 4u * 1024 * 1024;

class TTextureTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override { tracker.Reset(); }
    // The setting outlives the tracker, so it is emptied here to keep a budget from reaching the
    // next test.
    void TearDown() override { SetSetting("virtualvram", ""); }

    // Runs frames touching the textures in turn; answers the bytes counted in each frame.
    std::vector<std::uint32_t> Frames(int count, const std::vector<std::shared_ptr<TTexture>>& textures)
    {
        std::vector<std::uint32_t> bytes;
        for (int frame = 0; frame < count; ++frame)
        {
            tracker.BeginFrame();
            for (const auto& texture : textures)
                tracker.Touch(texture);
            bytes.push_back(tracker.GetFrameBytes());
        }
        return bytes;
    }

    TTextureTracker tracker;
};

TEST_F(TTextureTrackerTest, UploadsCountedAgainstTheSimulatedMemory)
{
    const auto a = RenderTestTexture::Make(1024, 1024);
    const auto b = RenderTestTexture::Make(1024, 1024);
    const auto c = RenderTestTexture::Make(1024, 1024);
    struct Case
    {
        const char* budget;
        std::vector<std::shared_ptr<TTexture>> textures;
        // One count per frame; the length of this list also sets how many frames run.
        std::vector<std::uint32_t> bytes;
    };
    const Case cases[] = {
        {"8388608", {a, b, a, b}, {2 * FourMegabytes, 0, 0}}, // both fit
        {"8388608",
         {a, b, c},
         {3 * FourMegabytes, 3 * FourMegabytes, 3 * FourMegabytes}}, // each evicts the oldest
        {"", {a, a, b}, {3 * FourMegabytes, 3 * FourMegabytes}},     // no memory: every draw uploads
        {"8388608",
         {RenderTestTexture::MakeProxy(a, 0, 0, 1, 1), a},
         {FourMegabytes, 0}}, // a proxy is its source
        {"8388608", {nullptr, RenderTestTexture::Make(0, 0)}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SetSetting("virtualvram", c.budget);
        // Cases share a and b, which would otherwise still be in memory from the case before and
        // count 0 in the first frame.
        tracker.Reset();
        EXPECT_EQ(Frames(static_cast<int>(c.bytes.size()), c.textures), c.bytes) << c.budget;
    }
}

TEST_F(TTextureTrackerTest, AChangedBudgetEmptiesTheMemory)
{
    const auto a = RenderTestTexture::Make(1024, 1024);
    SetSetting("virtualvram", "8388608");
    EXPECT_EQ(Frames(2, {a}), (std::vector<std::uint32_t>{FourMegabytes, 0}));
    // The texture would fit the larger budget as well, so counting it again shows that the change
    // itself dropped it.
    SetSetting("virtualvram", "16777216");
    EXPECT_EQ(Frames(1, {a}), (std::vector<std::uint32_t>{FourMegabytes}));
}

TEST_F(TTextureTrackerTest, ADestroyedTextureKeepsItsPlaceUntilEvicted)
{
    SetSetting("virtualvram", "8388608");
    const auto a = RenderTestTexture::Make(1024, 1024);
    auto b = RenderTestTexture::Make(1024, 1024);
    Frames(1, {a, b});
    // The list passed to Frames is gone by now, so this gives up the test's last reference to b.
    b.reset();
    // b's 4 MB still count, so c evicts a, the least recently used, and a is uploaded again.
    const auto c = RenderTestTexture::Make(1024, 1024);
    EXPECT_EQ(Frames(1, {c, a}), (std::vector<std::uint32_t>{2 * FourMegabytes}));
}

} // namespace
} // namespace HV50
