// Text entry fields made from Lua descriptions: typing, limits, passwords, the cursor blink,
// Tab between fields, paste, and hotkeys past a focused field.

#include "core/ui/TTextEdit.h"

#include "core/render/TTextGraphic.h"
#include "core/ui/TButton.h"
#include "core/ui/TKeyCodes.h"
#include "tests/core/ui/WidgetTestSupport.h"

namespace HV50
{
namespace
{

// A field that notes what HandleEditKey was asked.
class NotingTextEdit : public TTextEdit
{
public:
    bool HandleEditKey(int kind, int character) override
    {
        // The kind is noted before the base class decides, so refused requests are recorded too
        // and the field otherwise behaves like a plain TTextEdit.
        asked.push_back(kind);
        return TTextEdit::HandleEditKey(kind, character);
    }
    std::vector<int> asked;
};

class TTextEditTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Lets dialog descriptions create the class by this name, so it must come before the
        // OpenDialog that uses it.
        m_script->RegisterWindowType("NotingTextEdit", []() -> TWindow* { return new NotingTextEdit(); });
    }
    // The qualified call reads the text as displayed, with stars, escapes and cursor tag, while
    // the field's own GetText gives the text being edited.
    TString Shown(const char* name) { return Get<TTextEdit>(name)->TText::GetText(); }
    int Changes(const RecorderWindow* recorder, const std::string& name)
    {
        int count = 0;
        for (const std::string& note : recorder->notes)
            count += note == "7:" + name ? 1 : 0;
        return count;
    }
    // Moves the stepped clock to a phase (0 to 799 ms) of the cursor blink of fields made
    // before the clock first moved.
    void BlinkPhase(int phase)
    {
        // Adding 800 before the remainder keeps the step from going negative, so the clock only
        // moves forward: from phase 401 to phase 100 it advances (100 - 401 + 800) % 800 = 499 ms.
        const int now = (s_now - StartTime) % 800;
        Update((phase - now + 800) % 800);
    }
    // The clock reading that counts as phase 0 of the blink.
    static constexpr int StartTime = 10000;
};

TEST_F(TTextEditTest, TheEleventhCharacterIsRefusedAndReportedAsKindFive)
{
    RecorderWindow* recorder = OpenDialog("NotingTextEdit{name = 'f', w = 300, h = 30}");
    auto* field = Get<NotingTextEdit>("f");
    m_windows->SetFocus(field);
    // Eleven characters meet a limit of 10, which holds as the description sets no length. The k
    // is not inserted, and HandleEditKey is asked with kRefused instead.
    Type("abcdefghijk");
    EXPECT_EQ(field->GetText(), "abcdefghij");
    EXPECT_EQ(field->asked.back(), TTextEdit::kRefused);
    // Changes are posted, so they are dispatched before counting. The ten accepted characters give
    // ten, the refused one none.
    m_windows->DispatchMessages();
    EXPECT_EQ(Changes(recorder, "f"), 10);

    // Backspace at 0 changes nothing and answers false; an ignored character still posts.
    field->SetText("");
    EXPECT_FALSE(field->OnChar(TString(U'\b')));
    field->SetIgnore("x");
    // Drops the ten changes counted above, so that the one expected below can only come from later
    // edits.
    recorder->notes.clear();
    EXPECT_TRUE(field->OnChar(TString(U'x')));
    EXPECT_EQ(field->GetText(), "");
    m_windows->DispatchMessages();
    EXPECT_EQ(Changes(recorder, "f"), 1);
}

TEST_F(TTextEditTest, EditingKeysMoveTheCursorAndDeleteAndTypedMarkupShowsLiterally)
{
    OpenDialog("TextEdit{name = 'f', w = 300, h = 30, length = 20}");
    auto* field = Get<TTextEdit>("f");
    m_windows->SetFocus(field);
    Type("<b>x\\");
    EXPECT_EQ(field->GetText(), "<b>x\\");
    // Phase 100 lies in the half of the blink without a cursor, so the shown text holds no cursor
    // tag.
    BlinkPhase(100);
    field->Animate();
    // The display puts a backslash before < and before a backslash so that neither acts as markup.
    // The five typed characters become seven, while GetText stays as typed.
    EXPECT_EQ(Shown("f"), "\\<b>x\\\\");
    EXPECT_EQ(field->GetGraphic()->GetText(), "\\<b>x\\\\");
    // Two steps left take the cursor from 5 to 3. Delete then removes the character after it, the
    // x, and leaves the cursor where it is.
    EXPECT_TRUE(field->OnKeyDown(kKeyLeft, 0));
    EXPECT_TRUE(field->OnKeyDown(kKeyLeft, 0));
    EXPECT_TRUE(field->OnKeyDown(kKeyDelete, 0));
    EXPECT_EQ(field->GetText(), "<b>\\");
    EXPECT_EQ(field->GetCursor(), 3);
    BlinkPhase(500);
    field->Animate();
    // The cursor tag goes in unescaped, after the three typed characters <b>, so it works as
    // markup while the typed < does not.
    EXPECT_EQ(Shown("f"), "\\<b><cursor>\\\\");
    // Plain keys stay in the field; shortcuts do not.
    EXPECT_TRUE(field->OnKeyDown('A', 0));
    EXPECT_FALSE(field->OnKeyDown('S', 2));
}

TEST_F(TTextEditTest, TheStartingLabelIsTheEditedTextWhateverTheFieldShows)
{
    struct Case
    {
        const char* label;
        bool password;
        const char* shown;
    };
    for (const Case& c : {Case{"secret", true, "******"},
                          Case{"secret", false, "secret"},
                          Case{"a<b\\c", false, "a\\<b\\\\c"},
                          Case{"a<b", true, "***"}})
    {
        const std::string password = c.password ? "true" : "false";
        // Lua's long brackets take the label as it stands, so the backslash in one of the cases
        // needs no escape of its own.
        OpenDialog("TextEdit{name = 'f', w = 300, h = 30, password = " + password + ", label = [[" +
                   c.label + "]]}");
        auto* field = Get<TTextEdit>("f");
        EXPECT_EQ(field->GetText(), c.label) << c.label << " " << password;
        EXPECT_EQ(field->GetCursor(), field->GetText().Length()) << c.label;
        // A password shows one star per edited character, with no escapes counted: a<b gives three
        // stars.
        EXPECT_EQ(Shown("f"), c.shown) << c.label << " " << password;
    }
}

TEST_F(TTextEditTest, APasswordShowsStarsAndTheCursorBlinksOnlyInTheFocusField)
{
    OpenDialog(
        "TextEdit{name = 'p', password = true, w = 300, h = 30}, TextEdit{name = 'q', w = 300, h = 30}");
    auto* password = Get<TTextEdit>("p");
    auto* other = Get<TTextEdit>("q");
    m_windows->SetFocus(password);
    Type("abcd");
    // Moves the cursor from 4 to 3, so that its tag shows up before the last star.
    password->OnKeyDown(kKeyLeft, 0);
    other->SetText("xy");
    // 400 and 401 pin the edge of the blink: the cursor is still hidden at 400, shows from 401,
    // and lasts to the end of the 800 ms period.
    for (const auto& [phase, expected] : {std::pair<int, const char*>{0, "****"},
                                          {400, "****"},
                                          {401, "***<cursor>*"},
                                          {799, "***<cursor>*"}})
    {
        BlinkPhase(phase);
        password->Animate();
        other->Animate();
        EXPECT_EQ(Shown("p"), expected) << phase;
        EXPECT_EQ(Shown("q"), "xy") << phase;
    }
}

TEST_F(TTextEditTest, TabCyclesTheActiveFieldsAndStaysWithOne)
{
    // Away from the origin: an unhandled key falls through to the windows at the event's point.
    OpenDialog("TextEdit{name = 'a', x = 10, y = 10, w = 100, h = 30}, "
               "TextEdit{name = 'b', x = 10, y = 50, w = 100, h = 30}, "
               "TextEdit{name = 'c', x = 10, y = 90, w = 100, h = 30}");
    auto* a = Get<TTextEdit>("a");
    ASSERT_EQ(a->GetGroup().size(), 3u);
    m_windows->SetFocus(a);
    Type("\t");
    EXPECT_EQ(m_windows->GetFocus(), Get<TTextEdit>("b"));
    // With c hidden, Tab from b has to pass over it and wrap round to a.
    ASSERT_TRUE(Run("SetWindowVisible('c', false)"));
    Type("\t");
    EXPECT_EQ(m_windows->GetFocus(), a);

    OpenDialog("TextEdit{name = 'only', w = 100, h = 30}");
    auto* only = Get<TTextEdit>("only");
    m_windows->SetFocus(only);
    // With no other field to go to, the Tab is not consumed, so OnChar answers false.
    EXPECT_FALSE(only->OnChar(TString(U'\t')));
    EXPECT_EQ(m_windows->GetFocus(), only);
}

TEST_F(TTextEditTest, PasteIsCutToTheLimitLosesControlCharactersAndWideTextStaysOutOfANarrowField)
{
    OpenDialog("TextEdit{name = 'f', w = 300, h = 30, length = 5, ignore = '-'}, "
               "TextEdit{name = 'narrow', w = 300, h = 30, utf8 = false}");
    auto* field = Get<TTextEdit>("f");
    field->SetText("old");
    m_host.clipboard = "a\tb-cdefgh";
    // A paste replaces the whole text, so "old" disappears. The limit applies before the filter:
    // the first five characters are taken and two of them dropped, which leaves three and not a
    // refilled five.
    EXPECT_TRUE(field->OnKeyDown('V', TInputEvent::kControl));
    EXPECT_EQ(field->GetText(), "abc"); // "a\tb-c" less the tab and the ignored dash
    m_host.clipboard = "xyz";
    EXPECT_TRUE(field->OnKeyDown(kKeyPaste, 0));
    EXPECT_EQ(field->GetText(), "xyz");

    auto* narrow = Get<TTextEdit>("narrow");
    narrow->SetText("keep");
    // The bytes c3 af are the UTF-8 form of U+00EF. With utf8 = false the whole paste is dropped,
    // the plain letters around it included, and the same character is refused when typed.
    m_host.clipboard = "na\xc3\xafve";
    narrow->OnKeyDown(kKeyPaste, 0);
    EXPECT_EQ(narrow->GetText(), "keep");
    EXPECT_FALSE(narrow->OnChar(TString(U'\u00ef')));
}

TEST_F(TTextEditTest, CtrlSReachesTheHotkeyAndItsCharacterDoesNotReachTheField)
{
    RecorderWindow* recorder =
        OpenDialog("TextEdit{name = 'f', w = 300, h = 30}, Button{name = 'save', w = 10, h = 10}");
    ASSERT_TRUE(Run("RegisterHotkey('ctrl-s', 'save')"));
    auto* field = Get<TTextEdit>("f");
    m_windows->SetFocus(field);
    m_host.keyName = "s";
    Event(TInputEvent::kKeyDown, 'S', 0, 0, TInputEvent::kControl);
    // 19 is the control character that Ctrl+S produces, S being the 19th letter. It follows the
    // key event and must not end up in the text.
    Event(TInputEvent::kCharacter, 19);
    // Without the modifier the same key is no hotkey: it adds no second press, and the s typed
    // next goes into the field.
    Event(TInputEvent::kKeyDown, 'S');
    Type("s");
    EXPECT_EQ(field->GetText(), "s");
    m_windows->DispatchMessages();
    int presses = 0;
    for (const std::string& note : recorder->notes)
        presses += note == "3:save" ? 1 : 0;
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace HV50
