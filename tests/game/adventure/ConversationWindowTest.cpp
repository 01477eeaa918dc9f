/*
 * Checks how a conversation window walks through its pages and how it ends. Each test puts page
 * texts into the fake string table, builds the window by running a Lua script, and advances it
 * either by Start or by the Lua call conversationAdvance. The outcome is read from the text
 * window, the loaded portrait names, the log and a counter raised by the continuation. Once a
 * conversation has ended, the deferred destroy must run before the window is really gone.
 */
#include "core/ui/TText.h"
#include "game/adventure/CConversationWindow.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// The dialogue script of the demo in small: the conversation window beside its text and portrait.
const char kDialogueScript[] = R"(
MakeDialog{
  Dialogue{name = "Dialogue", x = 0, y = 0, w = 1024, h = 768},
  Text{name = "convTxt", label = "", x = 100, y = 500, w = 600, h = 120, font = {"__DEFAULT", 20}},
  Bitmap{name = "convMugShotImg", x = 20, y = 500},
}
)";

// Counts into an int owned by the test, so the number can still be read after the window and its
// continuation are destroyed.
class CountingContinuation : public CConversationWindow::FncContinue
{
public:
    explicit CountingContinuation(int& runs) : m_runs(runs) {}
    void Invoke() override { ++m_runs; }

private:
    int& m_runs;
};

class ConversationWindowTest : public LevelWindowFixture
{
protected:
    void SetUp() override
    {
        LevelWindowFixture::SetUp();
        // The type name must be registered before a script that uses Dialogue runs, since Open
        // gets its window only through that script.
        m_windows->RegisterWindowType("Dialogue", &CConversationWindow::Create);
        Assets({{"scripts/dialogue.lua", kDialogueScript}});
    }

    // A new conversation window named after the conversation, with a counting continuation.
    CConversationWindow* Open(const char* name)
    {
        RunFile("scripts/dialogue.lua");
        // Null when the script made no such window; callers assert on the result before using it.
        auto* window = FindWindow<CConversationWindow>("Dialogue");
        if (window)
        {
            window->SetConversationName(name);
            window->ResetPage();
            window->SetContinuation(std::make_unique<CountingContinuation>(m_ends));
        }
        return window;
    }
    std::string ShownText()
    {
        auto* text = FindWindow<TText>("convTxt");
        return text ? text->GetText().c_str() : "<none>";
    }
    // Runs the pending destruction first, so a window that has ended must not be used through an
    // old pointer after this call.
    bool DialogueGone()
    {
        m_windows->ProcessDeferredDestroy();
        return FindWindow<CConversationWindow>("Dialogue") == nullptr;
    }

    int m_ends = 0;
};

TEST_F(ConversationWindowTest, PagesGoToTheNextCharacterWithAKeyAndWrapAfterTheLast)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<int> speakers;
    };
    // Keys read as name, c, character, m, page. After xc16m1 the search for page 2 wraps round to
    // xc1m2. In the last case both xc3m2 and xc5m2 exist, and the current speaker 3 wins.
    const Case cases[] = {
        {"alternating", {{"xc1m1", "one"}, {"xc2m2", "two"}, {"xc1m3", "three"}}, {1, 2, 1}},
        {"wrapping", {{"xc16m1", "one"}, {"xc1m2", "two"}}, {16, 1}},
        {"same speaker first", {{"xc3m1", "one"}, {"xc3m2", "two"}, {"xc5m2", "other"}}, {3, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so a leftover xc1m1 from the first could be taken as page 1
        // in place of xc16m1.
        m_fakes.platform.strings->texts.clear();
        for (const auto& [key, text] : c.keys)
            SetStrings({{key, text}});
        m_ends = 0;
        m_factory.loaded.clear();
        CConversationWindow* window = Open("x");
        ASSERT_NE(window, nullptr);
        for (std::size_t page = 0; page < c.speakers.size(); ++page)
        {
            window->Start();
            EXPECT_EQ(window->GetCharacter(), c.speakers[page]);
            EXPECT_EQ(window->GetPage(), static_cast<int>(page + 1));
            const std::string key = "xc" + std::to_string(c.speakers[page]) + "m" + std::to_string(page + 1);
            EXPECT_EQ(ShownText(), m_fakes.platform.strings->texts[key]);
            ASSERT_FALSE(m_factory.loaded.empty());
            EXPECT_EQ(m_factory.loaded.back(), "conversation/character" + std::to_string(c.speakers[page]));
            EXPECT_EQ(m_ends, 0);
        }
        // One call beyond the last page finds no text for that page number, which is what ends the
        // conversation.
        window->Start();
        EXPECT_EQ(m_ends, 1);
        EXPECT_TRUE(DialogueGone());
    }
}

TEST_F(ConversationWindowTest, AConversationWithoutAnyPageEndsAtTheFirstCall)
{
    CConversationWindow* window = Open("nobody-pre");
    ASSERT_NE(window, nullptr);
    window->Start();
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(ShownText(), "");
    EXPECT_TRUE(DialogueGone());
}

TEST_F(ConversationWindowTest, WithoutATextWindowTheConversationEndsInsteadOfHanging)
{
    Assets({{"scripts/bare.lua", "MakeDialog{Dialogue{name = 'Dialogue'}}"}});
    // A first page does exist here, so the ending comes from the absent text window and not from a
    // lack of pages.
    SetStrings({{"xc1m1", "never shown"}});
    RunFile("scripts/bare.lua");
    auto* window = FindWindow<CConversationWindow>("Dialogue");
    ASSERT_NE(window, nullptr);
    window->SetContinuation(std::make_unique<CountingContinuation>(m_ends));
    window->SetConversationName("x");
    window->Start();
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(Logged("no convTxt text window"));
    EXPECT_TRUE(DialogueGone());
}

TEST_F(ConversationWindowTest, LuaAdvancesTheNewestWindowAndNeverAGoneOne)
{
    SetStrings({{"xc1m1", "one"}, {"xc1m2", "two"}});
    CConversationWindow* first = Open("x");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(first->GetPage(), 1);
    EXPECT_EQ(ShownText(), "one");

    // The page after the last ends it; the window goes at the next safe point.
    ASSERT_TRUE(Run("conversationAdvance()"));
    // Third call for two pages: the first two show one and two, this one runs the continuation.
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(DialogueGone());

    // Cleared so that the message expected below can only come from the next call.
    ClearLog();
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(m_ends, 1);
    EXPECT_TRUE(Logged("conversationAdvance: the object it was bound to is gone"));

    CConversationWindow* second = Open("x");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(second->GetPage(), 1);
}

} // namespace
} // namespace HV50
