/*
 * Follows animated textures from their XML file to the device: the XML lists frames cut from one
 * sheet picture, loading makes a proxy texture for each frame, and the selected frame decides what
 * a sprite draws. The fixture writes a four-cell sheet and its XML before each test, and the tests
 * ask for the texture by name, with options after a question mark where they need them. Drawing is
 * judged by the calls and vertices that the recording device keeps. Failures come in two forms,
 * either no asset at all or an asset whose state is LoadFailed, and the tests tell them apart.
 */
#include "core/assets/TAssetManager.h"
#include "core/render/TRenderer2dScope.h"
#include "core/render/TVertexArray.h"
#include "core/render/TextureGetters.h"
#include "core/sprite/TSprite.h"
#include "tests/core/anim/AnimFixture.h"
#include "tests/core/anim/FrameSprite.h"

namespace HV50
{
namespace
{

class AnimatedTexture : public AnimFixture
{
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        WriteSheet("sheet.png", 4);
        WriteSheetXml("walk.xml", "sheet.png", 4);
        // The name has no extension, so that tests can append options or a frame index such as
        // "[3]" to it directly.
        walk = folder.Path("walk").c_str();
    }
    static TDrawSpec At(float x, float y)
    {
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(x, y), 1.0f, 1.0f, 0);
        return spec;
    }
    // Device draw calls of one frame drawing the sprites.
    size_t DrawCalls(const std::vector<std::shared_ptr<TSprite>>& sprites)
    {
        device->ClearCalls();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(renderer->BeginDraw());
        {
            TRenderer2dScope scope;
            for (const auto& sprite : sprites)
                sprite->Draw(At(0, 0), -1);
        }
        renderer->EndDraw();
        // Both kinds of draw call are added up, so the count does not depend on whether the
        // renderer uses indices.
        return device->CountCalls("DrawPrimitiveUP") + device->CountCalls("DrawIndexedPrimitiveUP");
    }

    TString walk;
};

TEST_F(AnimatedTexture, LoadsOnTheLoaderThreadWhileTheMainThreadWaits)
{
    // The second argument makes the call wait for the load, which is why the state and sizes can
    // be read straight away.
    const auto texture = TAnimatedTexture::GetAnimatedTexture(walk, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(texture->GetFrameCount(), 4);
    EXPECT_EQ(texture->GetWidth(), 8u);
    EXPECT_EQ(texture->GetHeight(), 6u);
    // The cells stand in a row, each 8 wide, so frame 2 runs from 2 * 8 = 16 to 24. Index 4 is one
    // past the last frame and gives an empty rectangle, not an error.
    EXPECT_EQ(texture->GetFrameRect(2), TRect(16, 0, 24, 6));
    EXPECT_EQ(texture->GetFrameRect(4), TRect());
    EXPECT_EQ(texture->GetRegistrationPoint(1), TPoint(4, 3));
    EXPECT_EQ(texture->GetRegistrationPoint(-1), TPoint());
    ASSERT_NE(texture->GetWholeImage(), nullptr);
    EXPECT_EQ(texture->GetWholeImage()->GetWidth(), 32u);
    EXPECT_TRUE(texture->HasAlpha());
    // One proxy per frame, registered under the name without options and the frame index.
    const auto frame3 = FindTexture(walk + "[3]");
    ASSERT_NE(frame3, nullptr);
    // Selecting a frame hands out the registered proxy itself, not a copy, and the proxy draws
    // from the whole sheet.
    texture->SetFrame(3);
    EXPECT_EQ(texture->GetCurrentFrameTexture(), frame3);
    EXPECT_EQ(frame3->GetSource(), texture->GetWholeImage());
    // The same asset for the same name, and through the asset manager's finder.
    EXPECT_EQ(TAnimatedTexture::GetAnimatedTexture(walk, false), texture);
    EXPECT_EQ(manager->LoadAsset(walk, false, true), texture);
    EXPECT_TRUE(texture->IsKindOf(TTexture::ClassId()));
    EXPECT_EQ(TFramedTexture::Cast(texture), texture);
}

TEST_F(AnimatedTexture, SelectingFrames)
{
    const auto texture = TAnimatedTexture::GetAnimatedTexture(walk, true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = TSprite::Create(0, texture);
    texture->SetFrame(2);
    // With four frames the accepted values are -1 to 3. These lie just above, just below and far
    // outside that range, and each must leave frame 2 selected.
    for (const std::int32_t ignored : {4, -2, 100})
    {
        texture->SetFrame(ignored);
        EXPECT_EQ(texture->GetData().currentFrame, 2);
    }
    EXPECT_EQ(DrawCalls({sprite}), 1u);
    // Unlike the ignored values, -1 is a real selection meaning no frame: the size drops to zero
    // and the sprite issues no draw call.
    texture->SetFrame(-1);
    EXPECT_EQ(texture->GetWidth(), 0u);
    EXPECT_EQ(texture->GetCurrentFrameTexture(), nullptr);
    EXPECT_EQ(DrawCalls({sprite}), 0u);
}

TEST_F(AnimatedTexture, ImageOptionReplacesTheSheet)
{
    // Five cells are 40 pixels wide against the usual sheet's 32, so the width alone shows which
    // picture was loaded.
    WriteSheet("other.png", 5);
    const auto texture = TAnimatedTexture::GetAnimatedTexture(walk + "?image=other.png", true);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetWholeImage(), nullptr);
    EXPECT_EQ(texture->GetWholeImage()->GetWidth(), 40u);
}

// The file need not state its picture's size: the frames are held against the picture loaded.
TEST_F(AnimatedTexture, AFrameOutsideTheLoadedPictureFailsTheLoad)
{
    WriteSheet("narrow.png", 2); // 16 wide; the sheet is 32
    const struct
    {
        const char* what;
        const char* file;
        const char* declared; // the img element's size attributes
        const char* options;
    } cases[] = {
        {"no size declared", "undeclared.xml", "", ""},
        {"a size declared larger than the picture", "larger.xml", R"( w="64" h="6")", ""},
        {"a narrower picture in its place", "narrow.xml", "", "?image=narrow.png"},
    };
    for (const auto& c : cases)
    {
        // The first two cases expect the same message, so one left over from the case before would
        // hide a failure.
        log.Clear();
        // Frame 1 starts where only the loaded picture can rule it out. At 32 it covers 32 to 40,
        // beyond the sheet but within the declared width of 64; at 24 it covers 24 to 32, within
        // the sheet but beyond the 16 pixels of the narrow picture.
        const int frameX = c.options[0] ? 24 : 32;
        folder.Write(c.file, std::string(R"(<seq><img name="sheet.png")") + c.declared +
                                 R"(/><framelist><frame w="8" h="6"/><frame x=")" + std::to_string(frameX) +
                                 R"(" w="8" h="6"/></framelist></seq>)");
        const auto texture =
            TAnimatedTexture::GetAnimatedTexture(TString(folder.Path(c.file).c_str()) + c.options, true);
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->GetLoadState(), TAsset::LoadFailed) << c.what;
        EXPECT_TRUE(
            log.Contains("frame 1 (x " + std::to_string(frameX) + ", y 0, w 8, h 6) lies outside its image"))
            << c.what << log.Text();
    }
}

TEST_F(AnimatedTexture, MissingFilesGiveNothing)
{
    EXPECT_EQ(TAnimatedTexture::GetAnimatedTexture(folder.Path("none").c_str(), true), nullptr);
    // A mask that cannot be found gives null, just like a missing XML file, whereas the missing
    // sheet below still yields an asset, in the failed state.
    EXPECT_EQ(TAnimatedTexture::GetAnimatedTexture(walk + "?mask=nomask.png", true), nullptr);
    // A sheet that is missing fails the load.
    WriteSheetXml("lost.xml", "lost.png", 2);
    const auto lost = TAnimatedTexture::GetAnimatedTexture(folder.Path("lost").c_str(), true);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetLoadState(), TAsset::LoadFailed);
    EXPECT_EQ(lost->GetCurrentFrameTexture(), nullptr);
}

TEST_F(AnimatedTexture, ProxyLoadDrawsNothingUntilFramesAreProvided)
{
    const auto texture = TAnimatedTexture::GetAnimatedTexture(walk + "?proxyload", false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLoadState(), TAsset::NotLoaded);
    EXPECT_EQ(texture->GetFrameCount(), 4); // the accessor loads it
    EXPECT_EQ(texture->GetLoadState(), TAsset::Loaded);
    // Loaded here means that the frame list is known. No frame has a picture yet, so there is no
    // current texture and nothing to draw.
    EXPECT_EQ(texture->GetCurrentFrameTexture(), nullptr);
    EXPECT_EQ(DrawCalls({TSprite::Create(0, texture)}), 0u);
}

TEST_F(AnimatedTexture, DrawPlacesTheFrameAtItsPivotThroughItsTransform)
{
    folder.Write("moved.xml", R"X(<seq><img name="sheet.png"/><framelist>
        <frame x="0" w="8" h="6" regx="1" regy="2"/>
        <frame x="8" w="8" h="6" xform="1 0 0 1 10 20" alpha="0.5"/>
        </framelist></seq>)X");
    const auto texture = TAnimatedTexture::GetAnimatedTexture(folder.Path("moved").c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = TSprite::Create(0, texture);
    sprite->GetSpec() = At(100, 50);
    texture->SetFrame(1);
    // The frame inherits the pivot (1, 2) and moves by (10, 20) before the sprite's own spec.
    ASSERT_EQ(DrawCalls({sprite}), 1u);
    const std::vector<std::uint8_t>& bytes = device->GetLastVertices();
    ASSERT_GE(bytes.size(), 4 * sizeof(TVertexColorUv));
    TVertexColorUv corner;
    std::memcpy(&corner, bytes.data(), sizeof corner);
    // The first vertex is the frame's top left corner: less the pivot, plus the frame's move, plus
    // the sprite's position, x is 0 - 1 + 10 + 100 = 109 and y is 0 - 2 + 20 + 50 = 68.
    EXPECT_FLOAT_EQ(corner.x, 109.0f);
    EXPECT_FLOAT_EQ(corner.y, 68.0f);
    // Alpha is the top byte of the colour. Half of 255 is 127.5, which is cut to 127, or 0x7F.
    EXPECT_EQ(corner.colour >> 24, 0x7Fu); // the frame's alpha
}

TEST_F(AnimatedTexture, TwoFramesOfOneSheetDrawInOneBatch)
{
    const auto texture = TAnimatedTexture::GetAnimatedTexture(walk, true);
    ASSERT_NE(texture, nullptr);
    // The sprites show different frames of the same texture. Both frames draw from one sheet
    // picture, so no texture change splits the batch.
    const auto first = std::make_shared<FrameSprite>(texture, 0);
    const auto second = std::make_shared<FrameSprite>(texture, 3);
    second->GetSpec() = At(20, 0);
    EXPECT_EQ(DrawCalls({first, second}), 1u);
}

} // namespace
} // namespace HV50
