/*
 * Parses the same text twice, once whole with ParseXmlText and once through TDaeNumberTexts, which
 * keeps long number lists out of the XML parse, and requires both to give the same result. Read
 * turns either document into a TReading, a flat list of element names and words that can be
 * compared directly. The count of lists kept out is checked as well, because the comparison would
 * also hold if every list had simply gone through the parser.
 */
#include "core/model3d/TDaeNumberTexts.h"

#include "core/files/XmlFile.h"
#include "core/files/XmlShape.h"
#include "core/model3d/DaeValueReaders.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace HV50
{
namespace
{

// What the reader sees of a document: every element's name and the words of its text, in
// document order, and how many of the texts came from lists kept out of the parse.
struct TReading
{
    bool parsed = false;
    int errorId = 0;
    std::vector<std::string> elements;
    // Compared with a number the test expects and not with the other reading, since it is the one
    // field in which the two may differ.
    int keptOut = 0;
};

TReading Read(TiXmlDocument& document, bool parsed)
{
    TReading reading{parsed, document.ErrorId(), {}, 0};
    // Walks the tree in document order without recursion: first child, else next sibling, else the
    // next sibling of the nearest ancestor that has one. <a><b/></a><c/> gives a, b, c. A document
    // without nodes never enters the loop and leaves the list empty.
    for (const TiXmlNode* node = document.FirstChild(); node;)
    {
        if (const TiXmlElement* element = node->ToElement())
        {
            std::string entry = element->Value();
            // Each word goes behind a bar, so <p>1 2</p> becomes "p|1|2". The kind and number of
            // blanks between words drop out of the comparison, but a word that is lost, split or
            // joined shows.
            for (const TString& word : ParseDaeNames(DaeText(element), std::size_t(-1)))
                entry += std::string("|") + word.c_str();
            reading.elements.push_back(entry);
            reading.keptOut += element->GetUserData() != nullptr;
        }
        if (node->FirstChild())
            node = node->FirstChild();
        else
        {
            // The document has to be tested first. It has neither a sibling nor a parent, so
            // climbing past it would leave a null node for the next test to call.
            while (node != &document && !node->NextSibling())
                node = node->Parent();
            node = node == &document ? nullptr : node->NextSibling();
        }
    }
    return reading;
}

TReading ReadWhole(std::string_view text)
{
    TiXmlDocument document;
    const bool parsed = ParseXmlText(document, text);
    return Read(document, parsed);
}

TReading ReadKeepingListsOut(std::string_view text)
{
    // The elements whose lists were kept out carry a user data pointer, so both locals stay in
    // scope until Read has copied the words into strings.
    TiXmlDocument document;
    TDaeNumberTexts lists;
    const bool parsed = lists.Parse(document, text);
    return Read(document, parsed);
}

std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<COLLADA version=\"1.4.1\">" + body + "</COLLADA>";
}

// Long enough to be kept out, as "1 2 3" further down is not. Shortening it could turn the
// expected counts of 1, 2 and 5 into 0.
const std::string kLongList = "0.5 -1.25e2 +3 4.0E-1 5 6 7 8 9 10 11 12";

TEST(TDaeNumberTextsTest, ListsKeptOutReadTheWordsOfTheWholeParse)
{
    // A keptOut of 0 marks a text whose lists must go through the parser. Words like "1.2.3" or
    // "--" are still kept out, being made only of digits, signs, points and exponent letters,
    // while "nan" is not. An entity costs only its own list, so one of two remains, but a
    // character reference or the byte 1 in some other element's attribute leaves the whole
    // document to the parser.
    const struct
    {
        const char* name;
        std::string body;
        int keptOut;
    } cases[] = {
        {"blanks of every kind",
         "<float_array id=\"a\" count=\"12\">\r\n  0.5\t-1.25e2  +3\n4.0E-1 5 6 7 8 9 10 11 12 "
         "\r\n</float_array>",
         1},
        {"every list element",
         "<int_array>" + kLongList + "</int_array><p>" + kLongList + "</p><v>" + kLongList + "</v><vcount>" +
             kLongList + "</vcount><float_array>" + kLongList + "</float_array>",
         5},
        {"numbers that do not read", "<p>1.2.3 4e -- 5- +-6 7 8 9 10 11 12 13 14 15 16</p>", 1},
        {"an attribute holding '>' and quotes",
         "<float_array id='a>\"b' name=\"c'>\">" + kLongList + "</float_array>", 1},
        {"an entity in the list", "<p>1 2 3 4 5 6 7 8 9 10 11 &amp; 12 13 14 15</p><p>" + kLongList + "</p>",
         1},
        {"CDATA in the list",
         "<p><![CDATA[" + kLongList + "]]></p><p>" + kLongList + " <![CDATA[ 1 2 ]]></p>", 0},
        {"a comment in the list", "<p>" + kLongList + "<!-- 1 2 --> 3 4</p>", 0},
        {"a child element in the list", "<p>" + kLongList + "<q/>7</p>", 0},
        {"words that are no numbers", "<float_array>" + kLongList + " nan inf</float_array>", 0},
        {"a short list", "<p>1 2 3</p><p>   </p><p/>", 0},
        {"another element's text", "<float>" + kLongList + "</float><P>" + kLongList + "</P>", 0},
        {"lists inside a comment and CDATA",
         "<!-- <p>" + kLongList + "</p> --><extra><![CDATA[<p>" + kLongList +
             "</p>]]></extra><node name=\"<p>" + kLongList + "</p>\"/>",
         0},
        {"a character reference anywhere", "<node name=\"&#65;\"/><p>" + kLongList + "</p>", 0},
        {"the reference's lead byte anywhere", "<node name=\"\x01\"/><p>" + kLongList + "</p>", 0},
    };
    for (const auto& entry : cases)
    {
        const std::string text = Document(entry.body);
        const TReading whole = ReadWhole(text);
        const TReading kept = ReadKeepingListsOut(text);
        EXPECT_EQ(kept.parsed, whole.parsed) << entry.name;
        EXPECT_EQ(kept.errorId, whole.errorId) << entry.name;
        EXPECT_EQ(kept.elements, whole.elements) << entry.name;
        EXPECT_EQ(kept.keptOut, entry.keptOut) << entry.name;
    }

    // TinyXML ends this declaration at the quoted '>' and reads nothing after it: the list it
    // never reached is read from the whole text, which gives the same empty document.
    const std::string earlyEnd = "<?xml foo=\">\" ?><COLLADA><p>" + kLongList + "</p></COLLADA>";
    const TReading whole = ReadWhole(earlyEnd);
    const TReading kept = ReadKeepingListsOut(earlyEnd);
    EXPECT_EQ(kept.parsed, whole.parsed);
    EXPECT_EQ(kept.elements, whole.elements);
    EXPECT_TRUE(kept.elements.empty());
    EXPECT_EQ(kept.keptOut, 0);
}

TEST(TDaeNumberTextsTest, ACutDocumentFailsAsTheWholeParseDoes)
{
    // Cut at every byte, through the markup and through the lists.
    const std::string text = Document(
        "<library_geometries><geometry id=\"g\"><mesh><source id=\"s\"><float_array id=\"f\" count=\"12\">" +
        kLongList + "</float_array></source><triangles><p>" + kLongList +
        "</p></triangles></mesh></geometry></library_geometries>");
    int keptOut = 0;
    for (std::size_t length = 1; length <= text.size(); ++length)
    {
        // The view has no NUL at its end, the next byte being the rest of the text, so both parses
        // have to go by its length.
        const std::string_view cut(text.data(), length);
        const TReading whole = ReadWhole(cut);
        const TReading kept = ReadKeepingListsOut(cut);
        // ASSERT stops at the first length that differs; otherwise one mistake could be reported
        // again for hundreds of cuts.
        ASSERT_EQ(kept.parsed, whole.parsed) << length;
        ASSERT_EQ(kept.errorId, whole.errorId) << length;
        ASSERT_EQ(kept.elements, whole.elements) << length;
        keptOut += kept.keptOut;
    }
    EXPECT_EQ(ReadKeepingListsOut(text).keptOut, 2);
    EXPECT_GT(keptOut, 0);

    // A NUL ends the text for both.
    const std::string afterNul = text + std::string(1, '\0') + "<p>" + kLongList + "</p>";
    const TReading whole = ReadWhole(afterNul);
    const TReading kept = ReadKeepingListsOut(afterNul);
    EXPECT_TRUE(kept.parsed);
    EXPECT_EQ(kept.elements, whole.elements);
    // The third list stands behind the NUL, so the count stays at the two lists before it.
    EXPECT_EQ(kept.keptOut, 2);
}

TEST(TDaeNumberTextsTest, ExportedSamplesReadTheWordsOfTheWholeParse)
{
    // Documents as exporters write them: lists on one line or across many, in long files.
    namespace fs = std::filesystem;
    // A machine without the samples skips the test instead of failing it.
    if (!fs::is_directory(HV50_DAE_SAMPLES))
        GTEST_SKIP() << "the public COLLADA samples are not installed at " << HV50_DAE_SAMPLES;
    int keptOut = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(HV50_DAE_SAMPLES))
    {
        // Binary mode leaves line ends such as \r\n as they are in the file on every platform.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const TReading whole = ReadWhole(text);
        const TReading kept = ReadKeepingListsOut(text);
        EXPECT_EQ(kept.parsed, whole.parsed) << entry.path();
        EXPECT_EQ(kept.errorId, whole.errorId) << entry.path();
        EXPECT_EQ(kept.elements, whole.elements) << entry.path();
        keptOut += kept.keptOut;
    }
    // An empty directory would run the loop without a single check. The sum then stays 0 and fails
    // here, as it does when no sample has a list that is kept out.
    EXPECT_GT(keptOut, 0);
}

TEST(TDaeNumberTextsTest, TheXmlLimitsStillHold)
{
    // Nesting beyond the limit is refused as before, lists or not.
    std::string deep;
    // Counting from 0 up to and including kXmlMaxDepth gives one node more than that number, and
    // the COLLADA element around them adds another level.
    for (int level = 0; level <= kXmlMaxDepth; ++level)
        deep += "<node>";
    const std::string text = Document(deep + "<p>" + kLongList + "</p>");
    TiXmlDocument document;
    TDaeNumberTexts lists;
    EXPECT_FALSE(lists.Parse(document, text));
    // The nodes are never closed, which would be an error too, but TinyXML has separate codes for
    // a bad end tag. The general TIXML_ERROR shows that the refusal came from the depth.
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR);
}

} // namespace
} // namespace HV50
