// The pixel hit test on the OpenGL device: every point around a sprite, under a table of
// placements and thresholds, against the answer computed from the picture through the inverse
// of the sprite's transform.

#include "core/base/TMat3.h"
#include "core/render/TRenderer.h"
#include "core/render/TextureGetters.h"
#include "core/sprite/TSprite.h"
#include "tests/core/render/TextureFixture.h"

#include <cmath>
#include <numbers>

namespace HV50
{
namespace
{

constexpr std::int32_t PictureWidth = 32;
constexpr std::int32_t PictureHeight = 24;
// Lies to the right of both blocks, which end at x = 23, so it has clear texels on either side.
constexpr std::int32_t Column = 28; // the one-texel opaque column

// The test picture's alpha: an opaque block, a half-transparent block, a one-texel column,
// clear elsewhere; no symmetry in x or y.
std::uint8_t PictureAlpha(std::int32_t x, std::int32_t y)
{
    if (x < 12 && y < 16)
        return 255;
    if (x >= 12 && x < 24 && y < 12)
        return 128;
    if (x == Column)
        return 255;
    return 0;
}

// The position is where the picture's centre lands unless a custom pivot is set. At (40, 30) the
// 32 by 24 picture covers x 24 to 55 and y 18 to 41.
TDrawSpec At(float x, float y)
{
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(x, y), 1.0f, 1.0f, 0);
    return spec;
}

struct TPlacement
{
    const char* name;
    TDrawSpec spec;       // the sprite's own spec
    TDrawSpec parentSpec; // the parent sprite's spec (identity at (0, 0) for none)
    bool useParent = false;
    bool skipEdges = false; // sampling between texels: leave out points near an alpha edge
};

std::vector<TPlacement> Placements()
{
    std::vector<TPlacement> placements;
    placements.push_back({"plain", At(40.0f, 30.0f), At(0, 0)});
    TDrawSpec mirrored = At(40.0f, 30.0f);
    mirrored.flags = TDrawSpec::MirrorX | TDrawSpec::MirrorY;
    placements.push_back({"mirrored", mirrored, At(0, 0)});
    TDrawSpec scaled;
    DrawSpecInit(scaled, TVec2(40.0f, 30.0f), 1.0f, 2.0f, 0);
    // At scale 2, pixel 40 samples at texel position 16.25, beside the texel's centre at 16.5, so
    // filtering can mix in a neighbour. Points near an alpha edge are therefore left out.
    placements.push_back({"scaled", scaled, At(0, 0), false, true});
    TDrawSpec turned = At(40.0f, 30.0f);
    turned.transform.Rotate(std::numbers::pi_v<float> / 2.0f);
    placements.push_back({"turned", turned, At(0, 0), false, true});
    TDrawSpec pivot = At(40.0f, 30.0f);
    pivot.flags = TDrawSpec::CustomPivot;
    // Texel position (5, 3) now lands on (40, 30), which moves the picture's top left corner to
    // (35, 27).
    pivot.pivot = TVec2(5.0f, 3.0f);
    placements.push_back({"pivot", pivot, At(0, 0)});
    TDrawSpec faded = At(40.0f, 30.0f);
    // The factor counts twice in the target: an opaque texel leaves 0.5 * 0.5 * 255, rounded to
    // 64, so only the thresholds up to 1 can hit.
    faded.alpha = 0.5f;
    placements.push_back({"faded", faded, At(0, 0)});
    TDrawSpec parent;
    DrawSpecInit(parent, TVec2(7.0f, 3.0f), 1.0f, 2.0f, 0);
    placements.push_back({"parent", At(16.0f, 12.0f), parent, true, true});
    return placements;
}

class SpriteHitTestGL : public TextureFixture
{
protected:
    void SetUp() override
    {
        Start(true);
        std::vector<std::uint8_t> bgra;
        // The colour is the same everywhere, so only alpha tells the texels apart.
        for (std::int32_t y = 0; y < PictureHeight; ++y)
            for (std::int32_t x = 0; x < PictureWidth; ++x)
                bgra.insert(bgra.end(), {40, 80, 160, PictureAlpha(x, y)});
        WritePng("picture.png", PictureWidth, PictureHeight, bgra, true);
        picture = GetTexture(folder.Path("picture").c_str());
        ASSERT_NE(picture, nullptr);
        // The hit test reads drawn pixels, so the picture has to be loaded before any test body
        // runs.
        picture->LoadAndWait();
        ASSERT_EQ(picture->GetLoadState(), TAsset::Loaded);
    }

    // The alpha the target holds under a sprite pixel: alpha blending writes source alpha
    // squared over the cleared pixel. -1 for a point to leave out.
    static std::int32_t ExpectedAlpha(const TDrawSpec& spec, std::int32_t px, std::int32_t py, bool skipEdges)
    {
        const TMat3& m = spec.transform;
        // Points are row vectors with the translation in row 2, so the point is moved back first
        // and then multiplied by the inverse of the 2 by 2 part. The determinant must not be 0,
        // which holds for every placement here.
        const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
        // Pixel centres: the device keeps the half-pixel offset, so pixel (x, y) samples at its
        // centre (x + 0.5, y + 0.5) of the game's space.
        const float qx = static_cast<float>(px) + 0.5f - m.m[2][0];
        const float qy = static_cast<float>(py) + 0.5f - m.m[2][1];
        float lx = (qx * m.m[1][1] - qy * m.m[1][0]) / det;
        float ly = (qy * m.m[0][0] - qx * m.m[0][1]) / det;
        // Mirroring flips around the pivot, so the sign changes before the origin is added.
        if (spec.flags & TDrawSpec::MirrorX)
            lx = -lx;
        if (spec.flags & TDrawSpec::MirrorY)
            ly = -ly;
        const TVec2 origin = (spec.flags & TDrawSpec::CustomPivot)
                                 ? spec.pivot
                                 : TVec2(PictureWidth / 2.0f, PictureHeight / 2.0f);
        // In the plain placement, pixel (24, 18) gives -15.5 + 16 and -11.5 + 12, the centre of
        // texel (0, 0).
        const float tx = lx + origin.x;
        const float ty = ly + origin.y;
        const auto alphaAt = [](float x, float y) -> std::int32_t
        {
            // This has to come before the cast, which cuts towards zero and would turn -0.75 into
            // texel 0. Outside the picture counts as clear, so with skipEdges the opaque points
            // along the border are left out too.
            if (x < 0.0f || y < 0.0f || x >= PictureWidth || y >= PictureHeight)
                return 0;
            return PictureAlpha(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        };
        const std::int32_t texel = alphaAt(tx, ty);
        if (skipEdges)
        {
            for (const float dx : {-1.0f, 0.0f, 1.0f})
                for (const float dy : {-1.0f, 0.0f, 1.0f})
                    if (alphaAt(tx + dx, ty + dy) != texel)
                        return -1;
        }
        // The half-transparent block shows the square: 128 / 255 is about 0.502, and 0.502 * 0.502
        // * 255 rounds to 64.
        const float source = texel / 255.0f * spec.alpha;
        return static_cast<std::int32_t>(std::lround(source * source * 255.0f));
    }

    std::shared_ptr<TTexture> picture;
};

TEST_F(SpriteHitTestGL, EveryPointMatchesThePictureUnderEachPlacement)
{
    // -1 asks for the rectangle alone and 0 accepts every point in it. The half-transparent block
    // holds 64 in the target, so it passes 1 but fails 128 as well as 129.
    const std::int32_t thresholds[] = {-1, 0, 1, 128, 129, 255};
    for (const TPlacement& placement : Placements())
    {
        SCOPED_TRACE(placement.name);
        const auto sprite = TSprite::Create(0, picture);
        sprite->GetSpec() = placement.spec;
        std::shared_ptr<TSprite> root = sprite;
        if (placement.useParent)
        {
            root = TSprite::Create(0, nullptr);
            root->GetSpec() = placement.parentSpec;
            root->AddChild(sprite, false);
        }
        TDrawSpec final;
        // The expected answer needs the sprite's spec and its parent's combined into one, while
        // the hit test below gets there through the sprite tree.
        DrawSpecConcat(placement.spec, final, placement.parentSpec);
        const TRect rect = root->GetRect(At(0, 0), -1);
        ASSERT_LT(rect.left, rect.right);
        std::int32_t tested = 0;
        std::int32_t mismatches = 0;
        // Goes one pixel beyond the rectangle on each side. Its right and bottom edges are
        // exclusive, so x == rect.right must already miss.
        for (std::int32_t y = rect.top - 1; y <= rect.bottom; ++y)
            for (std::int32_t x = rect.left - 1; x <= rect.right; ++x)
            {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                const std::int32_t alpha = ExpectedAlpha(final, x, y, placement.skipEdges);
                for (const std::int32_t threshold : thresholds)
                {
                    // Only answers that depend on the pixel are left out. Near an edge the
                    // rectangle test is still checked, and so are points outside.
                    if (inside && threshold >= 0 && alpha < 0)
                        continue;
                    const bool expected = inside && (threshold < 0 || alpha >= threshold);
                    const bool hit = root->HitTest(TPoint(x, y), At(0, 0), threshold, -1);
                    ++tested;
                    // The count goes up with every mismatch, but only the first nine are written
                    // out.
                    if (hit != expected && ++mismatches < 10)
                        ADD_FAILURE() << "point " << x << "," << y << " threshold " << threshold
                                      << " expected alpha " << alpha << " hit " << hit;
                }
            }
        EXPECT_EQ(mismatches, 0);
        // Guards against a loop that checks next to nothing: a 32 by 24 rectangle with its margin
        // has 34 * 26 points, which makes 5304 checks with six thresholds.
        EXPECT_GT(tested, 1000);
    }
}

TEST_F(SpriteHitTestGL, OneTexelColumnHitsAtExactlyOneX)
{
    const auto sprite = TSprite::Create(0, picture);
    sprite->GetSpec() = At(40.0f, 30.0f); // top-left at (24, 18)
    std::vector<std::int32_t> hits;
    // Runs over texels 24 to 31 in row 20, below both blocks, where only the column is opaque. A
    // blurred or shifted draw would give no hit, a second one or another x.
    for (std::int32_t x = 24 + 24; x < 24 + 32; ++x)
        if (sprite->HitTest(TPoint(x, 18 + 20), At(0, 0), 255, -1))
            hits.push_back(x);
    EXPECT_EQ(hits, std::vector<std::int32_t>{24 + Column});
}

TEST_F(SpriteHitTestGL, ChildrenHitAsDepthAllows)
{
    const auto parent = TSprite::Create(0, picture);
    parent->GetSpec() = At(40.0f, 30.0f);
    const auto child = TSprite::Create(1, picture);
    child->GetSpec() = At(0.0f, 6.0f); // its opaque block covers the parent's clear lower part
    parent->AddChild(child, false);
    const TPoint point(24 + 4, 18 + 20); // parent texel (4, 20): clear; child texel (4, 14): opaque
    EXPECT_TRUE(parent->HitTest(point, At(0, 0), 255, -1));
    // Depth 0 leaves the children out, and the parent alone is clear here, so even a threshold of
    // 1 misses.
    EXPECT_FALSE(parent->HitTest(point, At(0, 0), 1, 0));

    // An invisible child widens the rectangle but never hits.
    child->SetVisible(false);
    EXPECT_FALSE(parent->HitTest(point, At(0, 0), 1, -1));
    // y = 44 is below the parent's last row, 41, but within the child's rows 24 to 47. A threshold
    // of -1 asks only for the rectangle.
    EXPECT_TRUE(parent->HitTest(TPoint(24 + 4, 18 + 24 + 2), At(0, 0), -1, -1));
}

TEST_F(SpriteHitTestGL, InsideAFrameAnswersFalseAndTheFrameStillPresents)
{
    const auto sprite = TSprite::Create(0, picture);
    sprite->GetSpec() = At(16.0f, 12.0f);
    const TPoint opaque(2, 2);
    // The picture's corner is at (0, 0), so this point is in the opaque block. The hit shows that
    // the later false comes from the open frame alone.
    ASSERT_TRUE(sprite->HitTest(opaque, At(0, 0), 255, -1));
    ASSERT_TRUE(renderer->BeginDraw());
    EXPECT_FALSE(sprite->HitTest(opaque, At(0, 0), 255, -1));
    EXPECT_TRUE(renderer->IsDrawing());
    renderer->EndDraw();
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_TRUE(sprite->HitTest(opaque, At(0, 0), 255, -1));
}

TEST_F(SpriteHitTestGL, TargetIsReleasedWithTheLastSpriteAndMadeAgain)
{
    // A weak pointer, so that the test itself does not keep the target alive.
    std::weak_ptr<TTexture> previous;
    for (int round = 0; round < 2; ++round)
    {
        const auto sprite = TSprite::Create(0, picture);
        sprite->GetSpec() = At(16.0f, 12.0f);
        EXPECT_EQ(TSprite::GetHitTarget(), nullptr);
        EXPECT_TRUE(sprite->HitTest(TPoint(2, 2), At(0, 0), -1, -1));
        EXPECT_EQ(TSprite::GetHitTarget(), nullptr); // the rectangle test renders nothing
        EXPECT_TRUE(sprite->HitTest(TPoint(2, 2), At(0, 0), 255, -1));
        const std::shared_ptr<TTexture> target = TSprite::GetHitTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), 4u);
        EXPECT_TRUE(target->IsRenderTarget());
        // Texel (30, 2) is clear, so this is a miss, but it still has to use the target that is
        // already there.
        EXPECT_FALSE(sprite->HitTest(TPoint(30, 2), At(0, 0), 1, -1));
        EXPECT_EQ(TSprite::GetHitTarget(), target); // made once
        // Trivially true in the first round, when nothing has been stored yet. In the second it
        // shows that the first target went away with its sprite.
        EXPECT_TRUE(previous.expired());
        previous = target;
    }
    EXPECT_EQ(TSprite::GetLiveCount(), 0);
    EXPECT_TRUE(previous.expired()); // released with the last sprite
}

} // namespace
} // namespace HV50
