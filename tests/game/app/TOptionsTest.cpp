/*
 * Opens the options window on a small script dialog and checks how its buttons and sliders relate
 * to the stored preferences and the sound groups. Opening reads the stored values into the
 * controls, moving a slider changes the group volume at once, and the Lua function SaveVolumes
 * writes the levels back. Levels are stored in thousandths, while sliders and volumes run from 0
 * to 1.
 */
#include "core/ui/TButton.h"
#include "core/ui/TSlider.h"
#include "game/app/TOptions.h"
#include "tests/game/app/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The options window finds its controls by these names, so they must stay as they are.
constexpr char kOptions[] = R"(
  OptionsWindow{name = 'options', w = 400, h = 300,
    Button{name = 'fullscreen', type = kToggle, w = 20, h = 20},
    Button{name = 'mutebox', type = kToggle, y = 30, w = 20, h = 20},
    Slider{name = 'sfxlevelslider', y = 60, w = 200, h = 20},
    Slider{name = 'musiclevelslider', y = 90, w = 200, h = 20},
  })";

using OptionsTest = DialogTest;

TEST_F(OptionsTest, OpeningShowsTheScreenModeTheSoundSwitchAndTheStoredLevels)
{
    struct Case
    {
        int soundOff;
        bool fullScreen;
        bool muteShown;
    };
    Player("Ada");
    // Only a stored value of 1 shows the mute box as on; the row with 2 leaves it off just as 0
    // does.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "soundoff " << c.soundOff);
        Prefs().SetInt("soundoff", c.soundOff, -2, true);
        m_fakes.platform.fullScreen = c.fullScreen;
        Dialog(kOptions);
        EXPECT_EQ(Window<TButton>("fullscreen")->IsOn(), c.fullScreen);
        EXPECT_EQ(Window<TButton>("mutebox")->IsOn(), c.muteShown);
        // Closes the dialog so that the names find the next round's window.
        Run("DoPopModal(dialogId)");
    }
}

TEST_F(OptionsTest, ANewPlayersSlidersStandAtThreeQuartersAndStoredLevelsShowAsTheyAre)
{
    Player("Ada");
    // Removes the stored levels of the only player, so the sliders have to fall back on their
    // default.
    Prefs().users[0].erase("soundlevel");
    Prefs().users[0].erase("musiclevel");
    Dialog(kOptions);
    EXPECT_FLOAT_EQ(Window<TSlider>("sfxlevelslider")->GetValue(), 0.75f);
    EXPECT_FLOAT_EQ(Window<TSlider>("musiclevelslider")->GetValue(), 0.75f);
    Run("DoPopModal(dialogId)");

    // 200 thousandths show as 0.2 and 1000 as the full 1.0, so a stored level wins over the
    // default.
    Prefs().SetInt("soundlevel", 200, -2, true);
    Prefs().SetInt("musiclevel", 1000, -2, true);
    Dialog(kOptions);
    EXPECT_FLOAT_EQ(Window<TSlider>("sfxlevelslider")->GetValue(), 0.2f);
    EXPECT_FLOAT_EQ(Window<TSlider>("musiclevelslider")->GetValue(), 1.0f);
    EXPECT_TRUE(m_unsent.empty()) << "setting the sliders posts no change";
}

TEST_F(OptionsTest, AMovedSliderIsHeardAtOnceButOnlySaveVolumesStoresIt)
{
    Player("Ada");
    Dialog(kOptions);
    Window<TSlider>("sfxlevelslider")->SetValue(0.4567f, false);
    Window<TSlider>("musiclevelslider")->SetValue(0.1f, false);
    EXPECT_FLOAT_EQ(m_sound->GetGroupVolume(0), 0.4567f);
    EXPECT_FLOAT_EQ(m_sound->GetGroupVolume(1), 0.1f);
    // 750 rather than the fallback of -1 shows that the earlier level is still stored.
    EXPECT_EQ(Prefs().GetInt("soundlevel", -1, -2), 750) << "not stored before SaveVolumes";
    EXPECT_EQ(Prefs().GetInt("musiclevel", -1, -2), 750);

    ASSERT_TRUE(Run("SaveVolumes()"));
    // 0.4567 makes 456.7 thousandths, and the fraction is cut off, not rounded.
    EXPECT_EQ(Prefs().GetInt("soundlevel", -1, -2), 456);
    EXPECT_EQ(Prefs().GetInt("musiclevel", -1, -2), 100);
}

TEST_F(OptionsTest, SaveVolumesBelongsToTheNewestWindowUntilItGoes)
{
    Player("Ada");
    Dialog(kOptions);
    // Taken before the second dialog opens, since the same name finds the newer window afterwards.
    TWindow* first = Window<TOptions>("options");
    Dialog(kOptions);
    Window<TSlider>("sfxlevelslider")->SetValue(0.3f, true);
    // The first window going leaves the newer window's function in place.
    first->GetParent()->RemoveChild(first);
    // Only queued here; the window is gone after the deferred destruction has been processed.
    m_windows->SafeDestroyWindow(first);
    m_windows->ProcessDeferredDestroy();
    ASSERT_EQ(Eval("type(SaveVolumes)"), "function");
    ASSERT_TRUE(Run("SaveVolumes()"));
    // 0.3 was set on the newer window's slider, so 300 shows that the function still serves that
    // window.
    EXPECT_EQ(Prefs().GetInt("soundlevel", -1, -2), 300);
    Run("DoPopModal(dialogId)");
    m_windows->ProcessDeferredDestroy();
    // Once the window that owns the function has gone, its name is cleared from Lua as well.
    EXPECT_EQ(Eval("type(SaveVolumes)"), "nil");
}

} // namespace
} // namespace HV50
