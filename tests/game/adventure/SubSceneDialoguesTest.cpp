/*
 * Checks two small pieces: SubSceneDialogues, which appends the numbers of the dialogues played to
 * the saved text as a section closed by End and reads them back, and SPickEffect, which works out
 * fade, growth and end from the time since its start.
 */
#include "game/adventure/SubSceneDialogues.h"

#include "game/adventure/SPickEffect.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(SubSceneDialoguesTest, ThePlayedListIsWrittenAndReadBack)
{
    TString text = "act1 pick-a 1 0 End ";
    SubSceneDialogues::Append(text, {3, 5});
    EXPECT_STREQ(text.c_str(), "act1 pick-a 1 0 End subSceneDialogue 3 5 End ");
    EXPECT_EQ(SubSceneDialogues::Read(text), (std::vector<int>{3, 5}));

    TString none;
    SubSceneDialogues::Append(none, {});
    EXPECT_STREQ(none.c_str(), "subSceneDialogue End ");
    EXPECT_TRUE(SubSceneDialogues::Read(none).empty());
}

TEST(SubSceneDialoguesTest, ATextWithoutTheSectionPlayedNothing)
{
    EXPECT_TRUE(SubSceneDialogues::Read("act1 pick-a 1 0 End ").empty());
    // Without its blank the word is not the section.
    EXPECT_TRUE(SubSceneDialogues::Read("subSceneDialogue2 End ").empty());
    // A last number without its blank still counts.
    EXPECT_EQ(SubSceneDialogues::Read("subSceneDialogue 2 7"), (std::vector<int>{2, 7}));
}

TEST(PickEffectTest, FadesAndSwellsOver800Milliseconds)
{
    SPickEffect effect(nullptr, 10000);
    EXPECT_FLOAT_EQ(effect.AlphaAt(10000), 1.0f);
    EXPECT_FLOAT_EQ(effect.ScaleAt(10000), 1.0f);
    EXPECT_FLOAT_EQ(effect.AlphaAt(10400), 0.5f);
    // Half of the 800 ms has passed, so half of the 0.25 growth is added: 1 + 0.25 * 0.5 = 1.125.
    EXPECT_FLOAT_EQ(effect.ScaleAt(10400), 1.125f);
    EXPECT_TRUE(effect.IsRunning(10799));
    EXPECT_FALSE(effect.IsRunning(10800));
}

TEST(PickEffectTest, RunsAcrossTheWrapOfThePlatformClock)
{
    SPickEffect effect(nullptr, 0xffffff00u);
    // The start lies 256 ms before the 32-bit clock wraps, so at 0x100 unsigned subtraction gives
    // 512 ms, still below 800.
    EXPECT_TRUE(effect.IsRunning(0x100u));
    EXPECT_FLOAT_EQ(effect.AlphaAt(0xffffff00u + 400u), 0.5f);
}

} // namespace
} // namespace HV50
