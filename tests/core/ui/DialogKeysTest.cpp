// Dialog keys: hotkeys by normalised name, the swallowed character of a hotkey press, and Enter
// and Escape pressing the default and cancel buttons.

#include "core/ui/TButton.h"
#include "core/ui/TKeyCodes.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TWindowStyle.h"
#include "tests/core/ui/WidgetTestSupport.h"

namespace HV50
{
namespace
{

class DialogKeysTest : public WidgetTest
{
protected:
    // The button-press messages the recorder saw.
    static int PressesOf(const RecorderWindow* recorder, const std::string& name)
    {
        int count = 0;
        for (const std::string& note : recorder->notes)
            count += note == "3:" + name ? 1 : 0;
        return count;
    }
};

TEST(NormaliseHotkeyTest, ModifiersTakeOneOrderAndSingleKeysUpperCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl-s", "ctrl-S"},
        {"control-S", "ctrl-S"},
        {"ctrl-s", "ctrl-S"},
        {"alt-shift-x", "shift-alt-X"},
        {"@q", "@Q"},
        {"@Enter", "@enter"},
        {"Enter", "enter"},
        {"F1", "f1"},
        {"shift-ctrl-alt-Left", "shift-ctrl-alt-left"},
        {"@", "@"},
        {"ctrl--", "ctrl--"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(TModalWindow::NormaliseHotkey(name), expected) << name;
}

TEST_F(DialogKeysTest, HotkeysMatchTheirModifiersAndAtKeysMatchAny)
{
    RecorderWindow* recorder = OpenDialog("Button{name = 'any', w = 10, h = 10}, "
                                          "Button{name = 'shifted', w = 10, h = 10}, "
                                          "Button{name = 'help', w = 10, h = 10}");
    ASSERT_TRUE(
        Run("RegisterHotkey('@p', 'any') RegisterHotkey('shift-q', 'shifted') RegisterHotkey('F1', 'help') "
            "RegisterHotkey('ctrl-z', 'missing')"));
    m_host.keyName = "p";
    for (const int modifiers : {0, 1, 2, 4, 7})
        EXPECT_TRUE(m_dialog->OnKeyDown('P', modifiers)) << modifiers;
    m_host.keyName = "q";
    EXPECT_FALSE(m_dialog->OnKeyDown('Q', 0));
    EXPECT_FALSE(m_dialog->OnKeyDown('Q', 2));
    EXPECT_TRUE(m_dialog->OnKeyDown('Q', 1));
    m_host.keyName = "F1";
    EXPECT_TRUE(m_dialog->OnKeyDown(kKeyF1, 0));
    m_windows->DispatchMessages();
    EXPECT_EQ(PressesOf(recorder, "any"), 5);
    EXPECT_EQ(PressesOf(recorder, "shifted"), 1);
    EXPECT_EQ(PressesOf(recorder, "help"), 1);

    // A missing button is logged, and the key still counts as handled.
    ClearLog();
    m_host.keyName = "z";
    EXPECT_TRUE(m_dialog->OnKeyDown('Z', 2));
    EXPECT_TRUE(Logged("ERROR: Hot key button not found. Button:'missing'"));
    // An empty button name removes the key.
    m_dialog->SetHotkey("Control-Z", "");
    EXPECT_FALSE(m_dialog->OnKeyDown('Z', 2));
    // "@Enter" matches the key whose display name is "Enter".
    m_dialog->SetHotkey("@Enter", "help");
    m_host.keyName = "Enter";
    EXPECT_TRUE(m_dialog->OnKeyDown(kKeyEnter, 0));
}

TEST_F(DialogKeysTest, AHotkeysCharacterIsDroppedButTheNextLetterAfterAnFKeyArrives)
{
    RecorderWindow* recorder = OpenDialog("Button{name = 'save', w = 10, h = 10}, "
                                          "Button{name = 'help', w = 10, h = 10}");
    ASSERT_TRUE(Run("RegisterHotkey('ctrl-s', 'save') RegisterHotkey('F1', 'help')"));
    m_windows->SetFocus(recorder);
    m_host.keyName = "s";
    Event(TInputEvent::kKeyDown, 'S', 0, 0, TInputEvent::kControl);
    Event(TInputEvent::kCharacter, 19); // the control character of ctrl-S
    EXPECT_EQ(recorder->characters, "");
    EXPECT_EQ(PressesOf(recorder, "save"), 1);

    // F1 makes no character: the flag it sets is gone with the next key-down.
    m_host.keyName = "F1";
    Event(TInputEvent::kKeyDown, kKeyF1);
    m_host.keyName = "a";
    Event(TInputEvent::kKeyDown, 'A');
    Event(TInputEvent::kCharacter, 'a');
    EXPECT_EQ(recorder->characters, "a");
    EXPECT_EQ(PressesOf(recorder, "help"), 1);
}

TEST_F(DialogKeysTest, EnterAndEscapePressTheActiveDefaultAndCancelButtons)
{
    RecorderWindow* recorder = OpenDialog("Button{name = 'ok', default = true, w = 10, h = 10}, "
                                          "Button{name = 'no', cancel = true, close = true, w = 10, h = 10}");
    m_windows->SetFocus(recorder);
    EXPECT_TRUE(m_dialog->OnChar(TString(U'\r')));
    m_windows->DispatchMessages();
    EXPECT_EQ(PressesOf(recorder, "ok"), 1);
    EXPECT_FALSE(m_dialog->OnChar(TString(U'a')));

    // A hidden default button is skipped: the default action bubbles from the focus window.
    ASSERT_TRUE(Run("SetWindowVisible('ok', false)"));
    recorder->notes.clear();
    EXPECT_TRUE(m_dialog->OnChar(TString(U'\r')));
    EXPECT_EQ(recorder->notes, std::vector<std::string>{"2:"});

    // Escape presses the cancel button, which closes the dialog.
    Event(TInputEvent::kCharacter, 27);
    EXPECT_EQ(Peek("gReturnValue"), "no");
    m_windows->DispatchMessages();
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

TEST_F(DialogKeysTest, ADialogFitsItselfToItsChildren)
{
    ASSERT_TRUE(Run("PushModal('fitted') MakeDialog{Window{name = 'far', x = 300, y = 200, w = 50, h = 40}} "
                    "emptyStyle = {}"));
    TModalWindow* dialog = m_windows->GetTopModal();
    dialog->SetSize(0, 0);
    const std::unique_ptr<TLuaTable> description = m_script->GetGlobalTable("emptyStyle");
    dialog->PostChildrenInit(TWindowStyle(description.get()));
    EXPECT_EQ(dialog->GetWidth(), 350);
    EXPECT_EQ(dialog->GetHeight(), 240);
}

} // namespace
} // namespace HV50
