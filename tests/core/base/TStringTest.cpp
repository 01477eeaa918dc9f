/*
 * Checks a UTF-8 string whose positions count characters while its storage counts bytes. Copies
 * share one record until one of them is written to, and a remembered position speeds up repeated
 * indexing. Many cases therefore compare the text, the character count and the byte count after an
 * edit, since these can drift apart. Others compare c_str() pointers to see whether two strings
 * still share, also across threads, where even a read may need a private copy.
 */
#include "core/base/TString.h"

#include "core/base/TUtf8.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

// Copies up to the first NUL, so the result stays valid when the string is changed or destroyed
// afterwards.
std::string Text(const TString& s)
{
    return s.c_str();
}

// Reference decoding of every character, walked from the front with no cache.
std::vector<char32_t> Decoded(const char* text)
{
    std::vector<char32_t> chars;
    // A step of 0 marks the terminating NUL. Malformed bytes still give a positive step and so get
    // an entry, which keeps the size comparable with Length().
    for (int step = Utf8StepBytes(text); step > 0; step = Utf8StepBytes(text))
    {
        chars.push_back(Utf8Decode(text));
        text += step;
    }
    return chars;
}

TEST(TStringTest, NullStringIsTheEmptyString)
{
    const TString null;
    EXPECT_STREQ(null.c_str(), "");
    EXPECT_EQ(null.Length(), 0);
    EXPECT_EQ(null.ByteLength(), 0);
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_FALSE(null.NotEmpty());
    EXPECT_TRUE(null.IsAscii());
    EXPECT_EQ(null.CharAt(0), 0u);
    EXPECT_EQ(null.Find("a"), -1);
    EXPECT_EQ(null.FindChar('a'), -1);
    EXPECT_EQ(null.FindOneOf("abc"), -1);
    EXPECT_TRUE(null.Substr(0).IsEmpty());
    EXPECT_EQ(null.ToInt(), 0);
    EXPECT_EQ(null.SearchStart(TString::DefaultPos, TStringFlags::Backward), -1);

    TString edited;
    edited.Erase(0, 1);
    edited.Replace("a", "b", TStringFlags::All);
    edited.ToLower();
    EXPECT_TRUE(edited.IsEmpty());
    // Position 3 lies past the end of the empty string and is pulled back to it, so the text is
    // appended.
    edited.Insert(3, "xy");
    EXPECT_EQ(Text(edited), "xy");
}

TEST(TStringTest, CodePointConstructionCountsCharactersNotBytes)
{
    const TString euro(char32_t{0x20AC});
    EXPECT_EQ(euro.ByteLength(), 3);
    EXPECT_EQ(euro.Length(), 1);
    EXPECT_EQ(euro.CharAt(0), 0x20ACu);
    // The byte order mark, its swapped form, a value above 0x10FFFF and NUL all give an empty
    // string instead of encoded bytes.
    for (const char32_t rejected : {char32_t{0xFEFF}, char32_t{0xFFFE}, char32_t{0x110000}, char32_t{0}})
    {
        const TString s(rejected);
        EXPECT_TRUE(s.IsEmpty()) << std::hex << static_cast<uint32_t>(rejected);
        EXPECT_EQ(s.ByteLength(), 0);
    }
}

TEST(TStringTest, LengthConstructorStopsAtTheLengthOrAnEarlierNul)
{
    EXPECT_EQ(Text(TString("abcdef", 3)), "abc");
    // The array has no NUL at its end, so the given length must bound the read. The NUL at index 2
    // ends the text earlier, leaving 2 bytes.
    const char withNul[] = {'a', 'b', '\0', 'c'};
    const TString cut(withNul, 4);
    EXPECT_EQ(cut.ByteLength(), 2);
    EXPECT_EQ(cut.Length(), 2);
    EXPECT_TRUE(TString("abc", -1).IsEmpty());
    EXPECT_TRUE(TString(nullptr, 5).IsEmpty());
    EXPECT_TRUE(TString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(TStringTest, IsAsciiLooksAtEveryByte)
{
    EXPECT_TRUE(TString("").IsAscii());
    EXPECT_TRUE(TString("plain text ~").IsAscii());
    EXPECT_FALSE(TString("\xC3\xA9t\xC3\xA9").IsAscii());
    // The first non-ASCII byte comes after three plain ones, so a check of the first byte alone
    // would miss it.
    EXPECT_FALSE(TString("caf\xC3\xA9").IsAscii());
    EXPECT_FALSE(TString("\x80").IsAscii());
}

TEST(TStringTest, SubstrPositionsAndCounts)
{
    // A negative position counts from the end, so -3 means index 3 of 6, and -100 is held at 0. A
    // count of -1 means up to the end, but -2 gives nothing.
    const TString s("abcdef");
    const struct
    {
        int pos;
        int count;
        const char* expected;
    } cases[] = {
        {-3, -1, "def"}, {2, 100, "cdef"}, {6, 1, ""},    {0, 0, ""},        {0, -2, ""},
        {-100, 2, "ab"}, {5, -1, "f"},     {1, 3, "bcd"}, {0, -1, "abcdef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(s.Substr(c.pos, c.count)), c.expected) << c.pos << "," << c.count;

    // The literal is split because a hex escape takes every hex digit that follows, so the b would
    // become part of it. The characters take 1, 2, 3 and 1 bytes, which is why the middle two make
    // 5.
    const TString wide("a\xC3\xA9\xE2\x82\xAC"
                       "b");
    const TString middle = wide.Substr(1, 2);
    EXPECT_EQ(Text(middle), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(middle.Length(), 2);
    EXPECT_EQ(middle.ByteLength(), 5);
    EXPECT_EQ(Text(wide.Substr(-1)), "b");
}

TEST(TStringTest, CharAtNormalisesNegativeIndexesAndGivesZeroPastTheEnd)
{
    const TString s("h\xC3\xA9llo");
    EXPECT_EQ(s.CharAt(1), 0xE9u);
    // With 5 characters, -4 is index 1, while -99 is held at index 0.
    EXPECT_EQ(s.CharAt(-4), 0xE9u);
    EXPECT_EQ(s.CharAt(-99), 'h');
    EXPECT_EQ(s.CharAt(5), 0u);
    EXPECT_EQ(s.CharAt(4), 'o');
}

// Random access through the position cache must agree with a plain walk from the front, also for
// malformed text where walking backwards cannot see the character boundaries.
TEST(TStringTest, CachedPositionsAgreeWithAWalkFromTheFront)
{
    // Besides one well-formed text these hold stray continuation bytes, lead bytes followed by
    // another lead byte, and a sequence cut off by the end.
    const char* texts[] = {
        "ab\xC3\xA9"
        "cd\xE2\x82\xAC"
        "ef\xF0\x9F\x98\x80"
        "gh",
        "\x80\x80"
        "b\x80"
        "c",
        "\xE0\xC3\xA9XY\xC3\xA9Z",
        "x\xF0\x80\xC3\xA9\x80\x80yz",
        "tail\xE2\x82",
    };
    for (const char* text : texts)
    {
        const std::vector<char32_t> expected = Decoded(text);
        const TString s(text);
        ASSERT_EQ(s.Length(), static_cast<int>(expected.size())) << text;
        for (int i = s.Length() - 1; i >= 0; --i)
            EXPECT_EQ(s.CharAt(i), expected[static_cast<size_t>(i)]) << text << " at " << i;
        // After the descending walk these indexes jump both ways, so the remembered position has
        // to move forwards and backwards. The check below skips indexes beyond the shorter texts.
        for (int i : {3, 1, 4, 0, 2, 5, 2})
        {
            if (i < s.Length())
            {
                EXPECT_EQ(s.CharAt(i), expected[static_cast<size_t>(i)]) << text << " at " << i;
            }
        }
    }
}

TEST(TStringTest, FindFlagMatrix)
{
    const TString s("abcabc");
    const int backward = TStringFlags::Backward;
    const int after = TStringFlags::After;
    const int anchored = TStringFlags::Anchored;
    const int nocase = TStringFlags::CaseInsensitive;
    // The text has b at 1 and 4. Backward picks the later match, After returns the position behind
    // it (5 instead of 4), and Anchored accepts a match at the start position alone. DefaultPos
    // means the front or, with Backward, the end. An empty needle matches where the search starts.
    const struct
    {
        const char* needle;
        int flags;
        int pos;
        int expected;
    } cases[] = {
        {"b", 0, TString::DefaultPos, 1},
        {"b", backward, TString::DefaultPos, 4},
        {"b", backward | after, TString::DefaultPos, 5},
        {"b", after, TString::DefaultPos, 2},
        {"B", nocase, TString::DefaultPos, 1},
        {"B", 0, TString::DefaultPos, -1},
        {"BC", nocase | backward, TString::DefaultPos, 4},
        {"c", anchored, 0, -1},
        {"c", anchored, 2, 2},
        {"c", anchored | backward, 4, -1},
        {"", 0, 2, 2},
        {"", after, 2, 2},
        {"abc", 0, 1, 3},
        {"abc", backward, 2, 0},
        {"abc", 0, 4, -1},
        {"bc", backward, 99, 4}, // past the end backwards starts at the last character
        {"a", 0, 99, -1},
        {"c", 0, -1, 5},
        {"abcabcd", 0, TString::DefaultPos, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Find(c.needle, c.flags, c.pos), c.expected)
            << c.needle << " flags " << c.flags << " pos " << c.pos;
}

TEST(TStringTest, FindCountsCharactersInMultiByteText)
{
    const TString s("\xC3\xA9t\xC3\xA9 \xC3\xA9T\xC3\xA9");
    EXPECT_EQ(s.Find("\xC3\xA9t", 0, 1), -1);
    // The match starts at byte 6, but the three characters and the blank before it make the answer
    // 4.
    EXPECT_EQ(s.Find("\xC3\xA9T"), 4);
    EXPECT_EQ(s.Find("\xC3\xA9t", TStringFlags::CaseInsensitive, 1), 4);
    EXPECT_EQ(s.Find("\xC3\xA9", TStringFlags::Backward), 6);
    // The search from 1 finds the letter at 2, and After turns that into 3.
    EXPECT_EQ(s.FindChar(0xE9, TStringFlags::After, 1), 3);
}

TEST(TStringTest, FindCharAndFindOneOf)
{
    const TString s("Hello, W\xC3\xB6rld");
    EXPECT_EQ(s.FindChar('l'), 2);
    EXPECT_EQ(s.FindChar('l', TStringFlags::Backward), 10);
    EXPECT_EQ(s.FindChar('w'), -1);
    EXPECT_EQ(s.FindChar('w', TStringFlags::CaseInsensitive), 7);
    EXPECT_EQ(s.FindChar(0xF6), 8);
    EXPECT_EQ(s.FindChar('o', TStringFlags::Anchored, 4), 4);
    EXPECT_EQ(s.FindChar('o', TStringFlags::Anchored, 3), -1);

    EXPECT_EQ(s.FindOneOf(",!"), 5);
    EXPECT_EQ(s.FindOneOf("\xC3\xB6"
                          "d"),
              8);
    EXPECT_EQ(s.FindOneOf("dl", 9), 10);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(s.FindOneOf("H", 99), -1);
    EXPECT_EQ(TString("a\x80"
                      "b")
                  .FindOneOf("\x81"
                             "b"),
              2); // undecodable bytes match nothing
}

TEST(TStringTest, ReplaceAllOrFirst)
{
    TString all("100%% of %%d");
    // Plain text replacement: the percent signs have no formatting meaning here.
    all.Replace("%%", "%", TStringFlags::All);
    EXPECT_EQ(Text(all), "100% of %d");
    EXPECT_EQ(all.Length(), 10);

    TString first("100%% of %%d");
    first.Replace("%%", "%", 0);
    EXPECT_EQ(Text(first), "100% of %%d");

    TString growing("a-b-c");
    // Each one-byte dash becomes three bytes, so the text grows from 5 to 9 bytes while it remains
    // 5 characters long.
    growing.Replace("-", "\xE2\x80\x94", TStringFlags::All);
    EXPECT_EQ(Text(growing), "a\xE2\x80\x94"
                             "b\xE2\x80\x94"
                             "c");
    EXPECT_EQ(growing.Length(), 5);

    TString nocase("Cat cAT cat");
    nocase.Replace("cat", "dog", TStringFlags::All | TStringFlags::CaseInsensitive);
    EXPECT_EQ(Text(nocase), "dog dog dog");

    TString fromPos("xaxax");
    fromPos.Replace("x", "-", TStringFlags::All, 1);
    EXPECT_EQ(Text(fromPos), "xa-a-");
}

TEST(TStringTest, ReplaceTerminatesWhenTheReplacementHoldsTheNeedle)
{
    TString forward("aXa");
    // The search must go on behind the inserted text. Starting again inside it would find the new
    // "a" each time and never end.
    forward.Replace("a", "aa", TStringFlags::All);
    EXPECT_EQ(Text(forward), "aaXaa");

    TString backward("aXa");
    // Going backwards, the next search has to start before the replaced place for the same reason.
    backward.Replace("a", "aa", TStringFlags::All | TStringFlags::Backward);
    EXPECT_EQ(Text(backward), "aaXaa");
    EXPECT_EQ(backward.Length(), 5);

    TString backwardLast("ab");
    backwardLast.Replace("b", "c", TStringFlags::Backward);
    EXPECT_EQ(Text(backwardLast), "ac");

    // Find reports an empty needle at any valid start, so Replace must treat it as nothing to do,
    // in both directions.
    TString emptyNeedle("abc");
    emptyNeedle.Replace("", "", TStringFlags::All);
    emptyNeedle.Replace("", "x", TStringFlags::All | TStringFlags::Backward);
    EXPECT_EQ(Text(emptyNeedle), "abc");

    TString shrinking("aaaa");
    shrinking.Replace("a", "", TStringFlags::All);
    EXPECT_TRUE(shrinking.IsEmpty());
}

TEST(TStringTest, EraseAndInsertByCharacterPosition)
{
    // Position -2 is index 3, and a count of -1 erases to the end, leaving "hel". Position -9 is
    // held at 0, while 5 is the end, where nothing is left to erase.
    const struct
    {
        int pos;
        int count;
        const char* expected;
    } erases[] = {{-2, -1, "hel"}, {1, 2, "hlo"},   {0, 99, ""},
                  {5, 1, "hello"}, {-9, 1, "ello"}, {2, 0, "hello"}};
    for (const auto& c : erases)
    {
        TString s("hello");
        s.Erase(c.pos, c.count);
        EXPECT_EQ(Text(s), c.expected) << c.pos << "," << c.count;
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }

    TString wide("\xC3\xA9"
                 "a\xE2\x82\xAC"
                 "b");
    // Removes the a and the three-byte sign, 4 of the 7 bytes.
    wide.Erase(1, 2);
    EXPECT_EQ(Text(wide), "\xC3\xA9"
                          "b");
    EXPECT_EQ(wide.ByteLength(), 3);

    // The text grows through "abd", "abde" and "abcde". Position 99 is held at the end, and -1
    // inserts before the last character, not after it.
    TString s("bd");
    s.Insert(0, "a");
    s.Insert(99, "e");
    s.Insert(2, "c");
    s.Insert(-1, "\xC3\xA9");
    EXPECT_EQ(Text(s), "abcd\xC3\xA9"
                       "e");
    EXPECT_EQ(s.Length(), 6);
}

TEST(TStringTest, InsertingTextOfUnknownLengthKeepsCountsRight)
{
    TString s("ab");
    // Asking for the length first means s has already counted its characters, so the insertion
    // must join a known count with an uncounted one: 2 + 5 = 7.
    ASSERT_EQ(s.Length(), 2);
    const TString unknown("\xC3\xA9\xC3\xA9xyz", 7); // made from a length: characters not yet counted
    s.Insert(1, unknown);
    EXPECT_EQ(Text(s), "a\xC3\xA9\xC3\xA9xyzb");
    EXPECT_EQ(s.Length(), 7);
    EXPECT_EQ(s.CharAt(6), 'b');
}

TEST(TStringTest, CopiesShareUntilWritten)
{
    const TString original("Shared text");
    TString copy = original;
    EXPECT_EQ(copy.c_str(), original.c_str());

    copy += " more";
    EXPECT_EQ(Text(original), "Shared text");
    EXPECT_EQ(Text(copy), "Shared text more");

    // The plus sign turns each lambda into a function pointer, which gives the list a single
    // element type. Reserve leaves the text alone but must still detach the string, since it
    // prepares the buffer for writing.
    for (auto write :
         {+[](TString& s) { s.AppendChar('!'); }, +[](TString& s) { s.Erase(0, 1); },
          +[](TString& s) { s.Insert(2, "x"); }, +[](TString& s) { s.ToLower(); },
          +[](TString& s) { s.Replace("t", "T", TStringFlags::All); }, +[](TString& s) { s.Reserve(100); }})
    {
        TString target = original;
        write(target);
        EXPECT_EQ(Text(original), "Shared text");
        EXPECT_NE(target.c_str(), original.c_str());
    }
}

TEST(TStringTest, EditingWithItselfAsTheArgument)
{
    TString s("ab");
    // The argument is the very buffer being extended, so it must stay readable while the string
    // grows.
    s += s;
    EXPECT_EQ(Text(s), "abab");
    // Inserting "abab" behind its own first character gives a + abab + bab. The source must not be
    // seen half shifted.
    s.Insert(1, s);
    EXPECT_EQ(Text(s), "aababbab");
    // Needle and text are the same object, so the needle must survive the edit that replaces it.
    s.Replace(s, "x", TStringFlags::All);
    EXPECT_EQ(Text(s), "x");
}

TEST(TStringTest, AppendingBuildsLongTextsCharacterByCharacter)
{
    TString s;
    std::string expected;
    for (int i = 0; i < 20000; ++i)
    {
        // Every third character takes three bytes, so growth and counting meet mixed widths all
        // the way: 20000 characters in 33334 bytes.
        const char32_t c = (i % 3 == 0) ? char32_t{0x20AC} : static_cast<char32_t>('a' + i % 26);
        s.AppendChar(c);
        char bytes[4];
        // Utf8Encode returns the number of bytes it wrote, and the array is not terminated, so
        // that count must be passed on.
        expected.append(bytes, static_cast<size_t>(Utf8Encode(c, bytes)));
    }
    s.AppendChar(0x110000); // rejected: appends nothing
    EXPECT_EQ(Text(s), expected);
    EXPECT_EQ(s.Length(), 20000);
    EXPECT_EQ(s.ByteLength(), static_cast<int>(expected.size()));

    TString joined = TString("x") + TString(char32_t{0xE9}) + 'y';
    EXPECT_EQ(Text(joined), "x\xC3\xA9y");
    EXPECT_EQ(joined.Length(), 3);
    joined.Append("zzz", 2);
    EXPECT_EQ(Text(joined), "x\xC3\xA9yzz");
}

TEST(TStringTest, ToLowerTouchesAsciiOnly)
{
    TString s("MiXeD \xC3\x89T\xC3\xA9");
    s.ToLower();
    EXPECT_EQ(Text(s), "mixed \xC3\x89t\xC3\xA9");
    EXPECT_EQ(TString::ToLowerAscii('Q'), char32_t{'q'});
    // A character outside ASCII gives 0, not the character itself, so a caller must keep the
    // original in that case.
    EXPECT_EQ(TString::ToLowerAscii(0xC9), 0u);
    EXPECT_TRUE(TString::IsDigitAscii('7'));
    EXPECT_FALSE(TString::IsDigitAscii(0x0663)); // Arabic-Indic three
}

TEST(TStringTest, NumbersParseFromACharacterPosition)
{
    const TString s("\xC3\xA9=42 x");
    // Position 2 is a character index: the digits start at byte 3 because the first letter takes
    // two bytes.
    EXPECT_EQ(s.ToInt(2), 42);
    EXPECT_EQ(s.ToInt(0), 0);
    EXPECT_EQ(s.ToInt(99), 0);
    EXPECT_EQ(TString("  -17abc").ToInt(), -17);
    // Values beyond the int range are held at its limits instead of wrapping round.
    EXPECT_EQ(TString("99999999999").ToInt(), INT_MAX);
    EXPECT_EQ(TString("-99999999999").ToInt(), INT_MIN);
    EXPECT_EQ(TString("ff").ToULong(0, 16), 255ul);
    EXPECT_EQ(TString("0x10").ToULong(-2, 16), 16ul);
    EXPECT_FLOAT_EQ(TString("x2.5").ToFloat(1), 2.5f);
    // 1e300 fits a double but not a float, so the result is an infinity with the sign of the text.
    EXPECT_TRUE(std::isinf(TString("1e300").ToFloat()));
    EXPECT_TRUE(std::isinf(TString("-1e300").ToFloat()));
}

TEST(TStringTest, PrintfGoesToTheHeapForLongResults)
{
    EXPECT_EQ(Text(TString::Printf("%d-%s", 12, "x")), "12-x");
    const std::string filler(5000, 'q');
    const TString longText = TString::Printf("<%s>", filler.c_str());
    EXPECT_EQ(longText.ByteLength(), 5002);
    // The 5000 letters and two angle brackets make 5002 characters, so index 5001 is the closing
    // bracket.
    EXPECT_EQ(longText.Length(), 5002);
    EXPECT_EQ(Text(longText), "<" + filler + ">");
    EXPECT_EQ(longText.CharAt(5001), '>');
}

TEST(TStringTest, CompareNullEmptyAndText)
{
    const TString null;
    const TString empty("");
    const TString a("a");
    EXPECT_EQ(null.Compare(TString()), 0);
    EXPECT_EQ(null.Compare(empty), 0);
    EXPECT_EQ(empty.Compare(null), 0);
    EXPECT_LT(null.Compare(a), 0);
    EXPECT_GT(a.Compare(null), 0);
    EXPECT_LT(empty.Compare(a), 0);
    EXPECT_EQ(a.Compare(TString("a")), 0);
    // The lead byte 0xC3 is greater than z, 0x7A. As a signed char it would be negative and sort
    // first.
    EXPECT_LT(TString("z").Compare("\xC3\xA9"), 0); // bytes compare unsigned
    EXPECT_EQ(TString("ABC").Compare("abc", TStringFlags::CaseInsensitive), 0);
    EXPECT_LT(TString("ABC").Compare("abc"), 0);
    EXPECT_TRUE(TString("ab") < TString("b"));
    EXPECT_TRUE(TString("ab") == "ab");
    EXPECT_FALSE(TString("ab") == TString("abc"));
    EXPECT_TRUE(null == empty);
}

// Reverses the byte order and scales the result by 7, so a caller that expects exactly 1 or -1
// shows that Compare reduces it to its sign.
int ReverseCollate(const char* a, const char* b)
{
    return -std::strcmp(a, b) * 7;
}

TEST(TStringTest, InstalledCollationDecidesOrderButNotEquality)
{
    // The function is installed for the class as a whole, so it has to be taken out again below or
    // it would decide the order in later tests too.
    TString::SetCollateFunction(ReverseCollate);
    EXPECT_EQ(TString("a").Compare("b"), 1);
    EXPECT_EQ(TString("a").Compare("A", TStringFlags::CaseInsensitive),
              -1); // the collation ignores the flags
    EXPECT_TRUE(TString("b") < TString("a"));
    // With equality the collation is not what counts, so strings with different bytes stay
    // different under any installed function.
    EXPECT_FALSE(TString("a") == TString("b"));
    TString::SetCollateFunction(nullptr);
    EXPECT_EQ(TString("a").Compare("b"), -1);
}

TEST(TStringTest, OwnerReadsASharedRecordInPlace)
{
    const TString original("h\xC3\xA9llo world");
    TString copy = original;
    // Reading on the thread that made the record moves the remembered position without a copy, so
    // both strings keep the same pointer.
    EXPECT_EQ(copy.CharAt(5), ' ');
    EXPECT_EQ(copy.c_str(), original.c_str());
}

TEST(TStringTest, OtherThreadMakesASharedRecordPrivateBeforeMovingTheCache)
{
    TString fromWorker;
    // The worker creates the text, so the record belongs to that thread even after this one has
    // received the string. Joining first makes the assignment complete before it is read.
    std::thread([&] { fromWorker = TString("h\xC3\xA9llo world"); }).join();
    ASSERT_EQ(fromWorker.CharAt(7), 'o'); // sole holder: no copy needed, cache now at 7

    TString copy = fromWorker;
    // The record is now held twice and belongs to another thread, so this read has to detach copy
    // first. The pointers differ afterwards although nothing was written.
    EXPECT_EQ(copy.CharAt(5), ' ');
    EXPECT_NE(copy.c_str(), fromWorker.c_str());
    EXPECT_EQ(Text(copy), Text(fromWorker));
    EXPECT_EQ(fromWorker.CharAt(7), 'o');

    // The private copy belongs to this thread: reading a copy of it no longer copies.
    TString second = copy;
    EXPECT_EQ(second.Find("world"), 6);
    EXPECT_EQ(second.c_str(), copy.c_str());
}

TEST(TStringTest, ThreadsShareOneRecordSafely)
{
    // The three pieces take 6, 4 and 7 bytes, which gives the 17 checked below. They make 13
    // characters, with "ici" at index 8.
    const TString shared =
        TString("\xC3\xA9t\xC3\xA9 ", 6) + TString("par ") + TString::Printf("%s", "ici \xE2\x82\xAC");
    const std::vector<char32_t> expected = Decoded(shared.c_str());
    std::vector<std::thread> threads;
    // Each thread adds to its own element, so no lock is needed, and the totals are read after the
    // joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    TString copy = shared;
                    failures[static_cast<size_t>(t)] += copy.Length() != static_cast<int>(expected.size());
                    failures[static_cast<size_t>(t)] += copy.ByteLength() != 17;
                    for (int i = copy.Length() - 1; i >= 0; --i)
                        failures[static_cast<size_t>(t)] +=
                            copy.CharAt(i) != expected[static_cast<size_t>(i)];
                    failures[static_cast<size_t>(t)] += copy.Find("ici") != 8;
                    // Writing to the copy must detach it, or the other threads would see the text
                    // change under them.
                    copy += "!";
                }
            });
    }
    // This thread reads the original while the workers copy and index it, with i wrapping round
    // over the 13 characters.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(shared.CharAt(i % static_cast<int>(expected.size())),
                  expected[static_cast<size_t>(i) % expected.size()]);
    for (auto& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_EQ(Text(shared), "\xC3\xA9t\xC3\xA9 par ici \xE2\x82\xAC");
}

TEST(TStringTest, TruncatedSequenceAtTheEndIsReadSafely)
{
    // The record holds exactly the text and its NUL, so AddressSanitizer sees any over-read.
    const TString s("ab\xE2\x82");
    // The two bytes of the cut-off sequence count as one character. It reads as 0, the same value
    // as a position past the end, so 0 alone does not mark the end.
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(s.CharAt(2), 0u);
    EXPECT_EQ(Text(s.Substr(1)), "b\xE2\x82");
    EXPECT_EQ(s.Find("\xE2\x82\xAC"), -1);
    EXPECT_EQ(s.FindChar('z'), -1);
    TString edited = s;
    // Erasing that one character takes both of its bytes away.
    edited.Erase(2, 1);
    EXPECT_EQ(Text(edited), "ab");
}

} // namespace
} // namespace HV50
