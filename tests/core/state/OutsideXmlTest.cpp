// XML text that reaches the engine from outside its file layer (hiscore server replies, the
// deciphered hiscore file, the reporting server's post settings, the computer specifications)
// passes the same guards as the files the engine loads: text nested past the limit is refused
// with a log line before TinyXML could exhaust the stack or spend minutes on it, and text cut
// inside a UTF-8 sequence is never read past its end.

#include "core/base/Settings.h"
#include "core/base/TCrypt.h"
#include "core/files/XmlShape.h"
#include "core/state/HiscoreFile.h"
#include "core/state/HiscoreReply.h"
#include "core/state/MetricsPosts.h"
#include "core/state/PlayerFiles.h"
#include "core/state/TKvHiscores.h"
#include "core/state/TMetricsFile.h"
#include "tests/core/state/PlayerRecordsTest.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace HV50
{
namespace
{

// Elements nested `depth` deep around the inner text.
std::string Nested(int depth, const std::string& inner = std::string())
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

class OutsideXmlTest : public PlayerRecordsTest
{
protected:
    // Log lines of texts refused for their nesting.
    std::size_t Refusals() const
    {
        const std::string log = LogText();
        const std::string line = "its elements nest deeper than 256";
        std::size_t count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    // The hiscore file's bytes for any text: the text with its NUL, enciphered, then the enciphered
    // XOR checksum of those bytes, as the game writes it.
    std::string ForgedHiscoreFile(const std::string& text)
    {
        TCrypt cipher(kKey);
        const std::string body = EncipherBytes(cipher, text + '\0');
        std::array<char, 4> sum{};
        for (std::size_t i = 0; i < body.size(); ++i)
            sum[i % 4] = static_cast<char>(sum[i % 4] ^ body[i]);
        return body + EncipherBytes(cipher, std::string(sum.data(), sum.size()));
    }
};

TEST_F(OutsideXmlTest, EveryReaderRefusesTextNestedPastTheLimitWithALogLine)
{
    // Deep enough to exhaust the stack or take minutes unguarded, or, for the readers that would
    // survive it, to show whether the guard ran.
    const std::string deep = Nested(100000);
    const std::string settings =
        "<settings><disablepostmetrics until=\"-1\"/>" + Nested(kXmlMaxDepth + 10) + "</settings>";
    std::filesystem::create_directories(m_folder / "user");
    const struct
    {
        const char* reader;
        std::function<bool()> read; // true when the reader took the text
    } cases[] = {
        {"server reply",
         [&]
         {
             TiXmlDocument document;
             TString message;
             return CheckHiscoreReply(("<hiscore>" + deep + "</hiscore>").c_str(), document, message);
         }},
        {"hiscore text",
         [&]
         {
             THiscoreData data;
             return ParseHiscoreText(("<user player='ann' name='a' pass='p'/>" + deep).c_str(), data);
         }},
        {"post settings",
         [&]
         {
             m_folder.Write("user/postsettings.xml", settings);
             return IsPostMetricsDisabled();
         }},
        {"computer specifications",
         [&]
         {
             SetSetting("specs", ("<specs><Cpu>x</Cpu>" + Nested(kXmlMaxDepth + 10) + "</specs>").c_str());
             {
                 // Written as the recorder goes.
                 TMetricsFile metrics;
                 metrics.SetDataFolder((m_folder / "user").c_str());
             }
             return FileBytes(UserFile("metrics.txt")).value_or("").find("Cpu") != std::string::npos;
         }},
    };
    for (const auto& c : cases)
    {
        const std::size_t before = Refusals();
        EXPECT_FALSE(c.read()) << c.reader;
        EXPECT_EQ(Refusals(), before + 1) << c.reader << ": " << LogText();
    }
}

TEST_F(OutsideXmlTest, AForgedHiscoreFileIsSetAsideAndTheGameStartsWithAnEmptyTable)
{
    const std::string forged = ForgedHiscoreFile("<score name=''><row score='9' name='ann'/></score>" + Nested(300000));
    m_folder.Write("user/hiscore.dat", forged);
    {
        TKvHiscores hiscores(true);
        hiscores.SetPlayerValue(TKvHiscores::PlayerName, "ann");
        EXPECT_FALSE(hiscores.GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
        EXPECT_TRUE(LogHas("does not hold readable score data")) << LogText();
        EXPECT_TRUE(LogHas("kept as " + UserFile("hiscore.dat.bad"))) << LogText();
        EXPECT_EQ(FileBytes(UserFile("hiscore.dat.bad")), forged);
        hiscores.AddScore(7, false, "");
    }
    TCrypt cipher(kKey);
    THiscoreData saved;
    ASSERT_EQ(DecodeHiscoreFile(FileBytes(UserFile("hiscore.dat")).value_or(""), cipher, saved),
              THiscoreFileState::Loaded);
    ASSERT_EQ(saved.tables[""].size(), 1u);
    EXPECT_EQ(saved.tables[""][0].score, 7);

    // A file whose text is not XML at all goes the same way.
    std::filesystem::remove(UserFile("hiscore.dat.bad"));
    m_folder.Write("user/hiscore.dat", ForgedHiscoreFile("<score name='' <row"));
    TKvHiscores again(true);
    EXPECT_TRUE(std::filesystem::exists(UserFile("hiscore.dat.bad")));
}

TEST_F(OutsideXmlTest, WhateverLoadsIsSavedReadable)
{
    const struct
    {
        const char* text;    // after the keeper's table
        const char* account; // the account name of player "p" read back after a save
    } cases[] = {
        {"<user player='p' name=\xF3/>", "\xEF\xBF\xBD"},
        {"<user player='p' name='a\xF3\xA5n'/>", "a\xEF\xBF\xBD\xEF\xBF\xBDn"},
        {"<user player='p' name='\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80'/>",
         "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"<user player='p' name='&amp;#x41 &amp;#x42;'/>", "&#x41 &#x42;"},
        {"<user player='p' name='tab&#x9;\xC3\xA9'/>", "tab\t\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::filesystem::remove_all(m_folder / "user");
        std::filesystem::create_directories(m_folder / "user");
        m_folder.Write("user/hiscore.dat",
                       ForgedHiscoreFile(
                           std::string("<score name=''><row score='500' name='keeper'/></score>") + c.text));
        {
            TKvHiscores hiscores(true);
            hiscores.SetPlayerValue(TKvHiscores::PlayerName, "p");
            ASSERT_TRUE(hiscores.GetAccount(nullptr, nullptr)) << LogText();
            hiscores.AddScore(7, false, "");
        }
        TCrypt cipher(kKey);
        THiscoreData saved;
        ASSERT_EQ(DecodeHiscoreFile(FileBytes(UserFile("hiscore.dat")).value_or(""), cipher, saved),
                  THiscoreFileState::Loaded);
        EXPECT_EQ(saved.tables[""].size(), 2u);
        EXPECT_EQ(saved.accounts["p"].account, c.account);
        TKvHiscores again(true);
        EXPECT_FALSE(std::filesystem::exists(UserFile("hiscore.dat.bad")));
    }
}

TEST_F(OutsideXmlTest, TextEndingInsideAUtf8SequenceIsReadNoFurther)
{
    // The reply ends in lead bytes of three-byte sequences: each claims bytes past the text.
    for (const std::string& tail : {std::string("\xe4\xe4\xe4\xe4\xe4\xe4W\xe4"), std::string("\xf0"),
                                    std::string("<a b='\xe4"), std::string("<a>\xef\xbb")})
    {
        const std::string reply = "<hiscore><message>" + std::string(200, '\xff') + tail;
        // An exact-size heap copy, so that a read past its end is caught.
        const std::unique_ptr<char[]> copy(new char[reply.size() + 1]);
        std::memcpy(copy.get(), reply.c_str(), reply.size() + 1);
        TiXmlDocument document;
        TString message;
        EXPECT_FALSE(CheckHiscoreReply(copy.get(), document, message));
        THiscoreData data;
        EXPECT_FALSE(ParseHiscoreText(copy.get(), data));
        EXPECT_TRUE(data.tables.empty());
    }
}

} // namespace
} // namespace HV50
