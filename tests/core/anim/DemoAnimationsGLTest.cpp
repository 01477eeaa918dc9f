// The demo game's animations load and draw on the OpenGL device. Their sheets are made here: each
// sheet pixel holds its own position (red x, green y), so a drawn pixel tells which sheet pixel
// it shows.

#include "core/render/T2dEffect.h"
#include "core/render/TRenderer2dScope.h"
#include "core/sprite/TSprite.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/render/BackEndFixture.h"

#include <fstream>
#include <iterator>
#include <tinyxml.h>

namespace HV50
{
namespace
{

// Install builds a sheet whose colours encode positions, and DrawnAtPivot renders one frame and
// answers the colour at a known screen point. Comparing that colour with the frame's rectangle
// plus its registration point checks frame selection, pivot and placement together, without any
// reference picture.
class DemoAnimationsGL : public AnimFixture
{
protected:
    void SetUp() override { StartAnim(true); }

    // Copies the demo animation beside a sheet of the size it names; its engine name.
    std::string Install(const std::string& file)
    {
        // A demo file that cannot be opened leaves the text empty, so there is no root element and
        // the answer is an empty name, which the frame test asserts against.
        std::ifstream in(std::string(HV50_DEMO_FOLDER) + "/anim/" + file, std::ios::binary);
        const std::string xml{std::istreambuf_iterator<char>(in), {}};
        TiXmlDocument document;
        document.Parse(xml.c_str());
        const TiXmlElement* image =
            document.RootElement() ? document.RootElement()->FirstChildElement("img") : nullptr;
        if (image == nullptr)
            return {};
        int width = 0;
        int height = 0;
        image->QueryIntAttribute("w", &width);
        image->QueryIntAttribute("h", &height);
        // Bytes go in as blue, green, red, alpha, so the sheet pixel at x 5, y 3 reads back as
        // 0x050380. The casts wrap at 256, so positions stay unique only in sheets of at most 256
        // pixels each way.
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bgra.insert(bgra.end(), {0x80, std::uint8_t(y), std::uint8_t(x), 255});
        WritePng(image->Attribute("name"), static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(height), bgra, true);
        return folder.Write(file, xml);
    }

    // Draws the frame with its pivot at (16, 12) and reads the back buffer pixel there.
    std::uint32_t DrawnAtPivot(const std::shared_ptr<TAnimatedTexture>& texture, std::int32_t frame)
    {
        const auto sprite = TSprite::Create(0, texture);
        DrawSpecInit(sprite->GetSpec(), TVec2(16.0f, 12.0f), 1.0f, 1.0f, 0);
        EXPECT_TRUE(renderer->BeginDraw());
        // Black can't pass for a sheet pixel, whose blue is 0x80, so a frame that draws nothing
        // fails the comparison.
        DeviceFramework::Instance().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        {
            TRenderer2dScope scope;
            // The exact comparison needs one sheet pixel to come through unmixed; blending with
            // its neighbours would change the encoded position.
            renderer->GetDefault2dEffect()->SetTextureFilter(0);
            // The current frame belongs to the texture, not to the sprite, so it has to be chosen
            // before the sprite draws.
            texture->SetFrame(frame);
            TDrawSpec root;
            DrawSpecInit(root, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
            sprite->Draw(root, -1);
        }
        renderer->EndDraw();
        const std::vector<std::uint32_t> pixels =
            CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
        // Row 12, column 16, the point where the pivot was placed; the mask drops alpha.
        return pixels[12 * Width + 16] & 0x00FFFFFF;
    }
};

TEST_F(DemoAnimationsGL, EveryFrameOfEveryDemoAnimationDraws)
{
    for (const char* file : {"sparkle.xml", "coin.xml"})
    {
        SCOPED_TRACE(file);
        const std::string name = Install(file);
        ASSERT_FALSE(name.empty());
        const auto texture = TAnimatedTexture::GetAnimatedTexture(name.c_str(), true);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->GetLoadState(), TAsset::Loaded);
        ASSERT_GT(texture->GetFrameCount(), 1);
        ASSERT_NE(texture->GetTimeline("main"), nullptr);
        EXPECT_GT(texture->GetTimeline("main")->GetDuration(), 0.0f);
        for (std::int32_t frame = 0; frame < texture->GetFrameCount(); ++frame)
        {
            const TRect rect = texture->GetFrameRect(frame);
            const TPoint pivot = texture->GetRegistrationPoint(frame);
            // The registration point is relative to the frame's corner. A frame at (32, 0) with
            // its point at (8, 8) expects sheet pixel (40, 8), that is 0x280880.
            const std::uint32_t expected = static_cast<std::uint32_t>(rect.left + pivot.x) << 16 |
                                           static_cast<std::uint32_t>(rect.top + pivot.y) << 8 | 0x80;
            EXPECT_EQ(DrawnAtPivot(texture, frame), expected) << "frame " << frame;
        }
    }
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(DemoAnimationsGL, TimelinesOfTheDemoAnimations)
{
    const auto sparkle = TAnimatedTexture::GetAnimatedTexture(Install("sparkle.xml").c_str(), true);
    ASSERT_NE(sparkle, nullptr);
    // Durations are in seconds, so this is 540 ms of key frames.
    EXPECT_FLOAT_EQ(sparkle->GetTimeline("main")->GetDuration(), 0.54f);
    const auto twinkle = sparkle->GetTimeline("twinkle");
    ASSERT_NE(twinkle, nullptr);
    EXPECT_FLOAT_EQ(twinkle->GetDuration(), 0.32f);
    // The answer is an index: "loop" names the first key frame.
    EXPECT_EQ(twinkle->FindKeyFrame("loop"), 0);

    const auto coin = TAnimatedTexture::GetAnimatedTexture(Install("coin.xml").c_str(), true);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetData().frames[0].anchors.size(), 1u);
    EXPECT_FLOAT_EQ(coin->GetTimeline("main")->GetDuration(), 0.42f);
    EXPECT_FLOAT_EQ(coin->GetTimeline("rest")->GetDuration(), 0.0f);
}

} // namespace
} // namespace HV50
