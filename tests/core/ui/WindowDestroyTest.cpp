// Modal windows a script ends with DestroyWindow while they are on the stack: they leave it as a
// close takes them off, so the layers, the creation stack and the waits on them are released.

#include "core/base/TClock.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TWindow.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

class WindowDestroyTest : public WindowScriptTest
{
protected:
    // A menu and a dialog over it, each with a child, and a coroutine that waits for the
    // dialog's close, then the menu's, noting each, and ends.
    void OpenMenuAndDialog()
    {
        Start("closed = '' "
              "local menu = PushModal('menu') MakeDialog{ Window{ name = 'menuitem', w = 10, h = 10 } } "
              "local dialog = PushModal('dialog') MakeDialog{ Window{ name = 'dialogitem', w = 10, h = 10 } } "
              "WaitForCloseMessage(dialog) closed = closed .. 'dialog ' "
              "WaitForCloseMessage(menu) closed = closed .. 'menu '");
        ASSERT_EQ(m_windows->GetModalCount(), 3);
    }
    static bool ClockRuns(TModalWindow* window)
    {
        const bool paused = window->GetClock()->Pause();
        if (!paused)
            window->GetClock()->Start();
        return !paused;
    }
};

// Each route by which a script's code reaches DestroyWindow: code handed to the waiting coroutine,
// a button's command, and a text the engine runs with the root as the current parent (so the
// menu under the dialog is found).
TEST_F(WindowDestroyTest, ADestroyedModalWindowLeavesTheStackWithTheLayersAboveItAndItsWaitsEnd)
{
    const struct
    {
        const char* what;
        std::function<void()> destroy;
        const char* top;
        const char* closed;
    } cases[] = {
        {"the dialog destroys itself from code handed to the wait",
         [this] { Run("DestroyWindow('dialog')"); }, "menu", "dialog "},
        {"the dialog destroys itself from a button's command",
         [this]
         {
             lua_State* main = TScript::MainStateOf(m_script->GetState());
             luaL_loadstring(main, "DestroyWindow('dialog')");
             TLuaFunction command(main);
             m_windows->OnScriptMessage(nullptr, &command);
         },
         "menu", "dialog "},
        {"the menu under the dialog, from a text run with the root as parent",
         [this] { m_windows->DoLuaString(m_root, "DestroyWindow('menu')"); }, "root",
         "dialog menu "},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        OpenMenuAndDialog();
        test.destroy();
        TModalWindow* top = m_windows->GetTopModal();
        EXPECT_EQ(top->GetName(), test.top);
        EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{top});
        EXPECT_EQ(m_windows->GetFocus(), top);
        EXPECT_TRUE(ClockRuns(top));
        Update();
        Update();
        EXPECT_EQ(Peek("closed"), test.closed);
        // What is left closes as usual.
        m_windows->DoPopModal("menu");
        Update();
        Update();
        EXPECT_EQ(m_windows->GetTopModal(), m_root);
        EXPECT_EQ(Peek("closed"), "dialog menu ");
    }
}

} // namespace
} // namespace HV50
