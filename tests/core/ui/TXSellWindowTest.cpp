// The cross-sell page: texts and links from its XML file, hidden games, the site link, the
// arrangement of its buttons and the two script globals.

#include "core/ui/TXSellWindow.h"

#include "core/ui/TText.h"
#include "tests/core/ui/WidgetTestSupport.h"

namespace HV50
{
namespace
{

// A page with eight description texts and buttons, the centre texts and the site button.
std::string Layout(const std::string& extra = "")
{
    // The extra text goes in right after the height, so a caller passes it with a leading comma,
    // as in ", autoexpand = true". An empty string leaves the page with its default settings.
    std::string layout = "XSellWindow{name = 'xs', x = 100, y = 100, w = 600, h = 500" + extra;
    for (int i = 1; i <= 8; ++i)
    {
        const std::string n = std::to_string(i);
        // Row i starts at y = i * 40, so row 1 is at 40 and row 8 at 320, with the text and its
        // button on the same line. The label 'd' marks a text that has not been filled, which the
        // test for missing files relies on.
        layout += ", Text{name = 'descrip" + n + "', y = " + std::to_string(i * 40) +
                  ", w = 400, h = 30, label = 'd'}, Window{name = 'xsellbutton" + n +
                  "', x = 500, y = " + std::to_string(i * 40) + ", w = 20, h = 10}";
    }
    return layout +
           ", Text{name = 'centertext1', w = 100, h = 20}, Text{name = 'centertext2', w = 100, h = 20}, "
           "Window{name = 'gamesite', x = 40, y = 420, w = 40, h = 20}}";
}

// The values are placed between single quotes without escaping. A colour may therefore contain a
// double quote, but a single quote in an argument would end the attribute early.
std::string Game(int n, const std::string& colour, const std::string& linkText)
{
    return "<gameinfo description='Game " + std::to_string(n) + "' linktext='" + linkText + "' color='" +
           colour + "' link='https://example.com/game" + std::to_string(n) + "'/>";
}

class TXSellWindowTest : public WidgetTest
{
protected:
    // Both helpers use the result of Get directly, so the name must exist in the top dialog and,
    // for TextOf, belong to a TText.
    TString TextOf(const char* name) { return Get<TText>(name)->GetText(); }
    bool Shown(const char* name) { return Get<TWindow>(name)->HasFlags(TWindow::FlagVisible); }
};

TEST_F(TXSellWindowTest, ThreeGamesFillTheirTextsAndHideTheRest)
{
    // The three games differ on purpose: a complete one, one whose colour has five digits, and one
    // with an empty link text.
    Assets({{"xsell/xsell.xml", "<xsell>" + Game(1, "ff0000", "Play") + Game(2, "12345", "Try") +
                                    Game(3, "ff0000", "") +
                                    "<sitelink link='https://example.com/'/>"
                                    "<centertext text1='More' text2='games'/></xsell>"}});
    OpenDialog(Layout());
    ASSERT_TRUE(Run("SetupXSell()"));
    // The anchor's id is the name of the button in the same row. Game 2 gets the fallback colour
    // 003cff, and game 3, having no link text, keeps its bare description with no anchor or
    // trailing space.
    EXPECT_EQ(TextOf("descrip1"),
              "Game 1 <u><font color=\"ff0000\"><a id='xsellbutton1'>Play</a></font></u>");
    EXPECT_EQ(TextOf("descrip2"), "Game 2 <u><font color=\"003cff\"><a id='xsellbutton2'>Try</a></font></u>");
    EXPECT_EQ(TextOf("descrip3"), "Game 3");
    EXPECT_EQ(TextOf("centertext1"), "More");
    EXPECT_EQ(TextOf("centertext2"), "games");
    // Button 3 stays visible although its game has no link text, and the site button is shown
    // because the XML has a sitelink.
    for (const char* name : {"descrip3", "xsellbutton3", "gamesite"})
        EXPECT_TRUE(Shown(name)) << name;
    for (int i = 4; i <= 8; ++i)
    {
        EXPECT_FALSE(Shown(("descrip" + std::to_string(i)).c_str())) << i;
        EXPECT_FALSE(Shown(("xsellbutton" + std::to_string(i)).c_str())) << i;
    }
    // Each launch gets a key press of its own. Number 0 opens the site link, while 9 lies past the
    // eight rows: the call succeeds but adds nothing to the journal.
    for (const char* launch : {"LaunchGameLink(2)", "LaunchGameLink(0)", "LaunchGameLink(9)"})
        ASSERT_TRUE(RunOnKey(launch));
    EXPECT_EQ(m_journal, "open(https://example.com/game2) open(https://example.com/) ");
    // Without a key of the player's, or twice for one key, no link opens.
    ASSERT_TRUE(Run("LaunchGameLink(1)"));
    ASSERT_TRUE(RunOnKey("LaunchGameLink(3) LaunchGameLink(1)"));
    EXPECT_EQ(m_journal, "open(https://example.com/game2) open(https://example.com/) open(https://example.com/game3) ");
}

TEST_F(TXSellWindowTest, ColoursThatAreNotSixHexDigitsAreReplaced)
{
    // The first colour has the right length but ends in g, the second would break out of the
    // quoted attribute, and the third is valid and must keep its capital letters.
    Assets({{"xsell/xsell.xml", "<xsell>" + Game(1, "abcdeg", "a") + Game(2, "\"><b", "b") +
                                    Game(3, "A0B1C2", "c") + "</xsell>"}});
    OpenDialog(Layout());
    ASSERT_TRUE(Run("SetupXSell()"));
    EXPECT_NE(TextOf("descrip1").Find("\"003cff\""), -1);
    EXPECT_NE(TextOf("descrip2").Find("\"003cff\""), -1);
    EXPECT_NE(TextOf("descrip3").Find("\"A0B1C2\""), -1);
}

TEST_F(TXSellWindowTest, WithoutASiteLinkTheEighthGameIsTheSiteAndButtonsMoveOnce)
{
    std::string games;
    for (int i = 1; i <= 8; ++i)
        games += Game(i, "ff0000", "x");
    Assets({{"xsell/xsell.xml", "<xsell>" + games + "</xsell>"}});
    OpenDialog(Layout());
    // The pointer is fetched once and kept, so the checks after both setups look at the same
    // button.
    TWindow* button = Get<TWindow>("xsellbutton1");
    ASSERT_TRUE(Run("SetupXSell()"));
    EXPECT_FALSE(Shown("gamesite"));
    EXPECT_TRUE(Shown("xsellbutton8"));
    // With no sitelink in the XML, 0 falls back to the eighth game and opens the same address as
    // 8.
    for (const char* launch : {"LaunchGameLink(0)", "LaunchGameLink(8)"})
        ASSERT_TRUE(RunOnKey(launch));
    EXPECT_EQ(m_journal, "open(https://example.com/game8) open(https://example.com/game8) ");
    // Without autoexpand the button is placed by its screen coordinates: the window sits at 100.
    EXPECT_EQ(button->GetRect().left, 600 - 10);
    EXPECT_EQ(button->GetRect().top, 140 - 5);
    ASSERT_TRUE(Run("SetupXSell()"));
    // The same sum applied again to 590 would give 680, so an unchanged left edge shows that the
    // second setup did not move the button.
    EXPECT_EQ(button->GetRect().left, 590);
}

TEST_F(TXSellWindowTest, AutoexpandPlacesByParentCoordinates)
{
    Assets({{"xsell/xsell.xml", "<xsell>" + Game(1, "ff0000", "x") + "</xsell>"}});
    OpenDialog(Layout(", autoexpand = true"));
    ASSERT_TRUE(Run("SetupXSell()"));
    // The window's own offset of 100 is left out here: 500 - 10 = 490 and 40 - 5 = 35.
    EXPECT_EQ(Get<TWindow>("xsellbutton1")->GetRect().left, 490);
    EXPECT_EQ(Get<TWindow>("xsellbutton1")->GetRect().top, 35);
}

TEST_F(TXSellWindowTest, AMissingOrDamagedFileHidesEveryGameWithOneLogLine)
{
    for (const char* config : {"missing.xml", "xsell/broken.xml"})
    {
        Assets({{"xsell/broken.xml", "<xsell><gameinfo"}});
        // The second pass opens another dialog above the first. Lookups go through the top modal
        // window, so they find the new page's widgets.
        OpenDialog(Layout(std::string(", config = '") + config + "'"));
        ClearLog();
        ASSERT_TRUE(Run("SetupXSell()"));
        for (int i = 1; i <= 8; ++i)
            EXPECT_FALSE(Shown(("descrip" + std::to_string(i)).c_str())) << config << i;
        // The text keeps its label from the layout: a row without a game is hidden, not rewritten.
        EXPECT_EQ(TextOf("descrip1"), "d");
        EXPECT_TRUE(Logged("TXSellWindow: no cross-sell games in")) << config;
    }
}

TEST_F(TXSellWindowTest, TheGlobalsFollowTheNewestWindowAndDoNothingOnceItIsGone)
{
    Assets({{"xsell/xsell.xml", "<xsell>" + Game(1, "ff0000", "x") + "</xsell>"}});
    OpenDialog(Layout());
    auto* window = Get<TXSellWindow>("xs");
    ASSERT_TRUE(Run("SetupXSell()"));
    // A second reference keeps the function callable after its global has been cleared.
    ASSERT_TRUE(Run("Launch = LaunchGameLink"));
    // The window is detached before it is deleted, so the parent keeps no pointer to it.
    window->GetParent()->RemoveChild(window);
    delete window;
    EXPECT_EQ(Peek("type(SetupXSell)"), "nil");
    EXPECT_TRUE(Run("Launch(1)"));
    EXPECT_EQ(m_journal, "");
}

TEST_F(TXSellWindowTest, OnlyWebAddressesOpen)
{
    Assets({{"xsell/xsell.xml", "<xsell><gameinfo link='file:///etc/passwd'/></xsell>"}});
    OpenDialog(Layout());
    ASSERT_TRUE(Run("SetupXSell() LaunchGameLink(1)"));
    EXPECT_EQ(m_journal, "");
}

} // namespace
} // namespace HV50
