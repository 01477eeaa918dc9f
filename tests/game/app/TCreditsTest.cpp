/*
 * Checks the credits in two stages: laying out the source text as three parallel columns, and
 * scrolling the window that shows them. The layout tests call the functions directly, while the
 * window tests open a dialog on a credits file and ask for the scroll position at given times. A
 * companion text called kvversion shows the engine version, whether or not the file could be read.
 */
#include "core/render/TTextGraphic.h"
#include "core/ui/TText.h"
#include "game/app/CreditsColumns.h"
#include "game/app/TCredits.h"
#include "tests/game/app/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Has to match the colour inside kHeader, because the layout writes this text into the font tag.
const TString kOrange = "ff7f00ff";
const std::string kHeader = "<font color='ff7f00ff'>";

// Each column starts with a line break and gets one more for each source line, even where it has
// nothing to show. That keeps the three columns equally long, so a pair and a wide line never
// share a row.
TEST(CreditsColumns, LinesBecomePairsOrWideLinesWithTheirHeadersMarked)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string left;
        std::string right;
        std::string wide;
    };
    const std::string longLine(2000, 'x');
    const Case cases[] = {
        {"a pair, trimmed", "  [Music] \t|\t Credit  \n", "\n" + kHeader + "Music</font>\n", "\nCredit\n", "\n\n"},
        {"a wide line", "Everyone\n", "\n\n", "\n\n", "\nEveryone\n"},
        {"the first bar splits", "a|b|c\n", "\na\n", "\nb|c\n", "\n\n"},
        {"blank lines stay lines", "\n \n", "\n\n\n", "\n\n\n", "\n\n\n"},
        {"CRLF line ends", "[Team]\r\nA | B\r\n", "\n\nA\n", "\n\nB\n", "\n" + kHeader + "Team</font>\n\n"},
        {"no final line end", "last", "\n\n", "\n\n", "\nlast\n"},
        {"a long line stays one", longLine + "\n", "\n\n", "\n\n", "\n" + longLine + "\n"},
        {"nothing", "", "\n", "\n", "\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TCreditsColumns columns = LayOutCredits(c.text, kOrange);
        EXPECT_EQ(std::string(columns.left.c_str()), c.left);
        EXPECT_EQ(std::string(columns.right.c_str()), c.right);
        EXPECT_EQ(std::string(columns.wide.c_str()), c.wide);
    }
}

TEST(CreditsColumns, TheHeaderColourIsWrittenAsEightHexDigits)
{
    // Half of 255 is 127.5 and comes out as 7f, which is 127: the fraction is dropped, not rounded
    // up. The order is red, green, blue, alpha.
    EXPECT_EQ(HeaderColourText(TColor{1.0f, 0.5f, 0.0f, 1.0f}), kOrange);
    EXPECT_EQ(HeaderColourText(TColor{0.0f, 0.0f, 0.0f, 0.0f}), "00000000");
}

// The credits window on a file of the asset folder, with the kit's platform clock.
class CreditsTest : public DialogTest
{
protected:
    TCredits* Open(const std::string& keys)
    {
        // The version text starts empty, so what it shows later was put there by the credits
        // window.
        Dialog("Text{name = 'kvversion', w = 300, h = 24, label = ''}, "
               "CreditsWindow{name = 'credits', w = 600, h = 200, columnwidth = 280, columngap = 20, " +
               keys + "}");
        return Window<TCredits>("credits");
    }
};

TEST_F(CreditsTest, TheTextScrollsAfterTheIntroPauseAndStartsAgainEachPeriod)
{
    Assets({{"credits.txt", "[Thanks]\nA | B\nC | D\n"}});
    TCredits* credits = Open("file = 'credits.txt', time = 10000, intropause = 3000, fontsize = 20");
    ASSERT_NE(credits, nullptr);
    // With a range of 0 each position below would be 0 and the test would prove nothing.
    ASSERT_GT(credits->GetScrollRange(), 0);
    EXPECT_EQ(credits->GetLeftColumn()->GetLineCount(), credits->GetWideColumn()->GetLineCount());

    // The pause includes its last millisecond: at exactly 3000 the text still stands at the start.
    for (const std::uint32_t still : {0u, 1000u, 3000u})
        EXPECT_EQ(credits->ScrollPosition(still), 0.0f) << still;
    // 5000 ms after the pause is half of the 10000 ms period, hence half the range.
    EXPECT_FLOAT_EQ(credits->ScrollPosition(3000 + 5000), credits->GetScrollRange() / 2.0f);
    EXPECT_EQ(credits->ScrollPosition(3000 + 10000), 0.0f) << "one period on: the start again";
}

TEST_F(CreditsTest, TheVersionLineNamesTheEngine)
{
    Assets({{"credits.txt", "x\n"}});
    Open("file = 'credits.txt', time = 1000");
    const TString version = TCredits::EngineVersionText();
    // An empty version would let the comparison below pass on the bare prefix.
    ASSERT_FALSE(version.IsEmpty());
    EXPECT_EQ(Window<TText>("kvversion")->GetText(), TString("Korvane SDK: ") + version);
}

TEST_F(CreditsTest, ZeroTimeOrSizeAndAMissingFileAreLoggedAndShowNothingMoving)
{
    // Three faults in one window: each must be logged by itself, and none may keep the window from
    // opening.
    TCredits* credits = Open("file = 'missing.txt', time = 0, fontsize = 0");
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(Logged("TCredits: cannot open the credits file \"missing.txt\"")) << LogText();
    EXPECT_TRUE(Logged("fontsize of 0")) << LogText();
    EXPECT_TRUE(Logged("time of 0")) << LogText();
    // A period of 0 gives nothing to scroll by, so the position stays at the start whatever the
    // time.
    EXPECT_EQ(credits->ScrollPosition(5000), 0.0f);
    EXPECT_FALSE(Window<TText>("kvversion")->GetText().IsEmpty()) << "the version line still shows";
}

} // namespace
} // namespace HV50
