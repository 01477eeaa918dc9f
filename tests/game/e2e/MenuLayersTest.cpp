// The main menu's layered background in the running game: the particle layer of motes over the
// title banner.
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

GameRun::Picture MenuAtFrame(int frame, std::vector<std::string> leftOut)
{
    GameRun game;
    game.LeaveOut(std::move(leftOut));
    GameRun::Picture picture;
    game.Run({{frame,
               [&]
               {
                   picture = GameRun::ReadScreen();
                   TPlatform::Exit(0);
               }}});
    return picture;
}

TEST(MenuLayers, TheMotesRiseOverTheTitleBannerAndNowhereElse)
{
    const GameRun::Picture with = MenuAtFrame(150, {});
    const GameRun::Picture without = MenuAtFrame(150, {"fx/menumotes.lua"});
    ASSERT_FALSE(with.pixels.empty());
    ASSERT_EQ(with.pixels.size(), without.pixels.size());
    int inBand = 0;
    int elsewhere = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y * with.width + x);
            if (with.pixels[at] == without.pixels[at])
                continue;
            // Emitted along the banner's lower edge, 760 wide, rising 30 px a second for 3 s.
            const bool band = x >= 100 && x < 924 && y >= 150 && y < 280;
            (band ? inBand : elsewhere) += 1;
        }
    EXPECT_GT(inBand, 50) << "motes are drawn over the banner";
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
} // namespace HV50
