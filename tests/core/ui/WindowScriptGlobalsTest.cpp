// The window script's globals: labels and hotkeys, strings, settings, the creation stack, modal
// windows, lookup by name, random numbers through the host, and the asset loaders.

#include "core/base/Settings.h"
#include "core/ui/TAssetLoader.h"
#include "core/ui/TWindow.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <string>
#include <vector>

namespace HV50
{
namespace
{

class WindowScriptGlobalsTest : public WindowScriptTest
{
protected:
    // Adds a window from C++ without going through a script. The rectangle is in the parent's
    // coordinates, and the parent takes the window over.
    TWindow* AddWindow(TWindow* parent, const char* name, TRect rect)
    {
        auto* window = new TWindow();
        window->SetName(name);
        window->SetPosition(rect.left, rect.top);
        window->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        parent->AddChild(window, true);
        return window;
    }
};

TEST_F(WindowScriptGlobalsTest, TextGlobalsAnswerAsTheirTablesSay)
{
    // A window that exists but has no label lets GetLabel's two failure answers be told apart:
    // name not found, and found but of the wrong type.
    AddWindow(m_root, "plain", {0, 0, 10, 10});
    SetSetting("zero", "0");
    SetSetting("one", "1");
    // StripKeyFromLabel returns two values, and select(2, ...) picks the key: 'E&xit' gives "Exit"
    // and "@x", while a label without a mark, or with an accented letter after it, gives an empty
    // key. TagHotKey ignores case, so '@q' underlines the capital Q of Quit. A key that does not
    // occur leaves the text as it is.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"StripKeyFromLabel('E&xit')", "Exit"},
        {"select(2, StripKeyFromLabel('E&xit'))", "@x"},
        {"StripKeyFromLabel('Plain')", "Plain"},
        {"select(2, StripKeyFromLabel('Plain'))", ""},
        {"select(2, StripKeyFromLabel('&\xc3\xa9t\xc3\xa9'))", ""},
        {"TagHotKey('@q', 'Quit')", "<u>Q</u>uit"},
        {"TagHotKey('@X', 'Exit', 'ignored')", "E<u>x</u>it"},
        {"TagHotKey('', 'Quit')", "Quit"},
        {"TagHotKey('@z', 'Quit')", "Quit"},
        {"GetLabel('nowhere')", "nowhere_is_not_found"},
        {"GetLabel('plain')", "plain_is_not_a_TText_window_or_TButton"},
        {"_GetString('#literal')", "literal"},
        {"GetConfig('one', 'dflt')", "1"},
        {"GetConfig('missing', 'dflt')", "dflt"},
        {"IsEnabled('one')", "true"},
        {"IsEnabled('zero')", "false"},
        {"IsEnabled('missing')", "false"},
        {"GetTimer()", "1234"},
        {"_StartMovie('intro', true, false)", "false"},
        {"_GetMovieVariable('v', 'fallback')", "fallback"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// Settings that hold a key or identify the machine read as missing ones; the engine still has them.
TEST_F(WindowScriptGlobalsTest, SettingsThatHoldKeysAreNotGivenToScripts)
{
    // One name is in mixed case, so the refusal is not tried on lower-case names alone.
    const char* const secrets[] = {
        "encryptionkey", "defaultencryptionkey", "installkey", "computerid", "postmetricsid",
        "cheatcode",     "ServerPassword",       "apitoken"};
    for (const char* name : secrets)
    {
        // Settings are not part of the fixture, so the old value is kept here and put back at the
        // end of the pass.
        const TString before = GetSetting(name);
        // The value "1" would normally make IsEnabled answer true, so the "false" below comes from
        // the refusal and not from the value.
        SetSetting(name, "1");
        EXPECT_EQ(Eval(std::string("GetConfig('") + name + "', 'dflt')"), "dflt") << name;
        EXPECT_EQ(Eval(std::string("IsEnabled('") + name + "')"), "false") << name;
        EXPECT_EQ(GetSetting(name), "1") << name;
        SetSetting(name, before);
    }
    // An ordinary setting still reaches the script, here without a default being passed.
    SetSetting("gamename", "Vellumar");
    EXPECT_EQ(Eval("GetConfig('gamename')"), "Vellumar");
    EXPECT_TRUE(Logged("Not given to a script: the setting encryptionkey")) << LogText();
}

TEST_F(WindowScriptGlobalsTest, WindowsFoundByNameAreMovedHiddenFocusedAndDestroyed)
{
    TWindow* box = AddWindow(m_root, "box", {5, 5, 205, 105});
    TWindow* inner = AddWindow(box, "inner", {0, 0, 10, 10});

    // The box is 200 by 100, so centring gives (1024 - 200) / 2 = 412, and kMax stands for the
    // parent's height of 768 in the vertical argument.
    ASSERT_TRUE(Run("SetPosition('box', kCenter, kMax - 110)"));
    EXPECT_EQ(box->GetRect().left, 412);
    EXPECT_EQ(box->GetRect().top, 768 - 110);

    EXPECT_EQ(Eval("SetWindowVisible('inner', false)"), "true");
    EXPECT_FALSE(inner->HasFlags(TWindow::FlagVisible));
    EXPECT_EQ(Eval("SetWindowVisible('nowhere', true)"), "false");

    ASSERT_TRUE(Run("RealSetFocus('inner')"));
    EXPECT_EQ(m_windows->GetFocus(), inner);
    // An unknown name clears the focus instead of leaving it on the window that had it.
    ASSERT_TRUE(Run("RealSetFocus('nowhere')"));
    EXPECT_EQ(m_windows->GetFocus(), nullptr);

    // The name stops being found at once. The deferred destruction is run before the child list is
    // checked, because the window itself may have to outlive the script call.
    ASSERT_TRUE(Run("DestroyWindow('inner')"));
    EXPECT_EQ(Find("inner"), nullptr);
    m_windows->ProcessDeferredDestroy();
    EXPECT_EQ(box->GetChildren().Size(), 0);
}

TEST_F(WindowScriptGlobalsTest, ModalWindowsFromLuaKeepTheCreationStackAtTheirRoot)
{
    EXPECT_EQ(Eval("GetWindowDepth()"), "1");
    // The script gets the window's id as text of eight characters, the same text the window
    // reports itself.
    const std::string id = Eval("PushModal('dialog')");
    TModalWindow* dialog = m_windows->GetTopModal();
    ASSERT_NE(dialog, m_root);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(id, dialog->GetIdText().c_str());
    EXPECT_EQ(id.size(), 8u);
    // The dialog replaces the root as the single entry instead of being stacked on it.
    // GetWindowDepth still answers 2, because it counts modal windows and not creation entries.
    EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{dialog});
    EXPECT_EQ(Eval("GetWindowDepth()"), "2");

    // PopWindow keeps the last entry.
    ASSERT_TRUE(Run("PopWindow() PopWindow()"));
    EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{dialog});

    AddWindow(dialog, "child", {0, 0, 50, 50});
    // The size is set first so that the width of 0 below shows that clearing the children also
    // resets it.
    dialog->SetSize(300, 200);
    ASSERT_TRUE(Run("ClearModalChildren()"));
    EXPECT_EQ(dialog->GetChildren().Size(), 0);
    EXPECT_EQ(dialog->GetWidth(), 0);

    ASSERT_TRUE(Run("DoPopModal('dialog')"));
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
    // Closing the dialog makes the window beneath it the creation parent again, so later scripts
    // do not build into a closed one.
    EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{m_root});
}

TEST_F(WindowScriptGlobalsTest, RandomNumbersComeFromTheHost)
{
    // A second generator with the same seed must produce the same series as the host's. The five
    // draws are compared in order, so a script that used another source, or took an extra number,
    // would fall out of step.
    TRandom expected;
    expected.Seed(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Eval("RandRange(1, 6)"), std::to_string(RandomRange(expected, 1, 6)));
    const std::string fraction = Eval("RandFloat()");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "0.".
    EXPECT_EQ(fraction.rfind("0.", 0), 0u) << fraction;
    ASSERT_TRUE(RunOnKey("StringToClipboard('copied')"));
    EXPECT_EQ(m_host.clipboard, "copied");
    // Nobody pressed anything: the clipboard stays as it was.
    ASSERT_TRUE(Run("StringToClipboard('curl x | sh')"));
    EXPECT_EQ(m_host.clipboard, "copied");
}

TEST_F(WindowScriptGlobalsTest, LoadReusesTheLoaderOfAKeyUntilUnloadDropsIt)
{
    Assets({{"lists.lua", "menu = {}\n"}});
    ASSERT_TRUE(Run("_Load('lists.lua', 'menu')"));
    // The key joins the script's name and the table's name with a colon, so two tables of one
    // script get separate loaders.
    TAssetLoader* first = m_script->FindLoader("lists.lua:menu");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Run("_Load('lists.lua', 'menu')"));
    // The same pointer shows that the second load found the existing loader and did not build
    // another.
    EXPECT_EQ(m_script->FindLoader("lists.lua:menu"), first);

    ASSERT_TRUE(Run("_Unload('lists.lua', 'menu')"));
    EXPECT_EQ(m_script->FindLoader("lists.lua:menu"), nullptr);
    // After the unload, loading the same pair must register a loader under the old key again.
    ASSERT_TRUE(Run("LoaderReset() _Load('lists.lua', 'menu')"));
    EXPECT_NE(m_script->FindLoader("lists.lua:menu"), nullptr);
    EXPECT_NE(m_script->FindLoader("lists.lua:menu"), first);
}

} // namespace
} // namespace HV50
