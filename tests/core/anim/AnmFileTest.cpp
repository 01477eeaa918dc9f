/*
 * Feeds hand-built byte strings to the .anm reader and checks the resulting texture data, or that
 * the read fails with the expected log. TwoFrames supplies a well-formed file, which the tests use
 * as it is, extend with a script chunk, or cut and patch at fixed offsets; other files are written
 * field by field. Read calls ReadAnmFile directly, while the last test goes through
 * FindAnimationFile and LoadAnimationFile. The fixture turns the old-script setting on first,
 * because search and load both refuse .anm files without it.
 */
#include "tests/core/anim/AnimFixture.h"

#include <array>

namespace HV50
{
namespace
{

// An ".anm" file of a version with two frames; the second has one anchor.
AnmWriter TwoFrames(std::int32_t version)
{
    // The damage tests cut this file at fixed offsets, so a change to the fields moves them. A
    // text is a four-byte length and its characters: the tag, two ints, "seq" and "src" take 4 + 8
    // + 7 + 7 = 26 bytes, which is where IMGN starts.
    AnmWriter out;
    out.Tag("ANIM").Int(0).Int(version).String("seq").String("src");
    out.Tag("IMGN").Int(1).Int(2).Int(30).Int(10);
    // Version 1 alone has four extra floats here, which the reader must step over to reach the
    // image name.
    if (version == 1)
        out.Float(9).Float(9).Float(9).Float(9);
    out.String("sheet.png").String("");
    out.Tag("FRMS").Int(2);
    for (int frame = 0; frame < 2; ++frame)
    {
        // Registration point, then x, y, width and height: frame 1 is 10 x 9 at (10, 0) with
        // registration x 4.
        out.Int(3 + frame).Int(4).Int(10 * frame).Int(0).Int(10).Int(8 + frame);
        // The alpha exists from version 2 on, 0.5 for the second frame; older files must come out
        // as 1.
        if (version > 1)
            out.Float(0.25f * (frame + 1));
        // This first float marks a frame without a transform; the other five are written all the
        // same.
        if (frame == 0)
            out.Float(-10000000.0f).Float(0).Float(0).Float(0).Float(0).Float(0);
        else
            out.Float(1).Float(0).Float(0).Float(1).Float(5).Float(6);
        out.String(frame == 0 ? "a" : "b");
        // The frame index doubles as the anchor count: none for frame 0, one for frame 1.
        out.Int(frame);
        if (frame == 1)
            out.Int(7).Int(8).String("hand");
    }
    return out;
}

class AnmFile : public AnimFixture
{
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        SetOldScript(true);
    }
    std::shared_ptr<TAnimatedTexture> Read(const std::string& bytes)
    {
        const std::string path = folder.Write("anim.anm", bytes);
        auto texture = Unloaded("anim.anm");
        texture->SetLoadState(TAsset::Loaded); // read by hand below; the accessors must not load
        return texture->ReadAnmFile(path.c_str()) ? texture : nullptr;
    }
};

TEST_F(AnmFile, VersionsSelectSkippedFloatsAndAlphas)
{
    for (const std::int32_t version : {0, 1, 2})
    {
        SCOPED_TRACE(version);
        const auto texture = Read(TwoFrames(version).Bytes());
        ASSERT_NE(texture, nullptr);
        const TAnimatedTextureData& data = texture->GetData();
        EXPECT_EQ(std::string(data.sequenceName.c_str()), "seq");
        EXPECT_EQ(std::string(data.source.c_str()), "src");
        EXPECT_EQ(std::string(data.imageName.c_str()), "sheet.png");
        EXPECT_EQ(data.imageRegistrationY, 2);
        EXPECT_EQ(data.imageWidth, 30);
        ASSERT_EQ(data.frames.size(), 2u);
        const TAnimFrame& b = data.frames[1];
        EXPECT_EQ(b.registrationX, 4);
        EXPECT_EQ(TRect(b.x, b.y, b.width, b.height), TRect(10, 0, 10, 9));
        EXPECT_FLOAT_EQ(b.alpha, version > 1 ? 0.5f : 1.0f);
        EXPECT_FALSE(data.frames[0].HasTransform());
        EXPECT_FLOAT_EQ(b.transform[5], 6.0f);
        EXPECT_EQ(std::string(b.name.c_str()), "b");
        ASSERT_EQ(b.anchors.size(), 1u);
        EXPECT_EQ(std::string(b.anchors[0].name.c_str()), "hand");
        EXPECT_EQ(b.anchors[0].y, 8);
        EXPECT_EQ(data.largestFrameHeight, 9);
        // Without a script chunk: the generated timeline.
        ASSERT_NE(texture->GetTimeline("main"), nullptr);
        EXPECT_FLOAT_EQ(texture->GetTimeline("main")->GetDuration(), 0.1f);
    }
}

TEST_F(AnmFile, ScriptChunkReplacesTheTimeline)
{
    AnmWriter file = TwoFrames(2);
    file.Tag("SCRP").String("play()");
    const auto texture = Read(file.Bytes());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetData().script.c_str()), "play()");
    EXPECT_EQ(texture->GetTimeline("main"), nullptr);
}

TEST_F(AnmFile, DamagedFilesFail)
{
    // The last 20 bytes are the second frame's anchor count (4), the anchor's position (8) and the
    // text "hand" (4 + 4), so cutting 20 ends the file just before that count.
    const std::string good = TwoFrames(2).Bytes();
    AnmWriter hugeFrames;
    hugeFrames.Tag("ANIM").Int(0).Int(2).String("").String("").Tag("IMGN").Int(0).Int(0).Int(0).Int(0);
    // No byte follows the count, so it has to be refused by comparing it with what is left of the
    // file.
    hugeFrames.String("").String("").Tag("FRMS").Int(0x7FFFFFFF);
    AnmWriter hugeText;
    hugeText.Tag("ANIM").Int(0).Int(2).Int(0x7FFFFFF0);
    AnmWriter hugeAnchors;
    hugeAnchors.Tag("ANIM").Int(0).Int(0).String("").String("").Tag("IMGN").Int(0).Int(0).Int(0).Int(0);
    // Version 0, so no alpha stands between the rectangle and the transform.
    hugeAnchors.String("").String("").Tag("FRMS").Int(1).Int(0).Int(0).Int(0).Int(0).Int(1).Int(1);
    for (int i = 0; i < 6; ++i)
        hugeAnchors.Float(0);
    hugeAnchors.String("f").Int(100000000);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* message; // logged, or null for a silent failure
    } cases[] = {
        {"bad magic", "ANIX" + good.substr(4), nullptr},
        {"no image tag", good.substr(0, 26) + "XXXX" + good.substr(30), nullptr},
        {"empty", "", nullptr},
        {"cut in the frame list", good.substr(0, good.size() - 20), "runs past the end of the file"},
        {"cut in a name", good.substr(0, good.size() - 18), "runs past the end of the file"},
        {"huge frame count", hugeFrames.Bytes(), "the frame list runs past the end of the file"},
        {"huge text", hugeText.Bytes(), "a text runs past the end of the file"},
        {"huge anchor count", hugeAnchors.Bytes(), "an anchor list runs past the end of the file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A message left from the preceding case could satisfy this one's check, or break a case
        // that must stay silent.
        log.Clear();
        EXPECT_EQ(Read(c.bytes), nullptr);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(AnmFile, AFrameOutsideItsImageIsRefused)
{
    // x, y, width, height of a one-frame file over an image of 30 x 10.
    for (const std::array<std::int32_t, 4> rect : {std::array<std::int32_t, 4>{0, 0x7FFFFFFF, 10, 0x7FFFFFFF},
                                                   std::array<std::int32_t, 4>{0x7FFFFFF0, 0, 0x7FFF, 1},
                                                   std::array<std::int32_t, 4>{25, 0, 6, 10}})
    {
        // The first two rectangles overflow a 32-bit sum, the first with y + height = 0x7FFFFFFF
        // twice. The third misses by one pixel: 25 + 6 = 31 against a width of 30.
        AnmWriter out;
        out.Tag("ANIM").Int(0).Int(2).String("seq").String("src");
        out.Tag("IMGN").Int(0).Int(0).Int(30).Int(10).String("sheet.png").String("");
        out.Tag("FRMS").Int(1);
        out.Int(0).Int(0).Int(rect[0]).Int(rect[1]).Int(rect[2]).Int(rect[3]).Float(1);
        out.Float(-10000000.0f).Float(0).Float(0).Float(0).Float(0).Float(0).String("a").Int(0);
        log.Clear();
        EXPECT_EQ(Read(out.Bytes()), nullptr) << rect[0] << " " << rect[1];
        EXPECT_TRUE(log.Contains("frame 0 (")) << log.Text();
    }
}

TEST_F(AnmFile, ZeroFrameCountReadsNoFrames)
{
    AnmWriter file;
    file.Tag("ANIM").Int(0).Int(0).String("").String("").Tag("IMGN").Int(0).Int(0).Int(0).Int(0);
    // A negative count reads as an empty list, not as damage.
    file.String("").String("").Tag("FRMS").Int(-3);
    const auto texture = Read(file.Bytes());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFrameCount(), 0);
}

TEST_F(AnmFile, FoundOnlyUnderTheOldScriptSetting)
{
    folder.Write("only.anm", TwoFrames(2).Bytes());
    const TString name = folder.Path("only").c_str();
    EXPECT_TRUE(TAnimatedTexture::FindAnimationFile(name));
    const auto texture = TAnimatedTexture::Create(name + "?proxyload", false);
    EXPECT_TRUE(texture->LoadAnimationFile(TString(), TString()));
    EXPECT_EQ(texture->GetData().frames.size(), 2u);

    // SetOldScript makes the new value count at once, unlike the plain SetSetting at the end.
    SetOldScript(false);
    EXPECT_FALSE(TAnimatedTexture::FindAnimationFile(name));
    EXPECT_FALSE(TAnimatedTexture::FindAnimationFile(name + ".anm"));
    const auto off = TAnimatedTexture::Create(name + ".anm?proxyload", false);
    off->SetLoadState(TAsset::Loaded);
    EXPECT_FALSE(off->LoadAnimationFile(TString(), TString()));
    // The setting is read once: changing it alone changes nothing until the reset.
    SetSetting("animreadoldscript", "1");
    EXPECT_FALSE(TAnimatedTexture::FindAnimationFile(name));
}

} // namespace
} // namespace HV50
