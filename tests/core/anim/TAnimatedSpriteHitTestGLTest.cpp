// The pixel hit test of an animated sprite on the OpenGL device: a turned, scaled sprite whose
// frame carries its own transform is hit exactly on the pixels the frame covers when drawn.

#include "core/anim/TAnimatedSprite.h"
#include "core/base/TMat3.h"
#include "tests/core/anim/AnimFixture.h"

#include <cmath>
#include <numbers>

namespace HV50
{
namespace
{

class AnimatedSpriteHitTestGL : public AnimFixture
{
protected:
    void SetUp() override { StartAnim(true); }
};

// Whether the pixel centre falls inside the 8 x 6 frame drawn through the matrix with the pivot
// at its origin; -1 within a pixel of the frame's edge, where sampling may go either way.
std::int32_t Covered(const TMat3& m, TVec2 pivot, std::int32_t px, std::int32_t py)
{
    const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    const float qx = static_cast<float>(px) + 0.5f - m.m[2][0];
    const float qy = static_cast<float>(py) + 0.5f - m.m[2][1];
    const float tx = (qx * m.m[1][1] - qy * m.m[1][0]) / det + pivot.x;
    const float ty = (qy * m.m[0][0] - qx * m.m[0][1]) / det + pivot.y;
    const auto inside = [](float x, float y) { return x >= 0.0f && y >= 0.0f && x < 8.0f && y < 6.0f; };
    const bool here = inside(tx, ty);
    for (const float dx : {-1.0f, 1.0f})
        for (const float dy : {-1.0f, 1.0f})
            if (inside(tx + dx, ty + dy) != here)
                return -1;
    return here ? 1 : 0;
}

TEST_F(AnimatedSpriteHitTestGL, HitsFollowTheDrawnFrameOfATurnedScaledSprite)
{
    WriteSheet("cell.png", 1);
    folder.Write("turned.xml", R"(<seq><img name="cell.png"/><framelist>
        <frame x="0" y="0" w="8" h="6" regx="4" regy="3" xform="0.5 0 0 0.5 10 0"/></framelist></seq>)");
    const auto texture = TAnimatedTexture::GetAnimatedTexture(folder.Path("turned").c_str(), true);
    ASSERT_NE(texture, nullptr);
    const auto sprite = TAnimatedSprite::Create(0);
    sprite->SetImage(texture);
    DrawSpecInit(sprite->GetSpec(), TVec2(6.0f, 5.0f), 1.0f, 2.0f, 0);
    sprite->GetSpec().transform.Rotate(std::numbers::pi_v<float> / 6.0f);

    // As drawn: the frame's transform, then the sprite's.
    TMat3 frame;
    frame.Set(0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 10.0f, 0.0f, 1.0f);
    TMat3 drawn;
    MultiplyMat3(drawn, frame, sprite->GetSpec().transform);
    TDrawSpec root;
    DrawSpecInit(root, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);

    std::int32_t covered = 0;
    std::int32_t mismatches = 0;
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
        {
            const std::int32_t expected = Covered(drawn, TVec2(4.0f, 3.0f), x, y);
            if (expected < 0)
                continue;
            covered += expected;
            const bool hit = sprite->HitTest(TPoint(x, y), root, 1, -1);
            if (hit != (expected == 1) && ++mismatches < 10)
                ADD_FAILURE() << "point " << x << "," << y << " expected " << expected << " hit " << hit;
        }
    EXPECT_GT(covered, 10);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace HV50
