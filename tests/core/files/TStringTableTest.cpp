/*
 * Tests a string table from file to looked-up text: a test writes spreadsheet XML into a temporary
 * asset folder, builds the file index, loads the file by its indexed name and compares what
 * GetString or Format returns. Sheet makes the XML from pairs of label and text, and LoadSheet
 * writes, indexes and loads it in that order. Trouble inside the table shows as the text "#####"
 * or as a line in the log, so several tests check both. The fixture's one table lasts for a whole
 * test, which lets a test load several files into it one after another.
 */
#include "core/files/TStringTable.h"

#include "core/files/FileIndexBuilder.h"
#include "core/files/ZxmlContainer.h"
#include "tests/core/files/FileLayerTest.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

using TRows = std::vector<std::pair<std::string, std::string>>;

// Spreadsheet XML as spreadsheet programs save it; label and text go in as written (entities
// stay encoded).
std::string Sheet(const TRows& rows)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      " <Worksheet ss:Name=\"Strings\"><Table>\n";
    // The label goes into a row's first cell and its text into the second, the order in which the
    // table reads them.
    for (const auto& [label, text] : rows)
    {
        xml += "  <Row><Cell><Data ss:Type=\"String\">" + label + "</Data></Cell>";
        xml += "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell></Row>\n";
    }
    return xml + " </Table></Worksheet>\n</Workbook>\n";
}

class TStringTableTest : public FileLayerTest
{
protected:
    // Writes "strings.xml" into the asset folder, indexes it and loads it.
    void LoadSheet(const TRows& rows)
    {
        Asset("strings.xml", Sheet(rows));
        BuildFileIndex();
        // A failed ASSERT returns from this helper only, so the calling test would run on against
        // whatever the table then holds.
        ASSERT_TRUE(m_table.Reload("strings.xml"));
    }

    // Searches all of LogText, so a hit may come from any earlier step of the same test.
    bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }

    TStringTable m_table;
};

// What stands between two percent signs is an escape body: a number picks an argument, counted
// from one, another word names a label, and an empty body gives one percent sign. With "10" and
// "20", "Score: %1% of %2%" becomes "Score: 10 of 20". An escape that cannot be filled turns the
// whole result into "#####", so MISSING_REF loses its "see " as well.
TEST_F(TStringTableTest, FormatsEscapesAndInsertsArgumentsAsTheyAre)
{
    // The UNICODE literal is split before its "e" because a hex escape swallows all hex digits
    // after it, and "\x9Fe" would be read as one value too large for a char.
    LoadSheet({
        {"SCORE", "Score: %1% of %2%"},
        {"ARG", "%1%"},
        {"PERCENT", "100%%"},
        {"TITLE", "Hidden &amp; Found"},
        {"WITH_TITLE", "Play %TITLE% now"},
        {"RAW", "%1% and more"},
        {"NESTED", "[%RAW%]"},
        {"SIXTH", "%6%"},
        {"ZERO", "%0%"},
        {"MISSING_REF", "see %NOPE%"},
        {"UNICODE", "Gr\xC3\xB6\xC3\x9F" "e %1%"},
    });
    struct TCase
    {
        const char* label;
        const char* argument1;
        const char* argument2;
        const char* expected;
    };
    const TCase cases[] = {
        {"SCORE", "10", "20", "Score: 10 of 20"},
        {"ARG", "%%", "", "%%"},             // an argument is never read as an escape
        {"ARG", "%TITLE%", "", "%TITLE%"},
        {"ARG", "%oops", "", "%oops"},
        {"ARG", "50% off", "", "50% off"},
        {"PERCENT", "", "", "100%"},
        {"WITH_TITLE", "", "", "Play Hidden & Found now"},
        {"NESTED", "x", "", "[%1% and more]"}, // a referenced text is not formatted again
        {"SIXTH", "a", "b", "#####"},
        {"ZERO", "a", "", "#####"},
        {"MISSING_REF", "", "", "#####"},
        {"NO_SUCH_LABEL", "", "", "#####"},
        {"UNICODE", "7", "", "Gr\xC3\xB6\xC3\x9F" "e 7"},
    };
    // The first argument goes into the message too, since ARG occurs in several cases and its
    // label alone would not tell them apart.
    for (const TCase& c : cases)
        EXPECT_EQ(m_table.GetString(c.label, c.argument1, c.argument2), c.expected) << c.label << " / " << c.argument1;

    const TString one[] = {"only"};
    EXPECT_EQ(m_table.Format("SCORE", 1, one), "#####"); // %2% is beyond the one argument
    EXPECT_EQ(m_table.Format("ARG", 1, one), "only");
}

// An unmatched percent sign is logged, and what follows it up to the end of the text is the escape
// body. In "50%" that body is empty, which counts as a percent sign just as in "%%", so the text
// comes out whole and no label is reported missing.
TEST_F(TStringTableTest, UnmatchedPercentIsLoggedAndItsRestIsAnEscapeBody)
{
    LoadSheet({{"HALF", "50%"}, {"SALE", "50% off"}, {"SALE_ESCAPED", "50%% off"}});

    EXPECT_EQ(m_table.GetString("HALF"), "50%");
    EXPECT_TRUE(Logged("Non-matched percent (%) escape found in string HALF, '50%'")) << LogText();
    EXPECT_FALSE(Logged("Missing string for label 'HALF'"));

    // " off" is read as the name of a label, and there is none.
    EXPECT_EQ(m_table.GetString("SALE"), "#####");
    EXPECT_TRUE(Logged("Non-matched percent (%) escape found in string SALE, '50% off'"));
    // The line names the label that was asked for, SALE, and not the unknown " off" inside its
    // text.
    EXPECT_TRUE(Logged(" ##### : Missing string for label 'SALE'"));

    EXPECT_EQ(m_table.GetString("SALE_ESCAPED"), "50% off");
}

// The flag changes the log and not the result: a missing label still gives "#####", and an
// unmatched percent sign is still reported.
TEST_F(TStringTableTest, QuietFlagSilencesOnlyTheMissingLabelLine)
{
    LoadSheet({{"HALF", "50%"}});
    m_table.SetQuiet(true);

    EXPECT_EQ(m_table.GetString("GONE"), "#####");
    EXPECT_EQ(m_table.GetString("HALF"), "50%");

    EXPECT_FALSE(Logged("Missing string")) << LogText();
    EXPECT_TRUE(Logged("Non-matched percent (%) escape found in string HALF"));
}

TEST_F(TStringTableTest, TestModeMasksEveryCharacterButSpaces)
{
    SetSetting("stringtest", "1");
    LoadSheet({{"HELLO", "Hello world"}, {"WIDE", "Gr\xC3\xB6\xC3\x9F" "e %1%"}});

    EXPECT_EQ(m_table.GetString("HELLO"), "xxxxx xxxxx");
    // The mask is laid over the finished text, so the inserted "ab" is masked as well. The word
    // before it has five characters in seven bytes and gives five "x".
    EXPECT_EQ(m_table.GetString("WIDE", "ab"), "xxxxx xx"); // one "x" per character, not per byte
    // The mark for a missing label is not masked, so gaps can still be told from masked texts.
    EXPECT_EQ(m_table.GetString("GONE"), "#####");

    // Read once, on the first successful lookup, and kept.
    SetSetting("stringtest", "0");
    EXPECT_EQ(m_table.GetString("HELLO"), "xxxxx xxxxx");
}

// This input is not well-formed XML, with bare "&" signs and an end in the middle of a tag, and it
// still has to load. The first cell of a row is the label and the second its text; damage costs
// only the part it touches.
TEST_F(TStringTableTest, RowsAreScannedAsText)
{
    const std::string xml = "<Table>"
                            "<Row><Cell><Data>NO_TEXT</Data></Cell></Row>"
                            "<Row><Cell ss:Index=\"2\"></Cell></Row>"      // no cell at all: skipped
                            "<Row><Cell><Data>ENTITIES</Data></Cell><Cell><Data ss:Type=\"String\">"
                            "&lt;b&gt; &amp; &quot;q&quot; &apos;a&apos; &#233;&#x4E2D; AT&T &bogus;"
                            "</Data></Cell><Cell><Data>ignored third cell</Data></Cell></Row>"
                            "<Row><Cell><Data>A&amp;B</Data></Cell><Cell><Data>amp label</Data></Cell></Row>"
                            "<Row><Cell><Data>BROKEN</Data></Cell><Cell><Data"; // ends inside a cell
    Asset("strings.xml", xml);
    BuildFileIndex();
    ASSERT_TRUE(m_table.Reload("strings.xml"));

    // A row with a label but no second cell counts as present with an empty text, so this lookup
    // must not log a missing label either.
    EXPECT_EQ(m_table.GetString("NO_TEXT"), "");
    // Named and numeric entities are decoded: 233 becomes the UTF-8 bytes C3 A9, and hexadecimal
    // 4E2D becomes E4 B8 AD. "&T" and "&bogus;" are no known entities and stay as they are
    // written.
    EXPECT_EQ(m_table.GetString("ENTITIES"), "<b> & \"q\" 'a' \xC3\xA9\xE4\xB8\xAD AT&T &bogus;");
    // Labels are decoded like texts, so the lookup needs "A&B" and not the "A&amp;B" of the file.
    EXPECT_EQ(m_table.GetString("A&B"), "amp label");
    EXPECT_EQ(m_table.GetString("BROKEN"), ""); // the second cell never closes: empty text
    EXPECT_FALSE(Logged("Missing string for label 'NO_TEXT'"));
}

// A packed file of a few kilobytes can unpack to megabytes of "&": each must not rescan the
// rest of the cell for its ";".
TEST_F(TStringTableTest, ACellOfManyAmpersandsLoadsInLinearTime)
{
    // Two megabytes of "&": searching from each one to the end of the cell would take about two
    // million million steps, far beyond the five seconds allowed below.
    const std::string ampersands(2 * 1024 * 1024, '&');
    std::string packed;
    ASSERT_TRUE(PackZxml(Sheet({{"AMP", ampersands + "&amp;"}}), packed));
    Asset("strings.xml", packed);
    BuildFileIndex();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_table.Reload("strings.xml"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A plain EXPECT_TRUE keeps two texts of two megabytes out of the failure message. The closing
    // "&amp;" is the one real entity and adds a single "&".
    EXPECT_TRUE(m_table.GetString("AMP") == (ampersands + "&").c_str());
}

TEST_F(TStringTableTest, ReadsZxmlPackedFilesAndSurvivesDamagedOnes)
{
    std::string packed;
    ASSERT_TRUE(PackZxml(Sheet({{"PACKED", "from a packed file"}}), packed));
    Asset("strings.xml", packed);
    std::string damaged = packed;
    // Half the file keeps its beginning, so it can still be opened, but its packed stream stops
    // early.
    damaged.resize(damaged.size() / 2);
    Asset("strings_damaged.xml", damaged);
    BuildFileIndex();

    ASSERT_TRUE(m_table.Reload("strings.xml"));
    EXPECT_EQ(m_table.GetString("PACKED"), "from a packed file");

    // Load adds to what the table holds, whereas Reload starts afresh, so the label read before
    // has to outlive the damaged file and the missing one.
    EXPECT_TRUE(m_table.Load("strings_damaged.xml")); // opened; its stream adds nothing
    EXPECT_EQ(m_table.GetString("PACKED"), "from a packed file");

    EXPECT_FALSE(m_table.Load("no_such_file.xml"));
    EXPECT_EQ(m_table.GetString("PACKED"), "from a packed file");
}

// A file that is no string file leaves every label showing "#####"; the log says once which file
// it is and why, so the gaps on screen can be traced.
TEST_F(TStringTableTest, FileThatGivesNoStringsIsNamedInTheLogWithTheReason)
{
    // A file that cannot be read gives an empty string here. Its case would then fail, because the
    // reason logged would be "it is empty".
    const auto finding = [](const char* name)
    {
        std::ifstream file(std::string(HV50_FILES_FINDINGS) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    std::string random(4000, '\0');
    // The fixed seed gives the same bytes on each run, as the standard defines the sequence of
    // this generator.
    std::mt19937 generator(60);
    // Setting the lowest bit makes each byte odd. This rules out "<" as well, whose code is 60, so
    // no "<Row" can turn up by chance.
    for (char& byte : random)
        byte = static_cast<char>(generator() | 1); // no NUL
    random[3000] = '\0';
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {random, "it holds no rows (\"<Row\"), so it is no spreadsheet XML before the NUL byte at offset 3000"},
        {finding("xml-tinyxml-overread-254b.xml"), "it holds no rows"},
        {finding("xml-deep-nesting-100k.zxml"), "it holds no rows"},
        {"<Row><Cell></Cell></Row><Row/>", "none of its rows holds a data cell"},
        {"", "it is empty"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.reason);
        Asset("strings.xml", test.bytes);
        BuildFileIndex();
        // The log grows from case to case, so its length at this point marks where the lines of
        // the current case begin.
        const size_t logged = LogText().size();
        // The result tells that the file was opened, not that it held strings, so even the empty
        // file gives true.
        EXPECT_TRUE(m_table.Reload("strings.xml"));
        EXPECT_EQ(m_table.GetString("TITLE"), "#####");
        const std::string log = LogText().substr(logged);
        const std::string line = "TStringTable::Load: strings.xml gives no strings: ";
        // The reason has to match from its start only, so "it holds no rows" also accepts a longer
        // sentence in the log.
        EXPECT_NE(log.find(line + test.reason), std::string::npos) << log;
        // Both searches give the same position when the line occurs once. They would agree on no
        // line at all too, which the check before this one rules out.
        EXPECT_EQ(log.find(line), log.rfind(line)) << "named once: " << log;
    }
    const size_t logged = LogText().size();
    LoadSheet({{"TITLE", "Title"}});
    EXPECT_EQ(LogText().find("gives no strings", logged), std::string::npos) << LogText();
}

TEST_F(TStringTableTest, LaterStringFilesOverrideEarlierOnes)
{
    // Each text names its source, so a lookup shows which file won. B goes from "asset" to "user",
    // and C from "asset" through "user" to "common".
    Asset("strings.xml", Sheet({{"A", "asset"}, {"B", "asset"}, {"C", "asset"}}));
    m_folder.Write("user/strings_de.xml", Sheet({{"B", "user"}, {"C", "user"}}));
    // This file and the next carry an A of their own, which would replace "asset" if either were
    // taken for a string file.
    m_folder.Write("user/notes.xml", Sheet({{"A", "not a string file"}}));
    m_folder.Write("user/stringlist.txt", Sheet({{"A", "no .xml in the name"}}));
    m_folder.Write("common/strings_patch.xml", Sheet({{"C", "common"}, {"D", "common"}}));
    BuildFileIndex();

    m_table.Load("strings.xml");
    m_table.Load("user:notes.xml"); // Reload in LoadStringFiles must drop this one
    LoadStringFiles(m_table);

    EXPECT_EQ(m_table.GetString("A"), "asset");
    EXPECT_EQ(m_table.GetString("B"), "user");
    EXPECT_EQ(m_table.GetString("C"), "common");
    EXPECT_EQ(m_table.GetString("D"), "common");
}

// Labels that begin with "FLASH_" in capitals are preferred, and only without one does the scanf
// match decide. A scan whose input ends before its first number answers EOF and not 0, which lets
// "fla" in, while "flashx" fails at the number with 0.
TEST_F(TStringTableTest, FlashLabels)
{
    struct TCase
    {
        TRows rows;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {{{"menu", "m"}, {"FLASH_b", "2"}, {"flash1_2", "x"}, {"FLASH_a", "1"}, {"Flash_c", "3"}},
         {"FLASH_a", "FLASH_b"}},
        // Without "FLASH_" labels: whatever scanf does not answer with 0, "fla" among them.
        {{{"menu", "m"}, {"flash1_2", "a"}, {"flash07_3", "b"}, {"fla", "c"}, {"flashx", "d"}, {"FLASHY", "e"}},
         {"fla", "flash07_3", "flash1_2"}},
    };
    for (const TCase& c : cases)
    {
        // LoadSheet goes through Reload, so the labels of the case before are gone. Were FLASH_a
        // still there, the second case would not reach its scanf match.
        LoadSheet(c.rows);
        // The list starts with an entry of its own, because GetFlashLabels has to append to it and
        // leave what is there.
        TStringTable::TLabelList labels{{"kept", "entry"}};
        m_table.GetFlashLabels(labels);
        std::vector<std::string> names;
        for (size_t i = 1; i < labels.size(); ++i)
            names.push_back(labels[i].first.c_str());
        EXPECT_EQ(labels.front().first, "kept");
        EXPECT_EQ(names, c.expected);
    }
    EXPECT_EQ(m_table.GetString("flash07_3"), "b");
}

} // namespace
} // namespace HV50
