/*
 * Pins down the numbers behind TMessage's type codes and checks that construction, the getters and
 * the runtime class check report what a message was given.
 */
#include "core/ui/TMessage.h"

#include "core/ui/TWindow.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The codes are shared with scripts, which compare against the numbers themselves.
TEST(TMessageTest, TypeCodesMatchTheScriptsNumbers)
{
    const struct
    {
        // The constant as C++ code sees it, set beside the literal a script would compare with:
        // renumbering a constant fails here, though the C++ code using it would still compile.
        std::int32_t code;
        std::int32_t number;
    } cases[] = {
        {TMessage::kGeneric, 0},
        {TMessage::kCloseWindow, 1},
        {TMessage::kDefaultAction, 2},
        {TMessage::kButtonPress, 3},
        {TMessage::kPressAnyKey, 4},
        {TMessage::kQuitNow, 5},
        {TMessage::kModalClosed, 6},
        {TMessage::kTextEditChanged, 7},
        {TMessage::kCommandOnly, 8},
        {TMessage::kSliderValChanged, 9},
        {TMessage::kSliderMouseUp, 10},
        {TMessage::kSliderPageUp, 11},
        {TMessage::kSliderPageDown, 12},
        {TMessage::kLowMemoryWarning, 13},
        {TMessage::kUserMessageBase, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, c.number);
}

TEST(TMessageTest, ConstructionKeepsTypeNameAndSender)
{
    TWindow sender;
    // Without arguments a message is generic, with an empty name and a null sender.
    const TMessage plain;
    EXPECT_EQ(plain.GetType(), TMessage::kGeneric);
    EXPECT_STREQ(plain.GetName().c_str(), "");
    EXPECT_EQ(plain.GetSender(), nullptr);

    TMessage press(TMessage::kButtonPress, "ok", &sender);
    EXPECT_EQ(press.GetType(), TMessage::kButtonPress);
    EXPECT_STREQ(press.GetName().c_str(), "ok");
    EXPECT_EQ(press.GetSender(), &sender);
    // The sender can be replaced after construction, and null is accepted.
    press.SetSender(nullptr);
    EXPECT_EQ(press.GetSender(), nullptr);

    EXPECT_STREQ(press.GetClassName(), "TMessage");
    EXPECT_TRUE(press.IsKindOf(TMessage::ClassId()));
    // The class check has to tell classes apart, not just accept a known id.
    EXPECT_FALSE(press.IsKindOf(TWindow::ClassId()));
}

} // namespace
} // namespace HV50
