/*
 * Checks the inline text tags in two stages: static functions collect a tag from raw text, name it
 * and read its attributes, and a markup object then carries collected tags out on its own state.
 * The first tests are tables of input and expected output and need no object. The later ones use a
 * fixture that resets the markup to a known base style. State lasts from one Apply to the next
 * within such a test, so the order of its lines matters.
 */
#include "core/render/TTextMarkup.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Goes through unsigned char so that a byte above 127 is not sign-extended into a huge code point.
// The text must end with a zero byte.
std::u32string U(const char* ascii)
{
    std::u32string out;
    for (; *ascii != '\0'; ++ascii)
        out.push_back(static_cast<unsigned char>(*ascii));
    return out;
}

// Turns collected text back into bytes so that a failed check prints it readably. Only the low 8
// bits survive, which is enough for the ASCII used here.
std::string Narrow(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text)
        out.push_back(static_cast<char>(c));
    return out;
}

TEST(TTextMarkupTest, ReadTagCollectsLowerCaseWithoutSpacesAndKeepsValuesAsTyped)
{
    struct Case
    {
        const char* text;
        std::size_t pos;
        // Counts the characters of the source text from pos, both brackets and dropped spaces
        // included: "< B >" gives 5 although the tag collected is 3 long. 0 means no tag.
        int length;
        const char* tag;
    };
    const Case cases[] = {
        {"<BR>", 0, 4, "<br>"},
        {"ab< B >c", 2, 5, "<b>"},
        {"<Font Face=\"My Font\" COLOR=#FF00aa>", 0, 35, "<fontface=\"My font\"color=#FF00aa>"},
        {"<a id='X Y'>", 0, 12, "<aid='X y'>"}, // a space inside quotes ends the typed stretch
        {"x<b", 1, 0, ""},                      // the text ends first: no tag
        {"<b>>", 0, 3, "<b>"},
    };
    for (const Case& c : cases)
    {
        // For "x<b" the tag must end up empty, so the "<b" read before the text ran out may not be
        // left behind.
        std::u32string tag;
        EXPECT_EQ(TTextMarkup::ReadTag(U(c.text), c.pos, tag), c.length) << c.text;
        EXPECT_EQ(Narrow(tag), c.tag) << c.text;
    }
}

TEST(TTextMarkupTest, ATagStopsAtItsLengthLimit)
{
    // 202 characters, which has to stay above MaxTagLength for the limit to come into play. There
    // are no spaces to drop, so the length read and the size collected are equal.
    const std::u32string text = U("<") + std::u32string(200, U'x') + U(">");
    std::u32string tag;
    EXPECT_EQ(TTextMarkup::ReadTag(text, 0, tag), TTextMarkup::MaxTagLength);
    EXPECT_EQ(tag.size(), static_cast<std::size_t>(TTextMarkup::MaxTagLength));
}

TEST(TTextMarkupTest, NamesMatchByPrefixInTheirOrder)
{
    using T = TTextMarkup::TTag;
    // "<brk>" gives Br and "<bogus>" gives B, so br has to be tried before b; the other way round
    // every br tag would count as bold.
    const std::pair<const char*, T> cases[] = {
        {"<br>", T::Br},
        {"<brk>", T::Br},
        {"</p>", T::EndP},
        {"<a>", T::A},
        {"<anything>", T::A},
        {"</a>", T::EndA},
        {"<b>", T::B},
        {"<bogus>", T::B},
        {"</b>", T::EndB},
        {"<i>", T::I},
        {"</i>", T::EndI},
        {"<u>", T::U},
        {"</u>", T::EndU},
        {"<cursor>", T::Cursor},
        {"<center>", T::Center},
        {"</center>", T::EndCenter},
        {"<left>", T::Left},
        {"</left>", T::EndLeft},
        {"<right>", T::Right},
        {"</right>", T::EndRight},
        {"<font>", T::Font},
        {"</font>", T::EndFont},
        {"<outline>", T::Outline},
        {"</outline>", T::EndOutline},
        {"<tab>", T::Tab},
        {"<zebra>", T::Unknown},
        {"<>", T::Unknown},
        {"</zz>", T::Unknown},
    };
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(TTextMarkup::Identify(U(tag)), expected) << tag;
}

TEST(TTextMarkupTest, AttributesNeedQuotes)
{
    struct Case
    {
        const char* tag;
        const char* name;
        bool found;
        const char* value;
    };
    // Names follow a closing quote directly, as in "#ff0000"size=, because ReadTag has already
    // taken the spaces out. A value without quotes or with an unclosed quote counts as not found
    // and leaves the value empty.
    const Case cases[] = {
        {"<font size=\"20\">", "size", true, "20"}, {"<font size='20'>", "size", true, "20"},
        {"<font size=20>", "size", false, ""},      {"<font color=\"#ff0000\"size='3'>", "size", true, "3"},
        {"<font size=\"20>", "size", false, ""},    {"<font>", "face", false, ""},
    };
    for (const Case& c : cases)
    {
        std::u32string value;
        EXPECT_EQ(TTextMarkup::GetAttribute(U(c.tag), c.name, value), c.found) << c.tag;
        EXPECT_EQ(Narrow(value), c.value) << c.tag;
    }
    // Reading stops at the first character that is not a digit, text without digits gives 0, and a
    // number too long for an int ends at 1000000 instead of overflowing.
    EXPECT_EQ(TTextMarkup::ParseNumber(U("42px")), 42);
    EXPECT_EQ(TTextMarkup::ParseNumber(U("-7")), -7);
    EXPECT_EQ(TTextMarkup::ParseNumber(U("x")), 0);
    EXPECT_EQ(TTextMarkup::ParseNumber(U("99999999999999999999")), 1000000);
    // The leading # is optional, and the first character that is not a hex digit ends the number:
    // "1aG" gives 0x1A.
    EXPECT_EQ(TTextMarkup::ParseHex(U("#00FF80")), 0x00FF80u);
    EXPECT_EQ(TTextMarkup::ParseHex(U("1aG")), 0x1Au);
}

class TTextMarkupStateTest : public ::testing::Test
{
protected:
    void SetUp() override { markup.Reset(TTextStyle{"base", 16, TColor(1, 1, 1, 1)}); }
    // Collects the tag first, so the markup gets it lower-cased and without spaces, as
    // "<brpad='5'>". The result describes this one tag; lasting effects are read from markup.
    TTextMarkup::TTagResult Apply(const char* tag)
    {
        std::u32string collected;
        TTextMarkup::ReadTag(U(tag), 0, collected);
        return markup.Apply(collected);
    }
    TTextMarkup markup;
};

TEST_F(TTextMarkupStateTest, FontTagsPushAndPopStyles)
{
    Apply("<font size='20' color='00FF0080' face='Fonts/Big.mvec'>");
    EXPECT_EQ(markup.CurrentStyle().size, 20);
    EXPECT_EQ(markup.CurrentStyle().face, TString("Fonts/Big.mvec"));
    // Eight digits are red, green, blue and alpha, so the last pair 80 gives 128 / 255. Six
    // digits, as in the next tag, give alpha 1.
    EXPECT_EQ(markup.CurrentStyle().colour, TColor(0, 1, 0, 128.0f / 255.0f));
    Apply("<font color='#00FF00'>");
    EXPECT_EQ(markup.CurrentStyle().colour, TColor(0, 1, 0, 1));
    EXPECT_EQ(markup.CurrentStyle().size, 20) << "a pushed entry starts as a copy";
    Apply("</font>");
    Apply("</font>");
    Apply("</font>"); // never below the base
    EXPECT_EQ(markup.styleLevel, 0);
    EXPECT_EQ(markup.CurrentStyle().size, 16);
}

TEST_F(TTextMarkupStateTest, DeepNestingKeepsCountingButStoresNoMore)
{
    // Level 0 is the base and level i holds size i, up to level 31. Levels 32 to 40 are counted
    // but not stored, so nine closing tags only lead back to level 31, and the tenth is the first
    // to show a smaller size.
    for (int i = 1; i <= 40; ++i)
        Apply(("<font size='" + std::to_string(i) + "'>").c_str());
    EXPECT_EQ(markup.styleLevel, 40);
    EXPECT_EQ(markup.CurrentStyle().size, 31) << "levels past the stack read its last entry";
    for (int i = 0; i < 9; ++i)
        Apply("</font>");
    EXPECT_EQ(markup.CurrentStyle().size, 31);
    Apply("</font>");
    EXPECT_EQ(markup.CurrentStyle().size, 30);

    for (int i = 0; i < 40; ++i)
        Apply("<right>");
    EXPECT_EQ(markup.CurrentAlignment(), 2);
    // Five more closing tags than opening ones: the count stops at no alignment, which reads as
    // -1.
    for (int i = 0; i < 45; ++i)
        Apply("</right>");
    EXPECT_EQ(markup.CurrentAlignment(), -1);
}

TEST_F(TTextMarkupStateTest, TagEffects)
{
    EXPECT_TRUE(Apply("<br pad='5'>").endsLine);
    EXPECT_EQ(Apply("<br pad='5'>").pad, 5);
    EXPECT_TRUE(Apply("</p>").endsLine);
    // The tab position comes back times four, 75 as 300, while the pad above stays as written.
    EXPECT_EQ(Apply("<tab pos='75'>").tab, 300);
    const TTextMarkup::TTagResult centre = Apply("<center>");
    EXPECT_TRUE(centre.endsLine && centre.alignment);
    EXPECT_EQ(markup.CurrentAlignment(), 1);
    EXPECT_FALSE(Apply("<b>").endsLine);
    EXPECT_FALSE(Apply("<zz top='1'>").endsLine);

    Apply("<b>");
    Apply("<i>");
    Apply("<u>");
    EXPECT_TRUE(markup.bold && markup.italic && markup.underline);
    Apply("</b>");
    Apply("</i>");
    Apply("</u>");
    EXPECT_FALSE(markup.bold || markup.italic || markup.underline);

    Apply("<a id='Buy' color='#0000ff'>");
    EXPECT_EQ(markup.linkId, TString("Buy"));
    EXPECT_EQ(markup.linkColour, TColor(0, 0, 1, 1));
    Apply("<a>");
    EXPECT_EQ(markup.linkId, TString("Buy")) << "an a tag without id keeps the link";
    EXPECT_EQ(markup.linkColour, TColor(1, 1, 1, 1)) << "without color: the style colour";
    Apply("</a>");
    EXPECT_TRUE(markup.linkId.IsEmpty());

    // Without a size the outline is 2 wide.
    Apply("<outline color='ff0000' track='wide'>");
    EXPECT_EQ(markup.outlineSize, 2.0f);
    EXPECT_EQ(markup.track, 1);
    EXPECT_EQ(markup.outlineColour, TColor(1, 0, 0, 1));
    Apply("<outline size='3' track='other'>");
    EXPECT_EQ(markup.track, 1) << "an unknown track value keeps the tracking";
    EXPECT_EQ(markup.outlineSize, 3.0f);
    // Leaving track out sets the tracking back to 0, unlike the unknown value above, which keeps
    // it.
    Apply("<outline>");
    EXPECT_EQ(markup.track, 0);
    Apply("</outline>");
    EXPECT_EQ(markup.outlineSize, 0.0f);
    EXPECT_EQ(markup.outlineColour, TColor());
}

} // namespace
} // namespace HV50
