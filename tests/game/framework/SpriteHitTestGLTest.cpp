/*
 * Checks hit testing and bounds on a picture loaded from a PNG, with the sprite placed inside a
 * moved parent. SetUp writes the picture, loads it and waits for it, so its pixels are ready
 * before a test asks about them. The test then tries points inside and outside the opaque block at
 * different thresholds.
 */
#include "core/render/TextureGetters.h"
#include "core/sprite/TSprite.h"
#include "game/framework/qlCSpriteKV.h"
#include "game/framework/qlCTextureKV.h"
#include "tests/core/render/TextureFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A 32 x 24 picture whose top-left 12 x 16 block is opaque and the rest clear.
class SpriteHitTestGLTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        Start(true);
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < 24; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                // Alpha is 255 only inside the block: pixel (11, 15) is the last opaque one, and
                // (12, 15) is already clear.
                bgra.insert(bgra.end(), {40, 80, 160, static_cast<std::uint8_t>(x < 12 && y < 16 ? 255 : 0)});
            }
        }
        WritePng("picture.png", 32, 24, bgra, true);
        picture = GetTexture(folder.Path("picture").c_str());
        ASSERT_NE(picture, nullptr);
        picture->LoadAndWait();
    }

    std::shared_ptr<TTexture> picture;
};

TEST_F(SpriteHitTestGLTest, PointsAreTakenInTheSpaceTheParentIsPlacedIn)
{
    // The parent has an empty picture, so it adds nothing but its position.
    const auto parent = qlCSpriteKV::Create(0, qlCTextureKV::CreateBlank(0, 0));
    const auto sprite = qlCSpriteKV::Create(0, std::make_shared<qlCTextureKV>(picture));
    qlV3d parentAt(100.0f, 50.0f, 1.0f);
    parent->SetPosition(&parentAt);
    qlV3d spriteAt(40.0f, 30.0f, 1.0f);
    sprite->SetPosition(&spriteAt);
    parent->AddChild(sprite);

    // The picture is centred on (140, 80): its opaque block covers 124 to 135 and 68 to 83.
    const struct
    {
        qlPoint point;
        int threshold;
        // Point (150, 70) is pixel (26, 2), which is clear: alpha 0 fails at 128 but passes at -1.
        // Point (26, 20) would be pixel (2, 2) and a hit if the parent's position were left out,
        // so it must miss.
        bool hit;
    } cases[] = {
        {{126, 70}, 128, true}, {{135, 83}, 128, true},  {{150, 70}, 128, false},
        {{150, 70}, -1, true},  {{126, 90}, 128, false}, {{26, 20}, 128, false},
    };
    for (const auto& c : cases)
    {
        qlPoint point = c.point;
        EXPECT_EQ(sprite->HitTest(&point, c.threshold), c.hit)
            << point.x << ", " << point.y << " at " << c.threshold;
    }
    const qlRect bounds = sprite->GetRect();
    // The bounds take in the whole picture, clear part included: 140 - 16 = 124 to 140 + 16 = 156,
    // and 80 - 12 = 68 to 80 + 12 = 92.
    EXPECT_EQ(bounds, qlRect(124, 68, 156, 92));
}

} // namespace
} // namespace HV50
