/*
 * Checks the limits that CheckXmlShape sets for XML text before TinyXML parses it: depth, number
 * of nodes, bytes in attributes and attributes in one element. Many cases sit right at a limit or
 * just past it, so that a count off by one shows. Other tests go through the loading functions and
 * expect a refused text to leave an error, an empty document and a log line. One more parses texts
 * that end right at the edge of readable memory. The fixture sends the log to its temporary
 * folder, and LogText reads it back from there.
 */
#include "core/files/XmlShape.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/LoadSettings.h"
#include "core/files/XmlFile.h"
#include "core/files/ZxmlContainer.h"
#include "tests/core/base/ThreadCpuTime.h"
#include "tests/core/files/TemporaryFolder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Nested(2, "x") gives "<a><a>x</a></a>", so an element inside the inner text lies one level
// deeper than the depth given.
std::string Nested(int depth, const std::string& inner = "")
{
    return Repeat("<a>", depth) + inner + Repeat("</a>", depth);
}

// A file that cannot be opened gives an empty string, which is why the callers check for one
// before they use the bytes.
std::string ReadFinding(const std::string& name)
{
    std::ifstream in(std::string(HV50_FILES_FINDINGS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class XmlShapeTest : public ::testing::Test
{
protected:
    void SetUp() override { InitLog((m_temp / "log").c_str()); }
    // TearDown runs before the members are destroyed, so the log is switched away from the folder
    // before that is removed.
    void TearDown() override { InitLog(nullptr); }

    TString Put(const std::string& name, const std::string& bytes)
    {
        return ("::" + m_temp.Write(name, bytes)).c_str();
    }

    std::string LogText() const
    {
        std::ifstream in(m_temp / "log/logfile.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TemporaryFolder m_temp;
};

// In the case with quoted signs the outer elements take all levels but one, "a" takes the last and
// "b" goes past it. If the "/>" inside the quotes ended the tag, "a" would count as closed, "b"
// would fit and the text would be accepted.
TEST_F(XmlShapeTest, DepthCountsOnlyElementsThatStayOpen)
{
    // In the last two cases E4 announces three bytes and so takes the next two with it. In the
    // text these are "<!", so no comment starts and the elements count. In the value they are the
    // closing quote and the space, so the value runs on to the next quote and the ">" after it
    // ends the tag.
    const struct
    {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"at the limit", Nested(kXmlMaxDepth), true},
        {"one past the limit", Nested(kXmlMaxDepth + 1), false},
        {"siblings close before the next opens", Repeat(Nested(kXmlMaxDepth), 3), true},
        {"empty elements", Nested(kXmlMaxDepth - 1, Repeat("<e/><e x='1' />", 300)), true},
        {"comments, CDATA, declarations and doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE a><!-- <a><a> -->" +
             Nested(kXmlMaxDepth, "<![CDATA[<a><a>]]><?pi <a>?>"),
         true},
        {"a quoted \">\" does not end the tag", Nested(kXmlMaxDepth - 1, "<a t='>' u=\"/>\"><b>x</b></a>"),
         false},
        {"an unclosed element still nests", Repeat("<a>", kXmlMaxDepth + 1), false},
        {"names past ASCII open elements", Repeat("<\xC3\xA9>", kXmlMaxDepth + 1), false},
        {"stray end tags do not lower the depth below zero", Repeat("</a>", 10) + Nested(kXmlMaxDepth + 1),
         false},
        // TinyXML reads the declaration's version as a quoted value, so its ">" ends nothing.
        {"a declaration value hides no comment start",
         "<?xml version=\"a>b <!--\"?>" + Nested(kXmlMaxDepth + 1) + "-->", false},
        {"a byte-order mark is white space in a UTF-8 declaration",
         "\xEF\xBB\xBF<?xml \xEF\xBB\xBFversion=\"a>b <!--\"?>" + Nested(kXmlMaxDepth + 1) + "-->", false},
        {"an unquoted word of the declaration ends at \">\"",
         "<?xml other=\"a>" + Nested(kXmlMaxDepth + 1) + "\"?>", false},
        // Reading UTF-8, TinyXML takes a lead byte's whole stated length as one character.
        {"a cut-short UTF-8 sequence in text hides a comment start",
         "<?xml version=\"1.0\"?><r>\xE4<!-- " + Nested(kXmlMaxDepth + 1) + " --></r>", false},
        {"a cut-short UTF-8 sequence in a value hides its closing quote",
         "<?xml version=\"1.0\"?><r a=\"\xE4\" b=\">" + Nested(kXmlMaxDepth + 1) + "\"/></r>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckXmlShape(c.text, "shape.xml"), c.accepted) << c.what;
}

TEST_F(XmlShapeTest, NodeAndAttributeCountsAreCapped)
{
    EXPECT_TRUE(CheckXmlShape(Repeat("<a/>", kXmlMaxNodes), "nodes.xml"));
    EXPECT_FALSE(CheckXmlShape(Repeat("<a/>", kXmlMaxNodes + 1), "nodes.xml"));
    // Comments count as nodes just as elements do.
    EXPECT_FALSE(CheckXmlShape(Repeat("<!---->", kXmlMaxNodes + 1), "comments.xml"));

    // The value stays ten bytes below the limit. That leaves room for the four other characters of
    // the first attribute but not for the twelve of the second.
    const std::string value(kXmlMaxAttributeBytes - 10, 'v');
    EXPECT_TRUE(CheckXmlShape("<a b=\"" + value + "\"/>", "attributes.xml"));
    EXPECT_FALSE(CheckXmlShape("<a b=\"" + value + "\" c=\"12345678\"/>", "attributes.xml"));

    std::string attributes;
    for (int i = 0; i < kXmlMaxAttributesPerElement; ++i)
        attributes += " a" + std::to_string(i) + "='x=y'";
    // Both elements carry as many attributes as one may have, so this passes only if the count
    // starts again with each element.
    EXPECT_TRUE(CheckXmlShape("<a" + attributes + "/><b" + attributes + "/>", "attributes.xml"))
        << "an \"=\" inside quotes is no attribute";
    EXPECT_FALSE(CheckXmlShape("<a" + attributes + " z=''/>", "attributes.xml"));
}

TEST_F(XmlShapeTest, RefusedDocumentsFailWithALogLineNamingFileAndReason)
{
    // In "many" the repeated elements alone reach the limit exactly, and the element around them
    // is the one too many. In "attributes" the value alone is as long as the limit, so the rest of
    // the attribute takes it over.
    const struct
    {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"deep", Nested(kXmlMaxDepth + 1), "its elements nest deeper than 256"},
        {"many", "<r>" + Repeat("<a/>", kXmlMaxNodes) + "</r>", "it holds more markup nodes than 262144"},
        {"attributes", "<a b=\"" + std::string(kXmlMaxAttributeBytes, 'v') + "\"/>",
         "its attributes hold more bytes than 1048576"},
        {"wide", "<a" + Repeat(" b=''", kXmlMaxAttributesPerElement + 1) + "/>",
         "an element has more attributes than 256"},
    };
    for (const auto& c : cases)
    {
        // The limits hold for the unpacked text, so the packed file must be refused for the same
        // reason as the plain one.
        for (bool pack : {false, true})
        {
            std::string bytes = c.text;
            if (pack)
            {
                ASSERT_TRUE(PackZxml(c.text, bytes));
            }
            const TString name = Put(std::string(c.what) + (pack ? ".zxml" : ".xml"), bytes);
            TiXmlDocument document;
            EXPECT_FALSE(LoadXmlFile(document, name)) << c.what;
            // This is TinyXML's general error, which sets a refusal apart from the errors for a
            // failed opening or a faulty end tag.
            EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR) << c.what;
            EXPECT_EQ(document.RootElement(), nullptr) << c.what;
            EXPECT_NE(LogText().find(std::string("XmlFile: ") + name.c_str() + ": refused, " + c.reason),
                      std::string::npos)
                << c.what << ":\n"
                << LogText();
        }
    }
}

// Parses the text in each encoding with its last byte right before an unreadable page, so that
// TinyXML reading past it faults, and exits normally otherwise.
void ParseAtTheEdgeOfMemory(const std::string& text)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With pages of 4096 bytes a text of 67 bytes gets one page and
    // starts at offset 4029, so its last byte is the last one that can be read.
    const std::size_t span = (text.size() + page - 1) / page * page;
    void* mapping = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The exit codes 2 and 3 differ from the 0 that the test expects, so a failed set-up cannot
    // pass for a good run.
    if (mapping == MAP_FAILED)
        std::exit(2);
    char* base = static_cast<char*>(mapping);
    if (mprotect(base + span, page, PROT_NONE) != 0)
        std::exit(3);
    char* start = base + span - text.size();
    // Parse is given no length and stops at a NUL byte. The string's own terminator is not copied,
    // so the NUL has to be among the bytes that TextForTinyXml returned.
    std::memcpy(start, text.data(), text.size());
    for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY})
    {
        TiXmlDocument document;
        document.Parse(start, nullptr, encoding);
    }
    munmap(mapping, span + page);
    std::exit(0);
}

TEST_F(XmlShapeTest, TinyXmlNeverReadsPastTheTextItIsGiven)
{
    // In this style the child process runs the test program anew instead of going on from a bare
    // fork, which may fail when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::pair<std::string, std::string>> texts = {
        {"xml-tinyxml-overread-67b.xml", ReadFinding("xml-tinyxml-overread-67b.xml")},
        {"xml-tinyxml-overread-254b.xml", ReadFinding("xml-tinyxml-overread-254b.xml")},
    };
    // Lead bytes of two-, three- and four-byte sequences with nothing after them, in the places
    // TinyXML reads characters: text, attribute values, comments, names and entities.
    for (const char* lead : {"\xC3", "\xE4", "\xF0", "\xF0\x9F\x98"})
        for (const char* start : {"<?xml version=\"1.0\"?><a>", "<a b=\"", "<a><!--", "<a><b", "<a>&"})
            texts.emplace_back(std::string(start) + " + cut sequence", std::string(start) + lead);
    for (const auto& [what, bytes] : texts)
    {
        ASSERT_FALSE(bytes.empty()) << what;
        // The bytes take the form in which TinyXML is meant to get them. The raw bytes would have
        // no NUL of their own at the end.
        const std::string text = TextForTinyXml(bytes.data(), bytes.size());
        // Each text is parsed in a child process, so a fault there fails that text alone and the
        // loop goes on to the next.
        EXPECT_EXIT(ParseAtTheEdgeOfMemory(text), ::testing::ExitedWithCode(0), "") << what;
    }
}

TEST_F(XmlShapeTest, TheDeepNestingFindingIsRefusedBeforeParsing)
{
    const std::string bytes = ReadFinding("xml-deep-nesting-100k.zxml");
    ASSERT_FALSE(bytes.empty());
    TiXmlDocument document;
    // LoadXmlBytes gets no file name, so the log line takes the name from the document's value,
    // which has to be set first.
    document.SetValue("deep.zxml");
    EXPECT_FALSE(LoadXmlBytes(document, bytes.data(), bytes.size()));
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR);
    EXPECT_NE(LogText().find("XmlFile: deep.zxml: refused, its elements nest deeper than 256"),
              std::string::npos)
        << LogText();
}

TEST_F(XmlShapeTest, APackedSettingsBombIsRefusedQuicklyAndLeavesTheSettings)
{
    // The settings are shared by the whole program, so they are emptied here and again at the end
    // to keep other tests apart from this one.
    ClearSettings();
    SetSetting("kept", "yes");
    // Four bytes for each element and 21 for the tags around them make 67,108,853 bytes, eleven
    // short of 64 MiB, with far more nodes than the limit of 262,144.
    const std::string text = "<settings>" + Repeat("<s/>", 16 * 1024 * 1024 - 8) + "</settings>";
    std::string packed;
    ASSERT_TRUE(PackZxml(text, packed));
    EXPECT_LT(packed.size(), std::size_t(100 * 1024)) << "a small file on disk";
    const TString name = Put("settings.xml", packed);

    const auto start = ThreadCpuTime();
    EXPECT_FALSE(LoadSettingsFile(name));
    const auto elapsed = ThreadCpuTime() - start;
    // Loose, for sanitizers: without the caps it took over 30 s.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    // A refused file must change nothing: the earlier value is still there, and no "s" from the
    // file has been added.
    EXPECT_EQ(GetSetting("kept"), "yes");
    EXPECT_EQ(GetSetting("s", "absent"), "absent");
    EXPECT_NE(LogText().find("more markup nodes than"), std::string::npos);
    ClearSettings();
}

} // namespace
} // namespace HV50
