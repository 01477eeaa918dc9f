#pragma once

#include "core/base/Settings.h"
#include "core/sound/TSoundManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/DialogWindowTypes.h"
#include "game/app/GameStartup.h"
#include "tests/core/ui/WidgetTestSupport.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"

#include <memory>
#include <string>

namespace HV50
{

// The window-script fixture with the game's dialog types registered, the application object on
// the kit's in-memory preferences (players added through Player), the kit's platform and
// renderer, and a sound manager for the volumes.
class DialogTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        SetSetting("encryptionkey", "dialogsTESTKEY");
        m_sound = std::make_unique<TSoundManager>();
        RegisterMenuDialogTypes(*m_windows);
        RegisterDialogWidgetTypes(*m_windows);
        CreateGameApplication();
    }
    void TearDown() override
    {
        // The windows and the application clear their globals while the script lives.
        m_windows->Shutdown();
        DestroyGameApplication();
        WidgetTest::TearDown();
        m_sound.reset();
    }

    FakePrefsDB& Prefs() { return *m_fakes.factory.prefs; }
    // Adds a player with that name and makes it current.
    void Player(const char* name) { GetGameApplication()->CreateNewUser(name); }
    // Runs the Lua text inside a dialog pushed for it: the dialog's windows are made in it.
    void Dialog(const std::string& windows)
    {
        ASSERT_TRUE(Run("dialogId = PushModal('dialog') MakeDialog{" + windows + "}")) << LogText();
    }
    template <class TClass> TClass* Window(const char* name)
    {
        TWindow* window = m_windows->GetTopModal()->FindChild(name, -1);
        return window && window->IsKindOf(TClass::ClassId()) ? static_cast<TClass*>(window) : nullptr;
    }

    ScopedFrameworkFakes m_fakes;
    std::unique_ptr<TSoundManager> m_sound;
};

} // namespace HV50
