#include "core/ui/TButton.h"
#include "game/app/TChoosePlayer.h"
#include "tests/game/app/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The chooser with its ten buttons, and an UpdatePlayerChoices that notes what it was given.
class ChoosePlayerTest : public DialogTest
{
protected:
    void Open()
    {
        ASSERT_TRUE(Run(R"(
          function UpdatePlayerChoices(current, count, names)
            local quoted = {}
            for i, name in ipairs(names) do quoted[i] = string.format('%q', name) end
            choices = current .. ' ' .. count .. ' {' .. table.concat(quoted, ',') .. '}'
          end)"));
        std::string buttons = "BeginGroup(),";
        for (int n = 0; n < 10; ++n)
            buttons += "Button{name = 'button" + std::to_string(n) + "', type = kRadio, w = 20, h = 20},";
        Dialog("ChoosePlayerWindow{name = 'chooser', w = 400, h = 400," + buttons + "}");
    }
};

TEST_F(ChoosePlayerTest, TheScriptHearsTheCurrentPlayerTheCountAndAtMostTenNames)
{
    Open();
    EXPECT_EQ(Eval("choices"), "-1 0 {}");
    for (int n = 0; n < 12; ++n)
        Player(("p" + std::to_string(n)).c_str());
    Prefs().SetCurrentUser(3);
    ASSERT_TRUE(Run("SetPlayerChoices()"));
    EXPECT_EQ(Eval("choices"),
              R"(3 12 {"p0","p1","p2","p3","p4","p5","p6","p7","p8","p9"})");
}

TEST_F(ChoosePlayerTest, NamesArriveAsTheyAreStored)
{
    Player("it's");
    Player("back\\slash");
    Player("two\nlines");
    Player("]] end os.exit(3) --");
    Open();
    EXPECT_EQ(Eval("choices"), R"(3 4 {"it's","back\\slash","two\
lines","]] end os.exit(3) --"})");
}

TEST_F(ChoosePlayerTest, TheFirstButtonOnIsTheSelectionAndNoneSelectsPlayerZero)
{
    Player("Ada");
    Player("Brin");
    Player("Cato");
    Open();
    for (int n = 0; n < 10; ++n)
        Window<TButton>(("button" + std::to_string(n)).c_str())->SetToggleState(false);
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "0");
    EXPECT_EQ(Eval("GetSelectedPlayerName()"), "Ada");
    Window<TButton>("button2")->SetToggleState(true);
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "2");
    EXPECT_EQ(Eval("GetSelectedPlayerName()"), "Cato");
    Window<TButton>("button7")->SetToggleState(true);
    EXPECT_EQ(Eval("GetSelectedPlayerName()"), "") << "a button without a player";
}

TEST_F(ChoosePlayerTest, WithoutUpdatePlayerChoicesTheErrorIsLoggedAndTheWindowStays)
{
    Dialog("ChoosePlayerWindow{name = 'chooser', w = 400, h = 400}");
    EXPECT_NE(Window<TChoosePlayer>("chooser"), nullptr);
    EXPECT_TRUE(Logged("attempt to call a nil value")) << LogText();
    EXPECT_EQ(Eval("GetCurrentSelectedUser()"), "0");
}

} // namespace
} // namespace HV50
