// Draw specs, texture quads and proxy textures.

#include "core/assets/TAssetManager.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TProxyTexture.h"
#include "core/render/TextureGetters.h"

#include <gtest/gtest.h>
#include <memory>

namespace HV50
{

namespace
{

// A picture of a fixed size with its own storage size.
class SizedTexture final : public TTexture
{
public:
    SizedTexture(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height) {}
    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }
    // The storage is twice the picture, so a coordinate divided by the wrong size is off by a
    // factor of two and fails: quads divide by the picture's size, the proxy's UV rectangle by the
    // storage's.
    void GetStorageSize(std::uint32_t& width, std::uint32_t& height) const override
    {
        width = m_width * 2;
        height = m_height * 2;
    }
    // Keeps only the last spec, which is how the drawing test below sees what a proxy passes on to
    // its source.
    void Draw(const TDrawSpec& spec) override { drawn = spec; }

    TDrawSpec drawn;

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
};

void ExpectCorners(const TVec2 (&corners)[4], const TVec2 (&expected)[4], const char* what)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-4f) << what << " corner " << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-4f) << what << " corner " << i;
    }
}

TEST(TextureQuadTest, CornersAndTextureCoordinatesFollowTheSpec)
{
    const SizedTexture texture(100, 50);
    TDrawSpec scaled;
    DrawSpecInit(scaled, TVec2(10, 20), 1.0f, 2.0f, 0);
    const struct
    {
        const char* what;
        // Bit 0x10 is what separates 0x9 from 0x19. Without it x is negated around the pivot and
        // the quad lands on -100 to 0; with it the corners trade places and the quad stays on 0 to
        // 100.
        std::int32_t flags;
        TRect source;
        // Listed in the order of the picture's own corners, from its top left round. The turned
        // source of 40 × 20 pixels becomes a quad 20 wide and 40 high, with the picture's first
        // corner at (10, -20). In the last case -50 × 2 + 10 gives -90 and -25 × 2 + 20 gives -30.
        TVec2 corners[4];
        // Two opposite corners as fractions of the picture: source x 10 to 50 of 100 gives 0.1 to
        // 0.5. Mirroring leaves them alone, since it moves the corners instead.
        TVec2 uv[2];
        const TDrawSpec* base;
    } cases[] = {
        {"centred", 0, {}, {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}, {{0, 0}, {1, 1}}, nullptr},
        {"pivot", 0x8, {}, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {{0, 0}, {1, 1}}, nullptr},
        {"mirrored by negation",
         0x9,
         {},
         {{0, 0}, {-100, 0}, {-100, 50}, {0, 50}},
         {{0, 0}, {1, 1}},
         nullptr},
        {"mirrored in place", 0x19, {}, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}, {{0, 0}, {1, 1}}, nullptr},
        {"flipped in place", 0x1A, {}, {{0, 50}, {100, 50}, {100, 0}, {0, 0}}, {{0, 0}, {1, 1}}, nullptr},
        {"rotated source",
         0x24,
         {10, 10, 50, 30},
         {{10, -20}, {10, 20}, {-10, 20}, {-10, -20}},
         {{0.1f, 0.2f}, {0.5f, 0.6f}},
         nullptr},
        {"transformed", 0, {}, {{-90, -30}, {110, -30}, {110, 70}, {-90, 70}}, {{0, 0}, {1, 1}}, &scaled},
    };
    for (const auto& c : cases)
    {
        TDrawSpec spec = c.base != nullptr ? *c.base : TDrawSpec();
        spec.flags = c.flags;
        spec.source = c.source;
        TVec2 corners[4];
        TVec2 uv[2];
        texture.GetQuad(spec, corners, uv);
        ExpectCorners(corners, c.corners, c.what);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(uv[i].x, c.uv[i].x) << c.what;
            EXPECT_FLOAT_EQ(uv[i].y, c.uv[i].y) << c.what;
        }
    }
}

TEST(TextureQuadTest, FixedSpriteDrawingMirrorsInPlaceForEveryQuad)
{
    const SizedTexture texture(100, 50);
    TDrawSpec spec;
    spec.flags = TDrawSpec::MirrorX | TDrawSpec::CustomPivot;
    // The spec lacks the in-place bit, yet after this call the corners match the "mirrored in
    // place" case above. The switch belongs to the class, not to one texture.
    TTexture::EnableFixDrawSprite();
    TVec2 corners[4];
    texture.GetQuad(spec, corners, nullptr);
    ExpectCorners(corners, {{100, 0}, {0, 0}, {0, 50}, {100, 50}}, "fixed");
}

TEST(DrawSpecTest, InitScalesTheShapeNotThePosition)
{
    TDrawSpec spec;
    // Dirty values first, so that the checks below prove that the init resets colour and source.
    spec.red = 0.5f;
    spec.source = TRect(1, 2, 3, 4);
    DrawSpecInit(spec, TVec2(10, 20), 0.25f, 2.0f, 0x9);
    // Points are row vectors: the scale 2 is on the diagonal and the position sits in the last row
    // unscaled, as (10, 20) and not (20, 40).
    const float expected[3][3] = {{2, 0, 0}, {0, 2, 0}, {10, 20, 1}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_FLOAT_EQ(spec.transform.m[row][column], expected[row][column]);
    EXPECT_EQ(spec.red, 1.0f);
    EXPECT_EQ(spec.alpha, 0.25f);
    EXPECT_EQ(spec.flags, 0x9);
    EXPECT_EQ(spec.source, TRect());
    EXPECT_EQ(spec.blendOverride, -1);
}

TEST(DrawSpecTest, ConcatCombinesAChildWithItsParent)
{
    const struct
    {
        // Only the mirror bits combine by exclusive or: 0x1 under 0x3 gives 0x2. The parent's 0x4
        // and 0x8 are not passed down, and the child's 0x20 stays even under a parent that has it
        // too. A child blend of -1 means none of its own and takes the parent's 2.
        std::int32_t childFlags, childBlend, parentFlags, parentBlend;
        std::int32_t flags, blend;
    } cases[] = {
        {0x1, -1, 0x3, 2, 0x2, 2}, // the parent's mirror bits toggle the child's
        {0x1, -1, 0x4, 2, 0x1, 2},
        {0x1, 5, 0x8, 2, 0x1, 5}, // the child's own override stays
        {0x20, -1, 0x21, -1, 0x21, -1},
    };
    for (const auto& c : cases)
    {
        TDrawSpec child;
        DrawSpecInit(child, TVec2(1, 0), 0.5f, 2.0f, c.childFlags);
        child.blendOverride = c.childBlend;
        child.pivot = TVec2(3, 4);
        child.green = 0.25f;
        TDrawSpec parent;
        DrawSpecInit(parent, TVec2(10, 0), 0.5f, 1.0f, c.parentFlags);
        parent.blendOverride = c.parentBlend;
        parent.pivot = TVec2(7, 7);
        // The turn goes in ahead of the parent's move, so the parent turns around its own
        // position. Added after the move, it would carry the point (13, 0) to (0, 13) instead of
        // (10, 3).
        parent.transform.Rotate(1.5707964f);
        TDrawSpec result;
        DrawSpecConcat(child, result, parent);
        EXPECT_EQ(result.flags, c.flags) << c.childFlags << " under " << c.parentFlags;
        EXPECT_EQ(result.blendOverride, c.blend) << c.childFlags << " under " << c.parentFlags;
        EXPECT_FLOAT_EQ(result.alpha, 0.25f);
        EXPECT_EQ(result.pivot.x, 3.0f);
        EXPECT_EQ(result.green, 0.25f);
        // The child's transform first: (1, 0) scales to (2, 0), moves to (3, 0), turns to (0, 3),
        // moves to (10, 3).
        TVec2 point;
        TransformPoint2D(point, TVec2(1, 0), result.transform);
        EXPECT_NEAR(point.x, 10.0f, 1e-4f);
        EXPECT_NEAR(point.y, 3.0f, 1e-4f);
    }
}

TEST(ProxyTextureTest, ShowsARectangleOfItsSource)
{
    TAssetManager manager;
    const auto source = std::make_shared<SizedTexture>(64, 32); // storage 128 × 64
    EXPECT_EQ(TProxyTexture::Create("none", nullptr, TRect(0, 0, 1, 1), false), nullptr);

    const std::shared_ptr<TProxyTexture> turned =
        TProxyTexture::Create("atlas/frame.png?norotate", source, TRect(0, 0, 64, 32), true);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->GetWidth(), 32u);
    EXPECT_EQ(turned->GetHeight(), 64u);
    EXPECT_TRUE(turned->NoRotate());
    EXPECT_TRUE(turned->IsRotated());
    EXPECT_EQ(turned->GetLoadState(), TAsset::Loaded);
    EXPECT_EQ(turned->GetSource(), source);
    // One proxy must be found by its full name, without the option tail, and without the extension
    // too.
    for (const char* name : {"atlas/frame.png?norotate", "atlas/frame.png", "atlas/frame"})
        EXPECT_EQ(FindTexture(name), turned) << name;

    const std::shared_ptr<TProxyTexture> plain =
        TProxyTexture::Create("cell", source, TRect(32, 16, 64, 32), false);
    float u0 = 0, v0 = 0, u = 0, v = 0;
    bool rotated = true;
    // The last pair is an extent, not the far corner: the rectangle ends at 64 / 128 = 0.5, but u
    // is (64 - 32) / 128 = 0.25.
    ASSERT_TRUE(plain->GetUvRect(u0, v0, u, v, rotated));
    EXPECT_FLOAT_EQ(u0, 0.25f);
    EXPECT_FLOAT_EQ(v0, 0.25f);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_FALSE(rotated);
    EXPECT_FALSE(plain->NoRotate());
}

TEST(ProxyTextureTest, DrawsTheSourcePixelsOfThePictureOrItsPart)
{
    const auto source = std::make_shared<SizedTexture>(16, 16);
    // A turned picture of 4 × 3 pixels stored in the 3 × 4 rectangle at (2, 1): picture pixel
    // (i, j) sits at source (2 + j, 1 + 4 - 1 - i).
    const std::shared_ptr<TProxyTexture> turned =
        TProxyTexture::Create("turned", source, TRect(2, 1, 5, 5), true);
    const std::shared_ptr<TProxyTexture> plain =
        TProxyTexture::Create("plain", source, TRect(2, 1, 5, 5), false);
    const struct
    {
        const std::shared_ptr<TProxyTexture>* proxy;
        std::int32_t flags;
        TRect part;
        // Traced for the part {1, 0, 3, 2} of the turned picture: columns i of 1 and 2 give source
        // y = 4 - i of 3 and 2, rows j of 0 and 1 give x = 2 + j of 2 and 3, hence {2, 2, 4, 4}.
        // The upright proxy only shifts the part by (2, 1).
        TRect expected;
    } cases[] = {
        {&turned, 0, {}, {2, 1, 5, 5}},
        {&turned, TDrawSpec::UseSourceRect, {1, 0, 3, 2}, {2, 2, 4, 4}},
        {&turned, TDrawSpec::UseSourceRect, {0, 0, 1, 3}, {2, 4, 5, 5}}, // the picture's left column
        {&plain, 0, {}, {2, 1, 5, 5}},
        {&plain, TDrawSpec::UseSourceRect, {1, 0, 3, 2}, {3, 1, 5, 3}},
    };
    for (const auto& c : cases)
    {
        TDrawSpec spec;
        spec.flags = c.flags | TDrawSpec::MirrorX;
        spec.source = c.part;
        (*c.proxy)->Draw(spec);
        EXPECT_EQ(source->drawn.source, c.expected) << c.part.left << "," << c.part.top;
        const std::int32_t rotatedFlag = *c.proxy == turned ? TDrawSpec::Rotated : 0;
        // The source-rectangle flag must be set even when the case did not ask for it. Without it
        // the source would draw its whole 16 × 16 surface instead of the proxy's rectangle.
        EXPECT_EQ(source->drawn.flags, TDrawSpec::MirrorX | TDrawSpec::UseSourceRect | rotatedFlag);
    }
}

} // namespace

} // namespace HV50
