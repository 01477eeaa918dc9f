#include "tools/demogen/DemoShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HV50
{
namespace
{

// The scene's hit test is pixel-exact: a shape a player clicks in its middle must be opaque there,
// or the click falls through to the wall behind it.
TEST(SolidMiddlesTest, GearsAndTheRopeCoilAreOpaqueAllAroundTheirMiddle)
{
    for (const char* shape : {"gear", "rope"})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(shape, 100, 100, 0xffb08a3a, 0xff5a4020, pixels)) << shape;
        int holes = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (std::hypot(x - 49.5, y - 49.5) < 30.0 && (pixels[y * 100 + x] >> 24) != 0xff)
                    ++holes;
        EXPECT_EQ(holes, 0) << shape;
        EXPECT_EQ(pixels[0] >> 24, 0u) << shape << ": transparent in its corner";
    }
}

} // namespace
} // namespace HV50
