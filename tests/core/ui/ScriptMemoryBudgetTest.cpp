// What the engine keeps for the window script is on the scripts' one memory account: a script
// that hoards it is stopped at the budget, and what it lets go of comes back.

#include "core/base/ScriptMemoryAccount.h"
#include "tests/core/ui/ScopedScriptBudget.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <string>

namespace HV50
{
namespace
{

class ScriptMemoryBudgetTest : public WindowScriptTest
{
};

TEST_F(ScriptMemoryBudgetTest, KeptMessagesMeetTheBudgetAndComeBack)
{
    struct Case
    {
        const char* what;
        const char* keep;    // one 64 KB message kept, as a chunk with `name` and `kept`
        const char* release; // lets go of everything kept
    };
    const Case cases[] = {
        {"messages held in a table", "kept[#kept + 1] = CreateNamedMessage(0, name)", "kept = {}"},
        {"messages posted", "PostMessage(CreateNamedMessage(0, name))", ""},
        {"one message posted over and over", "PostMessage(kept[1])", "kept = {}"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(Run("name, kept = string.rep('m', 65000), {CreateNamedMessage(0, 'once')}"));
        const std::size_t usedBefore = ScriptMemoryAccount::Used();
        const ScopedScriptBudget budget(usedBefore + (std::size_t{8} << 20));
        ClearLog();

        EXPECT_FALSE(Run(std::string("for i = 1, 1e6 do ") + test.keep + " end"));
        EXPECT_TRUE(m_script->CallWasStopped());
        EXPECT_TRUE(Logged("MB is reached; the running script is stopped")) << LogText();
        EXPECT_LE(ScriptMemoryAccount::Used(), ScriptMemoryAccount::Budget());
        EXPECT_GT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{7} << 20));

        ASSERT_TRUE(Run(test.release));
        Update(); // the posted messages reach the script's queue...
        ASSERT_TRUE(Run("gMessageQueue = {} collectgarbage() collectgarbage()")); // ...which lets them go
        // Lua keeps the room its registry and tables grew to (a few bytes per message).
        EXPECT_LT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{4} << 20));
    }
}

} // namespace
} // namespace HV50
