// The window system's built-in Lua layer: helpers, modal dialogs, waiting and pausing, queue
// order, styles inside dialogs, animation-script commands, delayed unloads and movie calls.

#include "core/files/TStringTable.h"
#include "core/net/UrlEncode.h"
#include "core/ui/TFlashHost.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TMessage.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

using WindowSystemScriptTest = WindowScriptTest;

// The rows run in order against one script, so a global set by one row can be seen by the next.
// The divisor row depends on this: it reads what DistributeX(3) left behind, before DistributeY(2)
// runs.
TEST_F(WindowSystemScriptTest, HelpersAndInertFunctionsAnswerAsDocumented)
{
    // The sizes feed the Distribute rows: 400 / (3 + 1) gives steps of 100 across, and 300 / (2 +
    // 1) gives steps of 100 down. The nested parent table lets GetTag be checked for a value that
    // the default style itself lacks.
    ASSERT_TRUE(Run("gDialogWidth = 400 gDialogHeight = 300 "
                    "SetDefaultStyle({font = 'f', parent = {colour = 'c'}})"));
    // Color divides its arguments by 255, so 51 becomes 0.2 and 102 becomes 0.4, while FColor
    // takes fractions as they are; a missing alpha counts as 1 in both. GetTag looks in the given
    // table, then in the default style, then in that style's parent, and gives nil when none has
    // the key. Rows with select('#', ...) count the returned values, which tells returning nothing
    // from returning nil.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"table.concat(Color(255, 0, 0), ',')", "1,0,0,1"},
        {"table.concat(Color(0, 51, 255, 102), ',')", "0,0.2,1,0.4"},
        {"table.concat(FColor(0.5, 0.25, 1), ',')", "0.5,0.25,1,1"},
        {"table.concat(DistributeX(3), ',')", "100,200,300"},
        {"divisor", "4"},
        {"table.concat(DistributeY(2), ',')", "100,200"},
        {"GetTag({font = 'own'}, 'font')", "own"},
        {"GetTag({}, 'font')", "f"},
        {"GetTag({}, 'colour')", "c"},
        {"GetTag({}, 'missing')", "nil"},
        {"FB_GetScreenWidth()", "0"},
        {"GetGlobalIntPreference('x')", "0"},
        {"FB_GetTopModalWindow() == ''", "true"},
        {"IsModalWindowOpen()", "false"},
        {"select('#', Facebook_StartLogin())", "0"},
        {"kQuitNow .. kModalClosed .. kLowMemoryWarning .. kUserMessageBase", "56131000"},
        {"kPushButtonAlignment .. kRadioButtonAlignment .. kAllLayers", "54-1"},
        {"kGameVersion .. kHiscoreAnonymous", "versionhiscoreanon"},
        {"type(DefaultStyle)", "table"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(WindowSystemScriptTest, DoModalReturnsTheDialogsCloseValueAndNilWithoutOne)
{
    // The first dialog closes with a value as soon as its file has run; the second has to wait
    // inside its own file and then closes without a value.
    Assets({{"yes.lua", "MakeDialog{Window{name = 'box', w = 10, h = 10}} CloseWindow('yes')"},
            {"plain.lua", "Pause(10) CloseWindow()"}});
    Start("first = DoModal('yes.lua') second = tostring(DoModal('plain.lua')) HandleGetMessage()");
    // No update has run since Start, and the dialog's window can still be found under the root.
    EXPECT_NE(Find("box"), nullptr);
    // The second dialog pauses at its top level before it closes.
    for (int i = 0; i < 6; ++i)
        Step(10);
    EXPECT_EQ(Peek("first"), "yes");
    EXPECT_EQ(Peek("second"), "nil");
    // Both dialogs' modal windows are gone again, so the root is back on top.
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

TEST_F(WindowSystemScriptTest, ADialogClosedDuringAnotherWaitEndsItsOwnLaterWaitAtOnce)
{
    // The script waits for the names in the opposite order to the messages below. The close of
    // 'one' therefore arrives during the wait for 'two' and must be remembered, or the second wait
    // would hang.
    Start("WaitForCloseMessage('two') first = true WaitForCloseMessage('one') second = true "
          "HandleGetMessage()");
    Send(TMessage::kModalClosed, "one");
    // A close message for another window does not end this wait.
    EXPECT_EQ(Peek("first"), "nil");
    Send(TMessage::kModalClosed, "two");
    EXPECT_EQ(Peek("first"), "true");
    // The later wait ends at its first wake, with no message of its own.
    Update();
    EXPECT_EQ(Peek("second"), "true");
    // The remembered close is removed once its wait has used it; left in place, it would also end
    // a later wait for a window of the same name.
    EXPECT_EQ(Peek("gClosedWindows.one"), "nil");
}

TEST_F(WindowSystemScriptTest, PauseEndsOnAKeyOnlyWhenAskedAndOtherwiseKeepsItForLater)
{
    // The timer readings show when each pause ended. The first pause may be broken by a key; the
    // second was not asked to allow that, so a key sent during it has to survive for
    // WaitForMessage.
    Start("Pause(500, true) broke = GetTimer() "
          "Pause(500) paused = GetTimer() kept = WaitForMessage().name HandleGetMessage()");
    Step(100);
    Send(TMessage::kPressAnyKey, "k1");
    // The message resumes the script at once, with no update in between: the timer had moved by
    // 100 to 1334, well short of the 500 asked for.
    EXPECT_EQ(Peek("broke"), "1334");
    Step(100);
    Send(TMessage::kPressAnyKey, "k2");
    EXPECT_EQ(Peek("paused"), "nil");
    Step(400);
    // The second pause began at 1334 and ends when the timer reaches 1334 + 500 = 1834. Steps of
    // 100 and 400 land exactly there, so a pause is over when its time is reached, not one update
    // later.
    EXPECT_EQ(Peek("paused"), "1834");
    EXPECT_EQ(Peek("kept"), "k2");
}

TEST_F(WindowSystemScriptTest, QueuedMessagesComeBackOldestFirstAndAQueuedCommandRunsAtTheNextUpdate)
{
    // Nothing waits yet: both messages and the command are queued.
    Send(TMessage::kButtonPress, "first");
    Send(TMessage::kButtonPress, "second");
    lua_State* state = m_script->GetState();
    // This compiles the text without running it, so ran stays nil until the queued command is
    // called.
    luaL_loadstring(state, "ran = true");
    TLuaFunction command(state);
    m_script->OnScriptMessage(nullptr, &command);
    // The first two waits are answered from the queue without yielding. The third finds no message
    // left and suspends the script, which gives the next update a chance to run the command.
    Start("a = WaitForMessage().name b = WaitForMessage().name c = tostring(WaitForMessage()) "
          "HandleGetMessage()");
    EXPECT_EQ(Peek("a .. b"), "firstsecond");
    EXPECT_EQ(Peek("ran"), "nil");
    Update();
    EXPECT_EQ(Peek("ran"), "true");
    EXPECT_EQ(Peek("#gCommandQueue"), "0");
}

TEST_F(WindowSystemScriptTest, StylesChangedInsideADialogEndWithIt)
{
    // Kept for comparison: building nested windows pushes parents on this stack, and one left
    // there would become the parent of windows made later.
    const std::vector<TWindow*> before = m_script->GetCreationStack();
    // The styles are changed at two depths, in the window and in the group, and only one PopStyle
    // is written. The remaining changes have to be undone when the dialog ends.
    ASSERT_TRUE(Run("base = {font = 'base'} SetDefaultStyle(base) "
                    "MakeDialog{Window{name = 'outer', w = 50, h = 50, AppendStyle{font = 'appended'}, "
                    "  Window{name = 'inner', w = 5, h = 5}, ModifyStyle{colour = 'red'}, PopStyle(), "
                    "  Group{SetStyle{font = 'set'}, Window{name = 'grouped', w = 5, h = 5}}}}"));
    EXPECT_EQ(m_script->GetCreationStack(), before);
    // The very same table must be current again, not an equal copy.
    EXPECT_EQ(Eval("rawequal(gCurrentDefaultStyle, base)"), "true");
    // ModifyStyle wrote its colour into the style appended above base, so base itself is
    // unchanged.
    EXPECT_EQ(Eval("base.colour"), "nil");
    ASSERT_NE(Find("grouped"), nullptr);
    // Group makes no window of its own: its children hang directly under the window around it.
    EXPECT_EQ(Find("grouped")->GetParent(), Find("outer"));
}

TEST_F(WindowSystemScriptTest, AnimationCommandsWorkOnThisAnimAndAnEmptyReturnAltersNothing)
{
    // Gosub saves the current position on the stack, then asks for timeline 'wave' at frame 2.
    ASSERT_TRUE(Run("thisAnim = {current = {a = 'walk', kf = 3}, stack = {}} Gosub('wave', 2)"));
    EXPECT_EQ(Eval("thisAnim.switchtotimeline .. thisAnim.jumpto .. thisAnim.stack[1].a"), "wave2walk");
    // The timeline request is cleared by hand so that the 'walk' found next can only come from
    // Returnsub. It resumes one frame after the saved one, 3 + 1 = 4, and leaves 0 entries on the
    // stack, hence "walk40".
    ASSERT_TRUE(Run("thisAnim.switchtotimeline = nil Returnsub()"));
    EXPECT_EQ(Eval("thisAnim.switchtotimeline .. thisAnim.jumpto .. #thisAnim.stack"), "walk40");
    ASSERT_TRUE(Run("GotoFrame(9) GotoTimeline('run')"));
    EXPECT_EQ(Eval("thisAnim.jumpto .. thisAnim.switchtotimeline"), "9run");

    // _ALERT is replaced by a recorder. With nothing saved, Returnsub reports the error and leaves
    // jumpto at 5.
    ASSERT_TRUE(Run("alerts = {} _ALERT = function(m) alerts[#alerts + 1] = m end "
                    "thisAnim = {stack = {}, jumpto = 5} Returnsub()"));
    EXPECT_EQ(Eval("alerts[1]"), "Error! Animation stack empty, but Returnsub() was called!");
    EXPECT_EQ(Eval("tostring(thisAnim.switchtotimeline) .. thisAnim.jumpto"), "nil5");
}

TEST_F(WindowSystemScriptTest, DelayedUnloadsWaitForFlushAndRunInOrder)
{
    // _Unload is replaced first, so that the calls made by Flush are recorded. n is taken before
    // Flush and shows that DelayedUnload merely stores its request. The second Flush adds nothing,
    // as the first emptied the list. The missing second argument reaches _Unload as empty text; a
    // nil would make the concatenation fail.
    ASSERT_TRUE(Run("done = {} _Unload = function(f, t) done[#done + 1] = f .. ':' .. t end "
                    "DelayedUnload('a.lua', 'first') DelayedUnload('b.lua') n = #done Flush() Flush()"));
    EXPECT_EQ(Eval("n"), "0");
    EXPECT_EQ(Eval("table.concat(done, ' ')"), "a.lua:first b.lua:");
}

TEST_F(WindowSystemScriptTest, SetStateTurnsBooleansIntoNumbersAndEverythingIntoText)
{
    ASSERT_TRUE(
        Run("got = {} _SetState = function(k, v) got[#got + 1] = type(k) .. k .. '=' .. type(v) .. v end "
            "SetState('pause', true) SetState(kScore, 12) SetState('mute', false)"));
    EXPECT_EQ(Eval("table.concat(got, ' ')"), "stringpause=string1 stringscore=string12 stringmute=string0");
}

TEST_F(WindowSystemScriptTest, MovieCallsRunOutsideTheCoroutineAndFindNoPlayer)
{
    // The four calls finish within Start, without an update: each is answered while the coroutine
    // is suspended, and the coroutine then goes on to its message wait. Without a player,
    // GetMovieVariable gives back its second argument.
    Start("started = StartMovie('intro.swf', true, false) playing = IsMoviePlaying() "
          "value = GetMovieVariable('v', 'fallback') set = SetMovieVariable('v', 'x') HandleGetMessage()");
    EXPECT_EQ(Peek("started"), "false");
    EXPECT_EQ(Peek("playing"), "false");
    EXPECT_EQ(Peek("value"), "fallback");
    EXPECT_EQ(Peek("set"), "false");
    EXPECT_EQ(Peek("gDeferredCommand"), "nil");
    // A start that failed leaves no host behind; stopping and a quit request find nothing to stop.
    EXPECT_EQ(m_script->GetMovieHost(), nullptr);
    EXPECT_EQ(Peek("IsMovieReady()"), "false");
    EXPECT_EQ(Peek("select('#', StopMovie())"), "0");
    lua_State* main = TScript::MainStateOf(m_script->GetState());
    // The height is compared around the quit request because values left on the main stack would
    // pile up with further calls.
    const int height = lua_gettop(main);
    m_script->OnQuitRequest();
    EXPECT_EQ(lua_gettop(main), height);
}

TEST_F(WindowSystemScriptTest, MovieVariablesComeFromTheStringTablesMovieLabelsUrlEncoded)
{
    const auto row = [](const char* label, const char* text)
    {
        return std::string("<Row><Cell><Data>") + label + "</Data></Cell><Cell><Data>" + text +
               "</Data></Cell></Row>";
    };
    const auto workbook = [](const std::string& rows)
    {
        return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>" + rows +
               "</Table></Worksheet></Workbook>\n";
    };
    // In the first table the FLASH_ labels win: the prefix is cut off and flash1_1 is ignored. The
    // second has no such labels, so the numbered ones are used under their full names, while
    // 'flashy' and 'title' do not fit the pattern.
    Assets({{"prefixed.xml",
             workbook(row("FLASH_TITLE", "A & B") + row("FLASH_BODY", "x=1") + row("flash1_1", "no"))},
            {"numbered.xml", workbook(row("flash1_1", "one two") + row("flash2_1", "2") +
                                      row("flashy", "no") + row("title", "no"))}});
    // With no string table set, the result is empty.
    EXPECT_EQ(TFlashHost::BuildFlashVars(), "");
    TStringTable prefixed;
    ASSERT_TRUE(prefixed.Load("prefixed.xml"));
    m_host.stringTable = &prefixed;
    const TString prefixedVars = TFlashHost::BuildFlashVars();
    TStringTable numbered;
    ASSERT_TRUE(numbered.Load("numbered.xml"));
    m_host.stringTable = &numbered;
    const TString numberedVars = TFlashHost::BuildFlashVars();
    // The host outlives both local tables, so its pointer must be cleared before they go.
    m_host.stringTable = nullptr;
    // In the table's label order.
    EXPECT_EQ(prefixedVars, TString("BODY=") + UrlEncode("x=1") + "&TITLE=" + UrlEncode("A & B"));
    EXPECT_EQ(numberedVars, TString("flash1_1=") + UrlEncode("one two") + "&flash2_1=2");
    // The ampersand inside "A & B" must be encoded as %26; a bare one would read as the separator
    // between two variables.
    EXPECT_NE(prefixedVars.Find("%26"), -1);
}

TEST_F(WindowSystemScriptTest, ASplashWithNeitherMovieNorPictureTakesItsModalWindowAway)
{
    // With nothing to show, the call returns during Start and does not sit out its 100 ms.
    Start("DisplaySplash(nil, nil, 100) done = true HandleGetMessage()");
    EXPECT_EQ(Peek("done"), "true");
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

TEST_F(WindowSystemScriptTest, DisplayDialogWithoutAFileReturnsNothing)
{
    // The result count is 0, so the call returns no value at all rather than nil, and no modal
    // window is left on the stack.
    EXPECT_EQ(Eval("select('#', DisplayDialog({}))"), "0");
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

} // namespace
} // namespace HV50
