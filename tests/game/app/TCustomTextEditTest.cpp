/*
 * Types into the game's text entry through the window manager and checks its text, its typing
 * sounds and the companion window it shows or hides. Open registers a recording subclass under the
 * script name TextEdit, builds a dialog with the field and its companion, and gives the field the
 * focus so that typed characters reach it. An accepted character changes the text, plays a sound
 * and updates the companion; a refused one does none of these.
 */
#include "core/ui/TInputEvent.h"
#include "core/ui/TWindowManager.h"
#include "game/app/TCustomTextEdit.h"
#include "tests/game/app/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace HV50
{
namespace
{

// The game's text entry with a note of the typing sounds it plays.
class NotingTextEdit : public TCustomTextEdit
{
public:
    static TWindow* Create() { return new NotingTextEdit(); }
    // Notes the name without calling the base class, so nothing is played.
    void PlayTypingSound(const TString& name) override { played.push_back(name.c_str()); }
    std::vector<std::string> played;
};

class CustomTextEditTest : public DialogTest
{
protected:
    NotingTextEdit* Open(const char* keys)
    {
        // Must come before the dialog is built, because the script makes its windows from the
        // registered types.
        m_windows->RegisterWindowType("TextEdit", &NotingTextEdit::Create);
        // The caller's keys follow the default length of 3; the tests with a length of 10 or 200
        // rely on theirs taking its place.
        Dialog(std::string("TextEdit{name = 'field', w = 200, h = 24, length = 3, ") + keys +
               "}, Window{name = 'companion', y = 40, w = 50, h = 20}");
        // The downcast holds because TextEdit was registered above to make this very class.
        auto* field = static_cast<NotingTextEdit*>(Window<TCustomTextEdit>("field"));
        if (field)
            m_windows->SetFocus(field);
        return field;
    }
    bool CompanionShown()
    {
        return Window<TWindow>("companion")->HasFlags(TWindow::FlagVisible | TWindow::FlagEnabled);
    }
    // 8 is the character code of a backspace.
    void Backspace() { Event(TInputEvent::kCharacter, 8); }
};

TEST_F(CustomTextEditTest, TheGameTypeReplacesTheEnginesTextEntry)
{
    // Built without Open, so the type made here is the game's own registration and not the
    // recording subclass.
    Dialog("TextEdit{name = 'field', w = 200, h = 24}");
    TWindow* field = Window<TWindow>("field");
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetClassName(), "TCustomTextEdit");
    EXPECT_TRUE(field->IsKindOf(TTextEdit::ClassId()));
}

TEST_F(CustomTextEditTest, TheInitialTextGoesWithTheFirstKeyOrClick)
{
    NotingTextEdit* field = Open("label = 'Your name', clearinitial = true");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "Your name");
    Type("A");
    EXPECT_EQ(field->GetText(), "A") << "the letter replaces the initial text";
    Type("d");
    EXPECT_EQ(field->GetText(), "Ad");

    // Closes the dialog before the next Open, so that the name field finds the new window. The old
    // pointer must not be used after this.
    Run("DoPopModal(dialogId)");
    field = Open("label = 'Your name', clearinitial = true");
    EXPECT_TRUE(field->OnMouseUp({5, 5}));
    EXPECT_EQ(field->GetText(), "") << "a click empties it";
    EXPECT_TRUE(field->played.empty());

    Run("DoPopModal(dialogId)");
    field = Open("label = 'Your name', clearinitial = true");
    Backspace();
    EXPECT_EQ(field->GetText(), "") << "a backspace empties it and deletes nothing more";

    Run("DoPopModal(dialogId)");
    // Needs more than the default length: Keeps has five letters, and a limit of 3 would refuse
    // the s.
    field = Open("label = 'Keep', length = 10");
    Type("s");
    EXPECT_EQ(field->GetText(), "Keeps") << "without clearinitial the text stays";
}

TEST_F(CustomTextEditTest, TheCompanionShowsOnlyWhileTheFieldHoldsText)
{
    NotingTextEdit* field = Open("label = '', enablewindow = 'companion'");
    ASSERT_NE(field, nullptr);
    // Hidden by hand first, so it can only become visible through typing.
    Window<TWindow>("companion")->SetFlags(0);
    Type("A");
    EXPECT_TRUE(CompanionShown());
    // Two letters and one backspace leave A, so the field still holds text and the companion
    // stays.
    Type("b");
    Backspace();
    EXPECT_TRUE(CompanionShown());
    Backspace();
    EXPECT_FALSE(CompanionShown());
    EXPECT_FALSE(Window<TWindow>("companion")->HasFlags(TWindow::FlagVisible));
}

TEST_F(CustomTextEditTest, ARefusedInsertPlaysNothingAndLeavesTheCompanion)
{
    NotingTextEdit* field = Open("label = '', enablewindow = 'companion'");
    Type("abc");
    ASSERT_EQ(field->played.size(), 3u);
    // The field holds text while the companion is hidden, so a refused letter that still updated
    // the companion would bring it back and be noticed.
    Window<TWindow>("companion")->SetFlags(0);
    Type("d");
    EXPECT_EQ(field->GetText(), "abc") << "the length limit is reached";
    EXPECT_EQ(field->played.size(), 3u);
    EXPECT_FALSE(CompanionShown());
}

TEST_F(CustomTextEditTest, EachTypingSoundIsOneOfTheFour)
{
    NotingTextEdit* field = Open("label = '', length = 200");
    // Two hundred letters give each sound many chances to come up. The set drops repeats, so the
    // comparison needs all four names and no fifth.
    Type(std::string(200, 'a'));
    ASSERT_EQ(field->played.size(), 200u);
    const std::set<std::string> heard(field->played.begin(), field->played.end());
    EXPECT_EQ(heard, (std::set<std::string>{"audio/sfx/sfx_typing_01.ogg?group=0", "audio/sfx/sfx_typing_02.ogg?group=0",
                                             "audio/sfx/sfx_typing_03.ogg?group=0",
                                             "audio/sfx/sfx_typing_04.ogg?group=0"}));
}

} // namespace
} // namespace HV50
