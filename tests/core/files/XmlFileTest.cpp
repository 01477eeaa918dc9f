/*
 * Checks that XML loads into a TinyXML document in the same way from plain text and from a packed
 * container, and that a document prints back to text. Put and PutPacked write a file to a
 * temporary folder and return the "::" name that LoadXmlFile is given. Further tests tie each kind
 * of bad input to a TinyXML error and make sure that a document can be used again after a failed
 * load.
 */
#include "core/files/XmlFile.h"

#include "core/files/TFile.h"
#include "core/files/ZxmlContainer.h"
#include "tests/core/files/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

using namespace std::string_literals;

class XmlFileTest : public ::testing::Test
{
protected:
    // Writes the bytes to a temporary file and returns its engine path.
    TString Put(const std::string& name, const std::string& bytes)
    {
        // The "::" prefix marks a path of the operating system, so these tests need no file index.
        return ("::" + m_temp.Write(name, bytes)).c_str();
    }

    TString PutPacked(const std::string& name, const std::string& text)
    {
        std::string packed;
        // EXPECT is used because ASSERT would need a function that returns void.
        EXPECT_TRUE(PackZxml(text, packed));
        return Put(name, packed);
    }

    TemporaryFolder m_temp;
};

TEST_F(XmlFileTest, PlainAndPackedFilesGiveTheSameDocument)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<settings>\n  <windowtitle lang=\"en\">Manor</windowtitle>\n"
        "  <!-- comment -->\n  <fullscreen/>\n</settings>\n";
    TiXmlDocument plain;
    const TString plainName = Put("plain.xml", text);
    ASSERT_TRUE(LoadXmlFile(plain, plainName)) << plain.ErrorDesc();
    EXPECT_EQ(plain.ValueStr(), plainName.c_str()) << "the document keeps the name it came from";

    TiXmlDocument packed;
    ASSERT_TRUE(LoadXmlFile(packed, PutPacked("packed.zxml", text))) << packed.ErrorDesc();
    // Comparing the printed texts compares the two trees, so the attribute, the comment and the
    // empty element must have come through in both.
    EXPECT_EQ(PrintXmlToString(packed), PrintXmlToString(plain));
    EXPECT_EQ(std::string(packed.RootElement()->FirstChildElement("windowtitle")->GetText()), "Manor");
}

// Each form of line end counts as one row. If "\r\n" counted as two, the three line ends before
// the error would put it on row 7 instead of 4.
TEST_F(XmlFileTest, LineEndsCountTheSameRowsWhateverTheirForm)
{
    // The stray </b> on row 4 is the error.
    const std::string lines[] = {"<a>", "<b>", "</b>", "</b>", "</a>"};
    for (const std::string& end : {"\n"s, "\r\n"s, "\r"s})
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        for (bool pack : {false, true})
        {
            TiXmlDocument document;
            const TString name = pack ? PutPacked("rows.zxml", text) : Put("rows.xml", text);
            EXPECT_FALSE(LoadXmlFile(document, name));
            EXPECT_EQ(document.ErrorRow(), 4) << "line end "
                                              << (end == "\n"   ? "LF"
                                                  : end == "\r" ? "CR"
                                                                : "CR LF")
                                              << (pack ? ", packed" : ", plain");
        }
    }
}

TEST_F(XmlFileTest, ANulByteEndsTheText)
{
    // The "s" suffix keeps the bytes after the NUL. Without it the string would end at "</a>" and
    // there would be nothing left to cut off. The broken tag behind the NUL must cause no parse
    // error.
    const std::string text = "<a>kept</a>\0<broken"s;
    for (bool pack : {false, true})
    {
        TiXmlDocument document;
        ASSERT_TRUE(LoadXmlFile(document, pack ? PutPacked("nul.zxml", text) : Put("nul.xml", text)))
            << document.ErrorDesc();
        EXPECT_EQ(std::string(document.RootElement()->GetText()), "kept");
    }
}

TEST_F(XmlFileTest, FailuresRecordTheirTinyXmlError)
{
    std::string truncatedStream;
    ASSERT_TRUE(PackZxml("<a>some text to pack</a>", truncatedStream));
    // Taking six bytes off the end leaves the start of the container as it was and its stream
    // incomplete.
    truncatedStream.resize(truncatedStream.size() - 6);
    // A container that cannot be unpacked gives the same error as a file that cannot be opened.
    // "ZXM" is one letter short of the container's mark, so it is read as plain text, and as it
    // holds no element the document counts as empty.
    const struct
    {
        const char* what;
        TString name;
        int error;
    } cases[] = {
        {"missing file", ("::" + (m_temp / "missing.xml")).c_str(), TiXmlBase::TIXML_ERROR_OPENING_FILE},
        {"empty file", Put("empty.xml", ""), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY},
        {"container header cut short", Put("short.zxml", "ZXML\x05\x00"s),
         TiXmlBase::TIXML_ERROR_OPENING_FILE},
        {"stream cut short", Put("cut.zxml", truncatedStream), TiXmlBase::TIXML_ERROR_OPENING_FILE},
        {"plain text starting ZXM", Put("zxm.xml", "ZXM"), TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY},
        {"parse error", Put("bad.xml", "<a><b></a>"), TiXmlBase::TIXML_ERROR_READING_END_TAG},
    };
    for (const auto& c : cases)
    {
        TiXmlDocument document;
        EXPECT_FALSE(LoadXmlFile(document, c.name)) << c.what;
        EXPECT_TRUE(document.Error()) << c.what;
        EXPECT_EQ(document.ErrorId(), c.error) << c.what << ": " << document.ErrorDesc();
    }
}

TEST_F(XmlFileTest, LoadingAgainReplacesTheOldDocument)
{
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlFile(document, Put("one.xml", "<one/>")));
    // A failed load has to clear the document too, or a caller that missed the result would go on
    // with the contents of the file before.
    EXPECT_FALSE(LoadXmlFile(document, ("::" + (m_temp / "missing.xml")).c_str()));
    EXPECT_EQ(document.RootElement(), nullptr) << "nothing of the old document is left";
    EXPECT_FALSE(LoadXmlFile(document, Put("cut.zxml", "ZXML\x05")));
    EXPECT_EQ(document.RootElement(), nullptr);
    // This load follows a failure and the next follows a success, so both an old error and an old
    // tree have to go.
    ASSERT_TRUE(LoadXmlFile(document, Put("one.xml", "<one/>")));
    ASSERT_TRUE(LoadXmlFile(document, Put("three.xml", "<three/>")));
    EXPECT_FALSE(document.Error()) << "the old error is gone";
    EXPECT_EQ(document.RootElement()->ValueStr(), "three");
}

TEST_F(XmlFileTest, PrintingGivesTinyXmlsFileTextAndNothingForAnEmptyDocument)
{
    TiXmlDocument empty;
    EXPECT_EQ(PrintXmlToString(empty), "");

    TiXmlDocument document;
    document.Parse("<?xml version=\"1.0\"?><a x=\"1\"><b>t</b></a><!--end-->");
    ASSERT_FALSE(document.Error());
    // TinyXML lays the text out anew: it indents by four spaces, puts a space before "?>" and
    // keeps a lone text on the line of its element.
    EXPECT_EQ(PrintXmlToString(document),
              "<?xml version=\"1.0\" ?>\n<a x=\"1\">\n    <b>t</b>\n</a>\n<!--end-->\n");
}

} // namespace
} // namespace HV50
