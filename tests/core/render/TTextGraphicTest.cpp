#include "core/render/TTextGraphic.h"

#include "core/render/TFontCache.h"
#include "tests/core/render/TextFont.h"

#include <cmath>

namespace HV50
{
namespace
{

class TTextGraphicTest : public ::testing::Test
{
protected:
    std::unique_ptr<TTextGraphic> Make(const char* text, int boxWidth = 300, std::uint32_t flags = 0,
                                       int boxHeight = 100)
    {
        return TTextGraphic::Create(text, boxWidth, boxHeight, flags, font.name.c_str(), 16,
                                    TColor(1, 1, 1, 1));
    }

    // What each line shows: its runs' characters with escapes resolved, the soft hyphen as "-".
    static std::vector<std::string> Shown(const TTextGraphic& graphic)
    {
        std::vector<std::string> lines;
        const TString& text = graphic.GetText();
        for (const auto& line : graphic.GetLines())
        {
            // run.last is inclusive and lies below run.first in an empty run, so such a run adds
            // nothing.
            std::string shown;
            for (const TTextRun& run : line->runs)
                for (int i = run.first; i <= run.last; ++i)
                {
                    char32_t c = text.CharAt(i);
                    // A backslash gives way to the character after it, unless it ends the run,
                    // where it is plain text.
                    if (c == '\\' && i < run.last)
                        c = text.CharAt(++i);
                    // The layout leaves a soft hyphen out of the runs unless the line breaks at
                    // it, so a "-" from here means a visible hyphen. The cast suits ASCII text
                    // only.
                    shown += c == 0xAD ? '-' : static_cast<char>(c);
                }
            lines.push_back(shown);
        }
        return lines;
    }

    TextFont font;
};

TEST_F(TTextGraphicTest, LinesBreakAtTheBoxWidth)
{
    // n characters need 8n + 2 pixels: 8 each, one for the first-glyph shift, one to spare.
    struct Case
    {
        const char* text;
        int boxWidth;
        std::uint32_t flags;
        std::vector<std::string> lines;
    };
    // A soft hyphen costs 8 pixels when shown. For "abcdef" with one after c, 58 pixels hold the
    // six letters (50) but 42 do not, so the line breaks as "abc-" (34). In the last such case "ab
    // cd-" needs 50 of 58 and is preferred to breaking at the space. The literals are split after
    // \xAD because d, e and f would be read as further hex digits.
    const Case cases[] = {
        {"abcd efgh", 74, 0, {"abcd efgh"}},
        {"abcd efgh", 73, 0, {"abcd", "efgh"}},    // at the space, which is dropped
        {"ab cd ef", 42, 0, {"ab cd", "ef"}},      // the space itself overflows
        {"abcdefgh", 26, 0, {"abc", "def", "gh"}}, // a word longer than the line
        {"abc", 1, 0, {"a", "b", "c"}},            // one character always stays
        {"abcdefgh", 10, TTextGraphic::FlagNoWrap, {"abcdefgh"}},
        {"ab<br>cd", 300, 0, {"ab", "cd"}},
        {"ab</p>cd", 300, 0, {"ab", "cd"}},
        {"ab\ncd\n\nef", 300, 0, {"ab", "cd", "", "ef"}},
        {"a\\<b\\", 300, 0, {"a<b\\"}}, // escapes; a trailing backslash is text
        {"a<b", 300, 0, {"a<b"}},       // an unclosed tag is text
        {"<zebra>ab<bogus>c", 300, 0, {"abc"}},
        {"abc\xC2\xAD"
         "def",
         58,
         0,
         {"abcdef"}}, // the soft hyphen stays hidden
        {"abc\xC2\xAD"
         "def",
         42,
         0,
         {"abc-", "def"}},
        {"ab cd\xC2\xAD"
         "efgh",
         58,
         0,
         {"ab cd-", "efgh"}},
        {"", 300, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(*Make(c.text, c.boxWidth, c.flags)), c.lines) << c.text << " in " << c.boxWidth;
}

TEST_F(TTextGraphicTest, HostileMarkupStaysInsideTheText)
{
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<font size='" + std::to_string(i) + "'><center>";
    const std::string cases[] = {
        "<",
        "\\",
        "<<<<>",
        "a<font size='99999999'>b",
        "<tab pos='-5'>a<tab pos='999999999'>b",
        "\xff\xfe<b\xc3>\xe4\xb8",
        "<" + std::string(300, 'q') + ">x",
        "\xc2\xad\xc2\xad a",
        deep + "ab cd",
        "<outline size='-4' track='wide'>a b",
        "<a id='unclosed>x y z",
        "\n\n\n",
        "a\\",
    };
    for (const std::string& text : cases)
        for (const int width : {0, 9, 300})
        {
            // Width 0 holds no character and 9 is one short of the 10 that a single one needs, so
            // both rely on a line keeping at least one.
            const auto graphic = Make(text.c_str(), width);
            const int length = graphic->GetText().Length();
            for (const auto& line : graphic->GetLines())
                for (const TTextRun& run : line->runs)
                {
                    // The two bounds are not compared with each other, because last is below first
                    // in an empty run.
                    EXPECT_GE(run.first, 0) << text;
                    EXPECT_LT(run.last, length) << text;
                    EXPECT_GE(run.size, 0) << text;
                }
        }
}

TEST_F(TTextGraphicTest, LineHeightsComeFromTheirRuns)
{
    struct Case
    {
        const char* text;
        std::vector<int> heights;
    };
    // An alignment tag starts a new line even at the very start, leaving one of height 0 before
    // it, while a trailing br adds none. The tallest run sets the height; pad adds to its own line
    // (16 + 5 = 21), and an outline with a wide track adds its size twice (16 + 2 × 3 = 22).
    const Case cases[] = {
        {"ab", {16}},
        {"<cursor>", {16}},
        {"<center>ab", {0, 16}},
        {"ab<br pad='5'>cd", {21, 16}},
        {"a<font size='32'>b</font><br>c", {32, 16}},
        {"<font size='8'>a<br>", {8}},
        {"<outline size='3' track='wide'>ab", {22}},
        {"<outline size='3'>ab", {16}},
    };
    for (const Case& c : cases)
    {
        const auto graphic = Make(c.text);
        std::vector<int> heights;
        int total = 0;
        for (const auto& line : graphic->GetLines())
        {
            heights.push_back(line->height);
            total += line->height;
        }
        EXPECT_EQ(heights, c.heights) << c.text;
        EXPECT_EQ(graphic->GetTextHeight(), total) << c.text;
    }
}

TEST_F(TTextGraphicTest, LinesAreAlignedByFlagsAndTags)
{
    // "abcd" is 32 pixels wide; every line's offset carries the first-glyph shift (4 quarter
    // pixels less the left bearing of 3.2) / 4, plus a half.
    struct Case
    {
        const char* text;
        std::uint32_t flags;
        std::vector<std::pair<int, float>> anchors; // x and offset per line
    };
    // A line sits at an anchor plus an offset. Centred, that is 300 / 2 = 150 and 0.7 - 32 / 2 =
    // -15.3; on the right, 300 - 1 = 299 and 0.7 - 32 = -31.3. A tag overrides the flag from its
    // line on, until it is closed.
    const Case cases[] = {
        {"abcd", 0, {{0, 0.7f}}},
        {"abcd", TTextGraphic::FlagCentre, {{150, -15.3f}}},
        {"abcd", TTextGraphic::FlagRight, {{299, -31.3f}}},
        {"abcd<center>abcd<br>abcd</center>abcd", 0, {{0, 0.7f}, {150, -15.3f}, {150, -15.3f}, {0, 0.7f}}},
        {"abcd<left>abcd", TTextGraphic::FlagRight, {{299, -31.3f}, {0, 0.7f}}},
    };
    for (const Case& c : cases)
    {
        const auto graphic = Make(c.text, 300, c.flags);
        std::vector<std::pair<int, float>> anchors;
        for (const auto& line : graphic->GetLines())
            anchors.emplace_back(line->x, line->offset);
        EXPECT_EQ(anchors, c.anchors) << c.text;
    }

    // Two lines make 32 pixels in a box of 100: the middle anchor has half of them above it, the
    // bottom anchor all.
    const auto middle = Make("ab<br>cd", 300, TTextGraphic::FlagMiddle);
    EXPECT_EQ(middle->GetYAnchor(), 50);
    EXPECT_EQ(middle->GetYOffset(), -16.0f);
    const auto bottom = Make("ab<br>cd", 300, TTextGraphic::FlagBottom);
    EXPECT_EQ(bottom->GetYAnchor(), 100);
    EXPECT_EQ(bottom->GetYOffset(), -32.0f);
}

TEST_F(TTextGraphicTest, RunsCarryTheirStyle)
{
    const auto graphic = Make("a<b>b</b><i><u>c</u></i><a id='L' color='#00ff00'>d</a><tab pos='50'>e");
    ASSERT_EQ(graphic->GetLineCount(), 1);
    // The tags cut the text into a, b, empty, empty, c, empty, empty, d, empty, e, which gives the
    // indices used below.
    const std::vector<TTextRun>& runs = graphic->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 10u); // every tag ends a run, so some are empty
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_TRUE(runs[4].italic && runs[4].underline);
    EXPECT_EQ(runs[7].linkId, TString("L"));
    EXPECT_EQ(runs[7].linkColour, TColor(0, 1, 0, 1));
    // Tabs are kept in quarter pixels, 50 × 4 = 200, on the run that the tab tag ends.
    EXPECT_EQ(runs[8].tab, 200);
    EXPECT_EQ(runs[9].x0, 50) << "the run after a tab starts at the tab";
    EXPECT_EQ(runs[0].x0, 0);
    EXPECT_EQ(runs[0].x1, 8);
    EXPECT_EQ(runs[0].baseline, 48);
    EXPECT_EQ(runs[2].size, 0) << "a run between two tags is empty";
}

TEST_F(TTextGraphicTest, MissingCharactersComeFromTheFallbackFont)
{
    // The change of font cuts the text into three runs, while the character found in no font stays
    // in the run of b and c. The literals are split because b and c would extend the hex escapes.
    const auto graphic = Make("a\xC3\xA9"
                              "b\xE4\xB8\xAD"
                              "c"); // é is in the fallback font only, 中 in none
    ASSERT_EQ(graphic->GetLineCount(), 1);
    const std::vector<TTextRun>& runs = graphic->GetLines()[0]->runs;
    ASSERT_EQ(runs.size(), 3u);
    const auto primary = TFontCache::GetInstance().GetFont(font.name.c_str());
    EXPECT_EQ(runs[0].font, primary);
    EXPECT_EQ(runs[1].font, TFontCache::GetInstance().GetFont(TFontCache::FallbackFontName));
    EXPECT_EQ(runs[1].primaryFont, primary);
    // Run bounds count characters, not bytes: é takes two bytes but is the single index 1.
    EXPECT_EQ(runs[1].first, 1);
    EXPECT_EQ(runs[1].last, 1);
    EXPECT_EQ(runs[2].font, primary);
    EXPECT_EQ(runs[2].x1 - runs[2].x0, 16) << "the missing character takes no space";

    EXPECT_TRUE(graphic->HasGlyph('a', false));
    EXPECT_FALSE(graphic->HasGlyph(0xE9, false));
    EXPECT_TRUE(graphic->HasGlyph(0xE9, true));
    EXPECT_FALSE(graphic->HasGlyph(0x4E2D, true));
}

TEST_F(TTextGraphicTest, LinksAreFoundUnderPoints)
{
    // Line 0: "ab" (x 0-16), link L over "cd" (16-32), all shifted by 0.7; line 1 below a
    // 4-pixel spacing, which also lies above line 0.
    const auto graphic = Make("ab<a id='L'>cd</a>ef<br><a id='M'>ab");
    graphic->SetLineSpacing(4);
    const std::pair<TPoint, const char*> cases[] = {
        {{16, 5}, ""},   {{17, 5}, "L"}, {{32, 5}, "L"}, {{33, 5}, ""},
        {{19, -1}, "L"}, {{19, -5}, ""}, {{5, 17}, "M"}, // in the spacing band above line 1
        {{5, 40}, ""},
    };
    for (const auto& [point, id] : cases)
        EXPECT_EQ(graphic->GetLinkAt(point), TString(id)) << point.x << ", " << point.y;

    const TPoint onLink(20, 5), offLink(5, 5);
    // The result tells whether the hovered link changed: a second call on L gives false, while
    // leaving L, or passing null when on it, gives true.
    EXPECT_TRUE(graphic->UpdateHoverLink(&onLink));
    EXPECT_EQ(graphic->GetHoveredLink(), TString("L"));
    EXPECT_FALSE(graphic->UpdateHoverLink(&onLink));
    EXPECT_TRUE(graphic->UpdateHoverLink(&offLink));
    EXPECT_TRUE(graphic->UpdateHoverLink(&onLink));
    EXPECT_TRUE(graphic->UpdateHoverLink(nullptr));
    EXPECT_TRUE(graphic->GetHoveredLink().IsEmpty());

    graphic->SetFirstVisibleLine(1.0f);
    EXPECT_EQ(graphic->GetLinkAt(TPoint(5, 5)), TString("M")) << "scrolled: line 1 is on top";
}

TEST_F(TTextGraphicTest, MeasurementQueries)
{
    EXPECT_EQ(Make("")->GetExtents(1.0f), TRect(0, 0, 0, 0));
    // Scale applies to the offset and the text but not to the anchor: 150 - 15.3 × 2 = 119.4, and
    // 64 pixels further on 183.4, given as whole pixels.
    EXPECT_EQ(Make("abcd", 300, TTextGraphic::FlagCentre)->GetExtents(2.0f), TRect(119, 0, 183, 32));

    const auto graphic = Make("a<br>b<br>c<br>d<br>e", 300, 0, 40);
    graphic->SetLineSpacing(4);
    EXPECT_EQ(graphic->GetBottomStartLine(1.0f), 3);
    EXPECT_EQ(graphic->GetBottomStartLine(0.5f), 1);
    EXPECT_EQ(graphic->GetBottomStartLine(0.1f), 0);
    EXPECT_EQ(Make("")->GetBottomStartLine(1.0f), 0);
}

TEST_F(TTextGraphicTest, SettersLayOutAgainOnlyOnChange)
{
    const auto graphic = Make("ab");
    graphic->SetText("ab<br>cd");
    EXPECT_EQ(graphic->GetLineCount(), 2);
    graphic->SetColor(TColor(1, 0, 0, 1));
    EXPECT_EQ(graphic->GetLines()[0]->runs[0].colour, TColor(1, 0, 0, 1));
    graphic->SetFont("");
    EXPECT_EQ(graphic->GetLines()[0]->runs[0].font, TFontCache::GetInstance().GetFont("__DEFAULT"));

    // The exact values matter: the sine of 2π computed in floating point is not quite 0, so a full
    // turn has to count as no turn.
    graphic->SetRotation(360.0f, 0, 0);
    EXPECT_EQ(graphic->GetCosine(), 1.0f);
    EXPECT_EQ(graphic->GetSine(), 0.0f);
    graphic->SetRotation(90.0f, 10, 10);
    EXPECT_NEAR(graphic->GetCosine(), 0.0f, 1e-6f);
    EXPECT_EQ(graphic->GetSine(), 1.0f);
}

TEST_F(TTextGraphicTest, TheFontCacheSharesTablesByName)
{
    TFontCache& cache = TFontCache::GetInstance();
    const auto builtIn = cache.GetFont("__DEFAULT");
    EXPECT_EQ(cache.GetFont("__DEFAULT"), builtIn);
    EXPECT_GT(builtIn->GetCount(), 400);
    EXPECT_EQ(builtIn->FindGlyph(0xE9) >= 0, true);

    const auto missingA = cache.GetFont("fonts/missing-a.mvec");
    const auto missingB = cache.GetFont("fonts/missing-b.mvec");
    EXPECT_NE(missingA, missingB) << "each missing name gets its own copy of the fallback";
    EXPECT_EQ(missingA->GetCount(), builtIn->GetCount());

    const auto file = cache.GetFont(font.name.c_str());
    EXPECT_EQ(file->GetCount(), 31);
    EXPECT_EQ(cache.GetFont(TString(font.name.c_str())), file);

    // A file that exists but is not a glyph table gives an empty table, unlike a missing file,
    // which gets the fallback's glyphs.
    const std::string bad = font.folder.Write("bad.mvec", "not a glyph table");
    EXPECT_EQ(cache.GetFont(bad.c_str())->GetCount(), 0);
    const auto graphic = TTextGraphic::Create("ab", 300, 100, 0, bad.c_str(), 16, TColor(1, 1, 1, 1));
    EXPECT_EQ(graphic->GetLines()[0]->runs.back().font, cache.GetFont(TFontCache::FallbackFontName))
        << "a table without glyphs leaves every character to the fallback";

    // Clearing drops the cache's hold on the tables but not that of the runs, so the graphic made
    // above still has its glyphs while the next GetFont builds a new table.
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_NE(cache.GetFont("__DEFAULT"), builtIn);
    EXPECT_GT(graphic->GetLines()[0]->runs.back().font->GetCount(), 0) << "laid-out text keeps its tables";
}

// The built-in table has a record for every character of its list, those the font it comes from
// draws nothing for among them, so that text entry takes them.
TEST_F(TTextGraphicTest, TheBuiltInTableHasEveryListedCharacter)
{
    const auto builtIn = TFontCache::GetInstance().GetFont("__DEFAULT");
    constexpr std::uint32_t listed[][2] = {{32, 126},     {161, 255},   {710, 710},   {732, 732},
                                           {8206, 8231}, {8234, 8303}, {8352, 8399}, {8448, 8579}};
    // The ranges include both ends: 95 + 95 + 1 + 1 + 26 + 70 + 48 + 132 = 468.
    int count = 0;
    for (const auto& [first, last] : listed)
    {
        for (std::uint32_t c = first; c <= last; ++c, ++count)
            EXPECT_GE(builtIn->FindGlyph(c), 0) << c;
    }
    EXPECT_EQ(count, 468);
    // With each listed character found above, equal counts mean the table has no record beyond the
    // list.
    EXPECT_EQ(builtIn->GetCount(), count);

    const auto graphic = TTextGraphic::Create("", 300, 100, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
    for (const std::uint32_t drawsNothing : {0x2066u, 0x20B6u, 0x210Au})
    {
        EXPECT_TRUE(graphic->HasGlyph(drawsNothing, false)) << drawsNothing;
        EXPECT_EQ(*builtIn->GetOutline(builtIn->FindGlyph(drawsNothing)), 8) << "an empty outline";
    }
    EXPECT_EQ(builtIn->GetAdvance(builtIn->FindGlyph(0x2066)), 0.0f) << "an invisible format character";
    // A character that draws nothing can still take up room in the line.
    EXPECT_GT(builtIn->GetAdvance(builtIn->FindGlyph(0x20B6)), 0.0f);
}

} // namespace
} // namespace HV50
