/*
 * Drives the metrics recorder through the game state store: keys set on the store reach the
 * recorder first, which takes its commands and lets other keys run on to the handler behind it. A
 * begin key opens a block, add keys fill it and an end key closes it. Status blocks are written on
 * closing, elapsed blocks once the total play time reaches their mark, session blocks when the
 * store is destroyed. The tests move a fake timer by hand and read the lines back from a temporary
 * folder. Others cover quoting, permitted output names and the memory budget of scripts.
 */
#include "core/base/Settings.h"
#include "core/state/TGameState.h"
#include "core/state/TGlimmarkHandler.h"
#include "core/state/TMetricsFile.h"
#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/state/PlayerRecordsTest.h"
#include "tests/core/state/RecordingGameStateHost.h"
#include "tests/core/ui/ScopedScriptBudget.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

constexpr std::uint32_t kMinute = 60000;

// One line of metrics.txt: the record name, the total play time in seconds and the fields as
// written (everything after the time stamp).
struct Record
{
    std::string name;
    std::string seconds;
    std::string fields;
};

// Takes nothing and records the keys it is offered: it stands after the metrics handler.
class LaterHandler : public TGameStateHandler
{
public:
    explicit LaterHandler(std::vector<std::string>& seen) : m_seen(seen) {}
    bool OnSetState(const char* key, const char* /*value*/) override
    {
        m_seen.push_back(key);
        return false;
    }

private:
    std::vector<std::string>& m_seen;
};

// A metrics handler in a store over a recording host, writing into the temporary "user" folder.
class MetricsRecorderTest : public PlayerRecordsTest
{
protected:
    void SetUp() override
    {
        PlayerRecordsTest::SetUp();
        m_folderPath = m_folder / "user";
        std::filesystem::create_directories(m_folderPath);
    }

    TGameState& StartSession(bool withFolder = true)
    {
        TGameState::AllowNewInstance();
        // The order of adding is the order of offering: the recorder comes first, so m_later lists
        // just the keys it let through.
        TGameState::AddHandler(new TGlimmarkHandler());
        TGameState::AddHandler(new LaterHandler(m_later));
        TGameState& state = *TGameState::Instance();
        // The folder arrives as an ordinary key once the handlers are in place; without it the
        // recorder has nowhere to write.
        if (withFolder)
            state.SetState("userdatadir", m_folderPath.c_str());
        return state;
    }

    void WriteStoredMinutes(std::uint32_t minutes)
    {
        // The file holds milliseconds in four bytes, lowest first: 10 minutes are 600000 =
        // 0x000927C0, stored as c0 27 09 00.
        const std::uint32_t ms = minutes * kMinute;
        const char bytes[4] = {static_cast<char>(ms), static_cast<char>(ms >> 8), static_cast<char>(ms >> 16),
                               static_cast<char>(ms >> 24)};
        m_folder.Write("user/time.dat", std::string(bytes, 4));
    }

    std::vector<Record> Records() const
    {
        std::vector<Record> records;
        std::istringstream in(FileBytes(UserFile("metrics.txt")).value_or(""));
        std::string line;
        while (std::getline(in, line))
        {
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            // name, date, time, seconds, fields...
            std::size_t cut[4];
            std::size_t at = 0;
            // The first four commas are enough, since what follows is kept as written and may hold
            // quoted commas of its own. Without a fourth comma the record has no fields and cut[3]
            // is npos.
            for (std::size_t& comma : cut)
            {
                comma = line.find(',', at);
                at = comma == std::string::npos ? line.size() : comma + 1;
            }
            Record record;
            record.name = line.substr(0, cut[0]);
            record.seconds = line.substr(cut[2] + 1, cut[3] == std::string::npos ? std::string::npos
                                                                                 : cut[3] - cut[2] - 1);
            record.fields = cut[3] == std::string::npos ? "" : line.substr(cut[3] + 1);
            records.push_back(record);
        }
        return records;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Record& record : Records())
            names.push_back(record.name);
        return names;
    }

    std::vector<std::string> m_later; // outlives the store
    ScopedGameStateHost m_host;
    std::string m_folderPath;
};

TEST_F(MetricsRecorderTest, StatusBlockIsWrittenAtOnceWithTheLatestValue)
{
    TGameState& state = StartSession();
    state.SetState("LastGameHiScore", "900");
    state.SetState("LastGameHiScore", "1200");
    state.SetState("begin-status", "SquaresGameComplete");
    state.SetState("add-state", "LastGameHiScore");
    // A key without a known value still yields a field, an empty pair of quotes, so later fields
    // keep their places.
    state.SetState("add-state", "NeverSeen");
    state.SetState("end-status", "SquaresGameComplete");

    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "SquaresGameComplete");
    EXPECT_EQ(records[0].fields, "1200,\"\"");
    // Commands are taken; other keys pass on.
    EXPECT_EQ(m_later, (std::vector<std::string>{"userdatadir", "LastGameHiScore", "LastGameHiScore"}));
}

TEST_F(MetricsRecorderTest, AnOpenBlockTakesEveryKey)
{
    TGameState& state = StartSession();
    state.SetState("score", "5");
    state.SetState("begin-session", "Session");
    // The value is copied here, while it is 5; the 77 set below cannot change the field.
    state.SetState("add-state", "score");
    state.SetState("score", "77"); // taken by the block: not remembered, not passed on
    state.SetState("end-session", "");
    state.SetState("elapsed-time puzzle", "2000"); // not a command: passes on

    EXPECT_EQ(m_later, (std::vector<std::string>{"userdatadir", "score", "elapsed-time puzzle"}));
    EXPECT_STREQ(state.GetState("score").c_str(), "77"); // the store keeps its own copy
    // Session blocks are written when the store goes, so the file is read after this.
    TGameState::DestroyInstance();
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].fields, "5");
    EXPECT_TRUE(LogHas("Metrics: key 'score' taken by an open block"));
}

TEST_F(MetricsRecorderTest, ElapsedBlocksAgainstTheStoredTotal)
{
    struct Case
    {
        std::uint32_t storedMinutes;
        bool written;
    };
    // With 20 minutes already played the 15-minute mark is past and the block is never written;
    // with 10 it comes due after 5 more.
    for (const Case test : {Case{20, false}, Case{10, true}})
    {
        std::filesystem::remove(UserFile("metrics.txt"));
        // Destroying a store rewrites the stored total, so each round sets it anew before its
        // session starts.
        WriteStoredMinutes(test.storedMinutes);
        m_host.host.timer = 1000;
        TGameState& state = StartSession();
        state.SetState("begin-elapsed(15)", "FifteenMinutes");
        state.SetState("add-value", "mark");
        state.SetState("end-elapsed", "");
        // In the round with 10 stored minutes, 600000 + 299999 = 899999 ms is one short of the
        // mark; the next step reaches 900000, which the record shows as 900 seconds.
        m_host.host.timer += 5 * kMinute - 1;
        EXPECT_FALSE(state.QueryRestartMode());
        EXPECT_TRUE(Records().empty());
        m_host.host.timer += 1;
        EXPECT_FALSE(state.QueryRestartMode()); // any consultation writes what has come due
        EXPECT_EQ(Records().size(), test.written ? 1u : 0u) << test.storedMinutes;
        if (test.written)
        {
            EXPECT_EQ(Records()[0].name, "FifteenMinutes");
            EXPECT_EQ(Records()[0].seconds, "900");
            EXPECT_EQ(Records()[0].fields, "\"mark\"");
        }
        TGameState::DestroyInstance();
    }
}

TEST_F(MetricsRecorderTest, ElapsedBlockWithoutAMinuteCountIsReported)
{
    TGameState& state = StartSession();
    // A missing, zero or negative count opens no timed block: each gives an error record naming
    // the key, and the added value appears nowhere.
    for (const char* key : {"begin-elapsed", "begin-elapsed(0)", "begin-elapsed(-3)"})
    {
        state.SetState(key, "Bad");
        state.SetState("add-value", "lost");
        state.SetState("end-elapsed", "");
    }
    // An hour passes so that a block kept by mistake would come due and add a fourth record.
    m_host.host.timer += 60 * kMinute;
    TGameState::DestroyInstance();
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "TGlimmarkHandlerError");
    EXPECT_EQ(records[0].fields, "\"Incorrect time value in: begin-elapsed\"");
    EXPECT_EQ(records[1].fields, "\"Incorrect time value in: begin-elapsed(0)\"");
    EXPECT_EQ(records[2].fields, "\"Incorrect time value in: begin-elapsed(-3)\"");
}

TEST_F(MetricsRecorderTest, EveryKeyIsAStopwatch)
{
    m_host.host.timer = 0;
    TGameState& state = StartSession();
    state.SetState("fresh", "1"); // started at timer reading 0: runs all the same
    m_host.host.timer = 500;
    EXPECT_STREQ(state.GetState("elapsed-time fresh").c_str(), "         500");

    m_host.host.timer = 1000;
    state.SetState("puzzle", "1");
    m_host.host.timer = 4000;
    // The value 0 stops the watch at 4000 - 1000 = 3000; the 5000 ms until the next query do not
    // count.
    state.SetState("puzzle", "0");
    m_host.host.timer = 9000;
    EXPECT_STREQ(state.GetState("elapsed-time puzzle").c_str(), "        3000");
    state.SetState("puzzle", "2"); // runs on from 3000
    m_host.host.timer = 10000;
    EXPECT_STREQ(state.GetState("elapsed-time puzzle").c_str(), "        4000");
    // The value restart sets the watch back to zero and lets it run: 12500 - 10000 = 2500.
    state.SetState("puzzle", "restart");
    m_host.host.timer = 12500;
    EXPECT_STREQ(state.GetState("elapsed-time puzzle").c_str(), "        2500");
    EXPECT_STREQ(state.GetState("elapsed-time never").c_str(), "           0");

    // Setting an elapsed-time key gives the watch its reading; add-timer writes whole seconds, so
    // 59999 ms become 59, not 60.
    state.SetState("elapsed-time level", "59999");
    state.SetState("begin-status", "Times");
    state.SetState("add-timer", "level");
    state.SetState("add-timer", "never");
    state.SetState("end-status", "");
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].fields, "59,0");
}

TEST_F(MetricsRecorderTest, OneRecordPerSessionNameWithBothDeclarations)
{
    TGameState& state = StartSession();
    // Both blocks share a name and so end up as one record, their fields in the order of
    // declaration.
    for (const char* value : {"first", "second"})
    {
        state.SetState("begin-session", "Game");
        state.SetState("add-value", value);
        state.SetState("end-session", "");
    }
    state.SetState("begin-session", "Another");
    state.SetState("end-session", "");
    TGameState::DestroyInstance();
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Another"); // session blocks in name order
    EXPECT_EQ(records[1].name, "Game");
    EXPECT_EQ(records[1].fields, "\"first\",\"second\"");
}

TEST_F(MetricsRecorderTest, FieldsAndNamesAreQuotedWhereNeeded)
{
    const struct
    {
        const char* field;
        const char* written;
    } cases[] = {
        {"12345", "12345"},       {"3,5", "\"3,5\""},     {"", "\"\""},
        {"abc", "\"abc\""},       {"a\"b", "\"a\"\"b\""}, {"12\"x", "\"12\"\"x\""},
        // No value ends its quotes or its record: control characters become spaces.
        {"1\r\n2", "1  2"},     {"x\"\n$(y)\"", "\"x\"\" $(y)\"\"\""}, {"\t\x7f", "\"  \""},
    };
    // Doubling a quote keeps it inside its field: a"b is written as "a""b". A value like 12345
    // stays bare, while an empty one gets quotes.
    for (const auto& test : cases)
        EXPECT_EQ(TMetricsFile::FormatLine("R", "S", {test.field}), std::string("R,S,") + test.written)
            << test.field;
    // Names follow a looser rule than fields: letters and blanks stay bare, a comma brings quotes.
    EXPECT_EQ(TMetricsFile::FormatLine("plain name", "S", {}), "plain name,S");
    EXPECT_EQ(TMetricsFile::FormatLine("a,b", "S", {}), "\"a,b\",S");
    EXPECT_EQ(TMetricsFile::FormatLine("a\r\nb", "S", {}), "a  b,S");
}

TEST_F(MetricsRecorderTest, TotalTimeCarriesOverAndEarlyRecordsAreLost)
{
    m_host.host.timer = 0;
    // No folder is known yet, so the block closed below cannot be written, and it is not kept for
    // later either.
    TGameState& first = StartSession(false);
    first.SetState("begin-status", "TooEarly");
    first.SetState("end-status", "");
    first.SetState("userdatadir", m_folderPath.c_str());
    m_host.host.timer = 600000;
    TGameState::DestroyInstance();
    // The length 4 is given because the last byte is zero, at which a plain literal would end
    // after three.
    EXPECT_EQ(FileBytes(UserFile("time.dat")), std::string("\xc0\x27\x09\x00", 4));

    // The jump of 400000 ms between the sessions is not play time: the total is 600000 + 5000 ms,
    // hence 605 seconds.
    m_host.host.timer = 1000000;
    TGameState& second = StartSession();
    m_host.host.timer += 5000;
    second.SetState("begin-status", "Later");
    second.SetState("end-status", "");
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Later");
    EXPECT_EQ(records[0].seconds, "605");
}

TEST_F(MetricsRecorderTest, ExitOrderOfRecordsAndTimeFile)
{
    // The empty element has to keep its place, as values are matched to names by position.
    SetSetting("specs", "<specs><MaxTextureSize>4096x4096</MaxTextureSize><Empty/></specs>");
    TGameState& state = StartSession();
    state.SetState("begin-elapsed(1)", "OneMinute");
    state.SetState("end-elapsed", "");
    state.SetState("begin-session", "Session");
    state.SetState("end-session", "");
    m_host.host.timer += kMinute;
    TGameState::DestroyInstance();

    // Session blocks come first, then the elapsed block that came due, and the computer's specs
    // last, names and values in two parallel records.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Session", "OneMinute", "ComputerSpecFields", "ComputerSpecs"}));
    EXPECT_EQ(Records()[2].fields, "\"MaxTextureSize\",\"Empty\"");
    EXPECT_EQ(Records()[3].fields, "4096x4096,\"\"");
    EXPECT_TRUE(FileBytes(UserFile("time.dat")).has_value());
}

TEST_F(MetricsRecorderTest, OutputFileStaysInTheFolder)
{
    TGameState& state = StartSession();
    // The names cover paths out of the folder, hidden files, blanks and shell characters, files
    // with a use of their own such as time.dat, and the empty name.
    const char* const refused[] = {
        "../escape.txt", "sub/escape.txt",    "/other.txt",          ".bashrc",      ".profile",
        "a b.txt",       "$(x).txt",          "hiscore.dat",         "hiscore.dat.lock", "hiscore.dat.bad2",
        "prefsdb.dat",   "prefsdb.dat-journal", "postsettings.xml",  "time.dat",     "logfile.txt",
        "logfile-3.txt", "running.lock",      "",
    };
    // A refused name leaves the current file in use, so the record below still lands in
    // metrics.txt.
    for (const char* name : refused)
        state.SetState("outputfile", name);
    // The player folder is the engine's, named once.
    const TemporaryFolder elsewhere;
    // Neither form of the key may redirect the output once the folder is set.
    state.SetState("userdatadir", elsewhere.Path().c_str());
    state.SetState("++userdatadir", "");
    state.SetState("begin-status", "Here");
    state.SetState("end-status", "");
    EXPECT_EQ(Names(), std::vector<std::string>{"Here"});
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    for (const char* name : refused)
        EXPECT_TRUE(LogHas(std::string("Metrics: output file '") + name + "' refused")) << name;
    EXPECT_TRUE(LogHas("Metrics: output folder '" + elsewhere.Path().string() + "' refused"));

    state.SetState("outputfile", "other.txt");
    state.SetState("begin-status", "There");
    state.SetState("end-status", "");
    EXPECT_NE(FileBytes(UserFile("other.txt")).value_or("").find("There,"), std::string::npos);
    EXPECT_TRUE(LogHas("Metrics: output file '../escape.txt' refused"));
}

// What a script declares into records and stopwatches is on the scripts' memory account: past the
// budget the script's call fails and nothing more is kept, and a written record gives its bytes
// back. The engine's own declarations pass.
TEST_F(MetricsRecorderTest, ScriptDeclarationsAreOnTheScriptsBudget)
{
    TGameState& state = StartSession();
    TWindowScript script;
    TGameState::AttachScript(TScript::MainStateOf(script.GetState()));
    // The string is made before the usage is measured, so the 2 MB allowed below are left for what
    // gets declared.
    ASSERT_TRUE(script.DoLuaString("value, added = string.rep('v', 60000), 0"));
    const std::size_t usedBefore = ScriptMemoryAccount::Used();
    const ScopedScriptBudget budget(usedBefore + (std::size_t{2} << 20));

    state.SetState("begin-status", "Filled");
    // The pcall cannot swallow the stop: the chunk as a whole fails, and added counts just the
    // values taken before it.
    EXPECT_FALSE(script.DoLuaString(
        "for i = 1, 1000 do pcall(_SetState, 'add-value', value) added = added + 1 end"));
    EXPECT_TRUE(script.CallWasStopped());
    EXPECT_TRUE(LogHas("MB is reached; the running script is stopped"));
    ASSERT_TRUE(script.DoLuaString("return added", -1, 1));
    const int fieldsKept = script.PopString().ToInt();
    // 2097152 / 60000 allows 34 values at most; the bounds leave room for whatever else the
    // account carries.
    EXPECT_GT(fieldsKept, 20);
    EXPECT_LT(fieldsKept, 40);
    state.SetState("add-value", "from the engine");
    state.SetState("end-status", "Filled");
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // The script's fields and the engine's one make fieldsKept + 1, parted by fieldsKept commas;
    // the values hold none themselves.
    EXPECT_EQ(std::count(records[0].fields.begin(), records[0].fields.end(), ','), fieldsKept);
    EXPECT_LT(ScriptMemoryAccount::Used(), usedBefore + 100000) << "the written record gave its bytes back";

    // A stopwatch per key, also for keys set to "" that the store does not keep: as a script's
    // call sets them (GameStateGlobals), the account refuses them past the budget.
    const TScriptGrowthScope scriptCall(nullptr, nullptr);
    int keysSet = 0;
    // Keys of about 30000 characters fill 2 MB after about 69; the cap of 1000 ends the loop if
    // nothing is refused.
    while (!scriptCall.WasRefused() && keysSet < 1000)
        state.SetState(TString::Printf("watch%d", keysSet++) + TString(std::string(30000, 'w').c_str()), "");
    EXPECT_GT(keysSet, 60);
    EXPECT_LT(keysSet, 80);
    EXPECT_LE(ScriptMemoryAccount::Used(), ScriptMemoryAccount::Budget());
    // Detached before script is destroyed, so that the store is not left with a dead Lua state.
    TGameState::AttachScript(nullptr);
}

} // namespace
} // namespace HV50
