/*
 * Connects the options dialog's controls with the stored preferences and the sound system.
 * PostChildrenInit fills the controls once the children exist, OnMessage turns slider messages
 * into group volumes, and SaveVolumes writes the levels back. The table kVolumeSliders drives all
 * three, so a further volume needs one more row there.
 */
#include "game/app/TOptions.h"

#include "core/sound/TSoundManager.h"
#include "core/ui/TButton.h"
#include "core/ui/TMessage.h"
#include "core/ui/TSlider.h"
#include "game/app/CGameApplication.h"
#include "game/app/FindWindow.h"
#include "game/app/GameStartup.h"
#include "game/app/ObjectLuaGlobals.h"
#include "game/app/SoundLevels.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "game/framework/qlIPrefsDB.h"

namespace HV50
{
namespace
{

constexpr int kCurrentPlayer = -2;

// One volume control: the slider's window name, the preference that stores its level and the sound
// group it sets.
struct TVolumeSlider
{
    const char* slider;
    const char* preference;
    int group;
};

// Effects play in group 0, music in group 1.
constexpr TVolumeSlider kVolumeSliders[] = {
    {"sfxlevelslider", "soundlevel", 0},
    {"musiclevelslider", "musiclevel", 1},
};

qlIPrefsDB* Prefs()
{
    CGameApplication* game = GetGameApplication();
    // Null without a game object, in which case the callers leave the preferences alone.
    return game ? game->GetPrefsDB().get() : nullptr;
}

} // namespace

TOptions::TOptions()
    : m_globals(std::make_unique<ObjectLuaGlobals>(
          this, std::initializer_list<ObjectLuaGlobals::TGlobal>{
                    {"SaveVolumes", ObjectLuaGlobals::Thunk<&TOptions::SaveVolumes>()}}))
{
}

TOptions::~TOptions() = default;

void TOptions::PostChildrenInit(const TWindowStyle& style)
{
    TWindow::PostChildrenInit(style);
    // The screen mode comes from the platform, so it is set even when there are no preferences; a
    // control the dialog lacks is simply passed over.
    if (TButton* fullScreen = FindChildOfKind<TButton>(*this, "fullscreen"))
    {
        int width = 0;
        int height = 0;
        bool full = false;
        GetPlatform()->GetDisplayInfo(&width, &height, &full);
        fullScreen->SetToggleState(full);
    }
    qlIPrefsDB* prefs = Prefs();
    if (!prefs)
        return;
    if (TButton* mute = FindChildOfKind<TButton>(*this, "mutebox"))
        mute->SetToggleState(prefs->GetInt("soundoff", 0, kCurrentPlayer) == 1);
    for (const TVolumeSlider& volume : kVolumeSliders)
        if (TSlider* slider = FindChildOfKind<TSlider>(*this, volume.slider))
        {
            const int level = prefs->GetInt(volume.preference, kDefaultSoundLevel, kCurrentPlayer);
            // Preferences hold thousandths: a stored 750 sets the slider to 0.75, and SaveVolumes
            // turns that back into 750.
            slider->SetValue(static_cast<float>(level / 1000.0), true);
        }
}

bool TOptions::OnMessage(TMessage* message)
{
    if (message->GetType() != TMessage::kSliderValChanged)
        return false;
    for (const TVolumeSlider& volume : kVolumeSliders)
    {
        // Moves are matched by window name; a slider outside the table falls through to false, as
        // unhandled.
        if (message->GetName() != volume.slider)
            continue;
        TSlider* slider = FindChildOfKind<TSlider>(*this, volume.slider);
        if (!slider)
            return false;
        if (TSoundManager* sound = TSoundManager::GetInstance())
            sound->SetGroupVolume(volume.group, slider->GetValue());
        return true;
    }
    return false;
}

void TOptions::SaveVolumes()
{
    qlIPrefsDB* prefs = Prefs();
    if (!prefs)
        return;
    for (const TVolumeSlider& volume : kVolumeSliders)
        if (TSlider* slider = FindChildOfKind<TSlider>(*this, volume.slider))
            prefs->SetInt(volume.preference, static_cast<int>(slider->GetValue() * 1000.0), kCurrentPlayer,
                          true);
}

} // namespace HV50
