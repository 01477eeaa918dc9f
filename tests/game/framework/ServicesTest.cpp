/*
 * Checks which services the global getters hand out: fixed-answer stubs at first, the engine's own
 * once stub mode is cleared, and recording fakes while a ScopedFrameworkFakes is alive. The
 * getters choose at the time of the call, so objects obtained earlier keep the behaviour they were
 * made with. Further tests cover the version text, the float rounding of the maths calls, and the
 * fake platform's folder tree. The tests count on starting in stub mode, which
 * ClearFrameworkStubMode ends.
 */
#include "core/files/ProgramPaths.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlCPlatformKV.h"
#include "game/framework/qlCPlatformZT.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFile.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIPrefsDB.h"
#include "game/framework/qlIRenderer.h"
#include "game/framework/qlIStringTable.h"
#include "game/framework/qlIWindowManager.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Each test runs in a process of its own, so each starts in stub mode.

TEST(ServicesTest, StubModeAnswersTheFixedValuesUntilCleared)
{
    ASSERT_TRUE(IsFrameworkStubMode());
    qlIPlatform* stub = GetPlatform();
    EXPECT_EQ(stub->GetVersionString(), "fail");
    EXPECT_EQ(stub->Random(), 37u);
    EXPECT_EQ(stub->GetTime(), 3456u);
    EXPECT_EQ(stub->CreateStringTable()->GetString("ANY"), "testString");
    EXPECT_EQ(stub->CreateStringTable()->GetMissingText(), "#####");
    // The stub leaves the outputs alone, so the starting values -1 and true must survive the call.
    int width = -1;
    bool full = true;
    stub->GetDisplayInfo(&width, nullptr, &full);
    EXPECT_EQ(width, -1);
    EXPECT_TRUE(full);
    // Repeated calls give the same object while the mode does not change.
    EXPECT_EQ(GetPlatform(), stub);

    const auto prefs = GetEngineFactory()->CreatePrefsDB();
    EXPECT_EQ(prefs->GetNumUsers(), 0);
    EXPECT_EQ(prefs->GetCurrentUser(), 0);
    // The stub ignores the caller's defaults: "NULL" comes back instead of "default", and 0
    // instead of 750 below.
    EXPECT_EQ(prefs->GetString("name", "default", -2), "NULL");
    EXPECT_EQ(prefs->GetInt("soundlevel", 750, -2), 0);
    const auto file = GetEngineFactory()->CreateFile();
    // A stub file opens whatever the name and then reports a length of 0, so success here does not
    // mean the file exists.
    EXPECT_TRUE(file->Open("missing.txt", 0));
    EXPECT_EQ(file->GetLength(), 0);

    // Cleared only after prefs and file were made, so the last checks can show that both still act
    // as stubs.
    ClearFrameworkStubMode();
    EXPECT_FALSE(IsFrameworkStubMode());
    qlIPlatform* engine = GetPlatform();
    EXPECT_NE(engine, stub);
    EXPECT_NE(engine->GetVersionString(), "fail");
    EXPECT_TRUE(GetEngineFactory()->CreateFile()->Open("missing.txt", 0) == false);
    // What the stubs made keeps its stub behaviour.
    EXPECT_EQ(prefs->GetString("name", "default", -2), "NULL");
    EXPECT_TRUE(file->Open("missing.txt", 0));
}

TEST(ServicesTest, TheEngineVersionIsTheFirstThreeParts)
{
    // The -1 values mark parts that were not read. sscanf returns how many it converted, so 4
    // means the whole version was parsed.
    int parts[4] = {-1, -1, -1, -1};
    ASSERT_EQ(
        std::sscanf(GetProgramVersion().c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]),
        4);
    qlCPlatformKV platform;
    EXPECT_EQ(platform.GetVersionString(), TString::Printf("%d.%d.%d", parts[0], parts[1], parts[2]));
}

TEST(ServicesTest, TheMathsRoundsDoubleResultsToFloat)
{
    qlCPlatformKV engine;
    qlCPlatformZT stub;
    // Both platforms go through the same interface and must agree to the last bit, hence the exact
    // comparisons.
    for (qlIPlatform* platform : {static_cast<qlIPlatform*>(&engine), static_cast<qlIPlatform*>(&stub)})
    {
        // The angle is a quarter turn, pi / 2, and 1.5707964 is the float nearest to it.
        EXPECT_EQ(platform->Atan2(1.0f, 0.0f), 1.5707964f);
        // The expected value is worked out in double and rounded once at the end, which may differ
        // in the last bit from a calculation done in float.
        EXPECT_EQ(platform->Sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
        EXPECT_EQ(platform->Exp(1.0f), static_cast<float>(std::exp(1.0)));
        EXPECT_EQ(platform->Sin(0.5f), static_cast<float>(std::sin(0.5)));
        EXPECT_EQ(platform->Cos(0.5f), static_cast<float>(std::cos(0.5)));
    }
}

TEST(ServicesTest, TheInstallerReplacesTheServicesAndRestoresThem)
{
    // The current services are noted before the block, so that the checks after it can compare the
    // very same pointers.
    qlIPlatform* before = GetPlatform();
    qlIEngineFactory* factoryBefore = GetEngineFactory();
    qlIWindowManager* managerBefore = GetWindowManager();
    qlIRenderer* rendererBefore = GetRenderer();
    qlCAudioManagerKV* audioBefore = qlCAudioManagerKV::GetInstance();
    {
        // Construction installs the fakes and the end of this block takes them out again, so the
        // order of the checks around the closing brace matters.
        ScopedFrameworkFakes fakes;
        fakes.platform.time = 500;
        fakes.platform.randomValues = {4, 9};
        EXPECT_EQ(GetPlatform()->GetTime(), 500u);
        EXPECT_EQ(GetPlatform()->Random(), 4u);
        EXPECT_EQ(GetPlatform()->Random(), 9u);
        // The listed values are handed out in order; once 4 and 9 are used up the fake answers 0.
        EXPECT_EQ(GetPlatform()->Random(), 0u);
        EXPECT_EQ(GetEngineFactory(), &fakes.factory);
        EXPECT_EQ(GetWindowManager(), &fakes.windowManager);
        EXPECT_EQ(GetRenderer(), &fakes.renderer);

        // The fakes hold what the game stores and asks for.
        GetEngineFactory()->CreatePrefsDB()->SetInt("level", 3, -1, true);
        // The value was written through a database from the factory and is read back through the
        // fake's own member, so both reach the same stored data.
        EXPECT_EQ(fakes.factory.prefs->GetInt("level", 0, -1), 3);
        // The single SetInt, made with true as its last argument, counts as one commit.
        EXPECT_EQ(fakes.factory.prefs->commits, 1);
        // Called once before the texts are filled in. The later CreateStringTable calls then
        // answer from that same set of texts.
        fakes.platform.CreateStringTable();
        fakes.platform.strings->texts["HELLO"] = "Hello";
        EXPECT_EQ(GetPlatform()->CreateStringTable()->GetString("HELLO"), "Hello");
        EXPECT_EQ(GetPlatform()->CreateStringTable()->GetString("MISSING"), "#####");
        (*fakes.factory.files)["data/level.txt"] = "abc";
        const auto file = GetEngineFactory()->CreateFile();
        ASSERT_TRUE(file->Open("data/level.txt", 0));
        // The zeroed buffer ends the text: Read copies 3 of the 8 bytes asked for, and the byte
        // after them is still 0, which the string comparison needs.
        char bytes[8] = {};
        EXPECT_EQ(file->Read(bytes, 8), 3);
        EXPECT_STREQ(bytes, "abc");
        EXPECT_FALSE(GetEngineFactory()->CreateFile()->Open("other.txt", 0));

        GetRenderer()->BeginDraw();
        GetRenderer()->Begin2d();
        GetRenderer()->End2d();
        GetRenderer()->EndDraw();
        EXPECT_EQ(fakes.renderer.calls,
                  (std::vector<std::string>{"BeginDraw", "Begin2d", "End2d", "EndDraw"}));

        // Sounds the game plays are recorded with their flags, not played.
        ASSERT_EQ(qlCAudioManagerKV::GetInstance(), &fakes.audio);
        qlCAudioManagerKV::GetInstance()->PlaySound("audio/music/theme.ogg", true, true);
        qlCAudioManagerKV::GetInstance()->PlaySound("audio/sfx/find.ogg", false, false);
        qlCAudioManagerKV::GetInstance()->StopAll();
        EXPECT_EQ(fakes.audio.plays,
                  (std::vector<RecordingAudioManager::Play>{{"audio/music/theme.ogg", true, true},
                                                            {"audio/sfx/find.ogg", false, false}}));
        // StopAll goes into the general call list, while plays have a list of their own with the
        // path and both flags.
        EXPECT_EQ(fakes.audio.calls.back(), "StopAll");
        EXPECT_EQ(fakes.audio.GetNumLoaded(), 0u);
    }
    EXPECT_EQ(qlCAudioManagerKV::GetInstance(), audioBefore);
    EXPECT_EQ(GetPlatform(), before);
    EXPECT_EQ(GetEngineFactory(), factoryBefore);
    EXPECT_EQ(GetWindowManager(), managerBefore);
    EXPECT_EQ(GetRenderer(), rendererBefore);
    // 37 is the stub's fixed number, so the stub is answering again and the fake's list is out of
    // use.
    EXPECT_EQ(GetPlatform()->Random(), 37u);
}

TEST(ServicesTest, TheFakePlatformKeepsAFolderTree)
{
    FakePlatform platform;
    // Each level on the way is recorded as a folder: save, save/one and save/one/two.
    platform.CreateDirectory("save/one/two");
    // Files are put straight into the set. Such an entry exists but is not a folder, as the checks
    // below show.
    platform.files.insert("save/one/two/game.dat");
    EXPECT_TRUE(platform.IsDirectory("save"));
    // A trailing slash makes no difference to the lookup.
    EXPECT_TRUE(platform.IsDirectory("save/one/"));
    EXPECT_TRUE(platform.IsDirectory("save/one/two"));
    EXPECT_TRUE(platform.FileExists("save/one"));
    EXPECT_TRUE(platform.FileExists("save/one/two/game.dat"));
    EXPECT_FALSE(platform.IsDirectory("save/one/two/game.dat"));
    EXPECT_FALSE(platform.FileExists("elsewhere"));
}

} // namespace
} // namespace HV50
