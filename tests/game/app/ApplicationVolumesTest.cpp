#include "core/sound/TSoundManager.h"
#include "game/app/CGameApplication.h"
#include "tests/core/sound/SoundTestSupport.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The application object on the kit's preferences with a running sound manager.
using ApplicationVolumesTest = SoundManagerTest;

TEST_F(ApplicationVolumesTest, ThePlayersLevelsAndSoundSwitchSetTheGroupAndMasterVolumes)
{
    ScopedFrameworkFakes fakes;
    FakePrefsDB& prefs = *fakes.factory.prefs;
    prefs.SetString("name", "Ada", 0, true);
    prefs.SetInt("soundlevel", 500, 0, true);
    prefs.SetInt("musiclevel", 250, 0, true);
    prefs.SetInt("soundoff", 1, 0, true);
    prefs.SetString("name", "Brin", 1, true);
    prefs.SetCurrentUser(0);

    CGameApplication game(nullptr);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(-1), 0.0f) << "sound off: master silent";
    game.SetCurrentUser(1); // no stored levels: 750 of 1000 each, sound on
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(-1), 1.0f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(0), 0.75f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(1), 0.75f);
    game.SetCurrentUser(0);
    m_manager->SetMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(0), 0.5f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(1), 0.25f);

    // Without a game-state store the new switch itself decides.
    game.ToggleSoundMute();
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(-1), 1.0f);
    game.ToggleSoundMute();
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(-1), 0.0f);
}

} // namespace
} // namespace HV50
