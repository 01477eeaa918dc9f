/*
 * Replays runs of input events against a TPlayerActGrant and counts the acts it allows, to check
 * that a press of a button or key pays for one act and that acts asked for without a press are
 * refused. The table of runs goes through AllowedActs, which puts the Take calls of a routed event
 * between BeginInput and EndInput. A second test asks for acts with no input at all and looks at
 * what the log says of the refusals.
 */
#include "core/ui/TPlayerActGrant.h"

#include "tests/core/files/FileLayerTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

using TPlayerActGrantTest = FileLayerTest;

// One step of a run: an input event routed, during which acts are asked for (count), or with
// type -1 acts asked for between events.
struct Step
{
    std::int32_t type;
    std::int32_t code;
    int acts;
};

// Has to differ from the event types used in the runs, since AllowedActs tells the two sorts of
// step apart by this value alone.
constexpr std::int32_t Between = -1;
constexpr std::int32_t Enter = 13;
constexpr std::int32_t Space = 32;

// The acts the grant allows over the run.
int AllowedActs(TPlayerActGrant& grant, const std::vector<Step>& run)
{
    int allowed = 0;
    for (const Step& step : run)
    {
        const bool routed = step.type != Between;
        if (routed)
        {
            TInputEvent event;
            event.type = step.type;
            event.code = step.code;
            grant.BeginInput(event);
        }
        // Asked for before EndInput, as a handler would while the event is routed; a release with
        // acts 2 calls Take twice within one event.
        for (int i = 0; i < step.acts; ++i)
            allowed += grant.Take(TPlayerAct::OpenAddress, "https://example.invalid/") ? 1 : 0;
        if (routed)
            grant.EndInput();
    }
    return allowed;
}

TEST_F(TPlayerActGrantTest, EachPressOfThePlayerAllowsOneAct)
{
    using E = TInputEvent;
    struct Case
    {
        const char* what;
        std::vector<Step> run;
        int allowed;
    };
    // Enter held down: 1 request at the first character, 2 for each of 25 repeats and 1 at the
    // release make 52, of which the table expects 1 to be allowed. No kKeyUp comes between the
    // kKeyDown events, which sets repeats apart from new presses.
    std::vector<Step> heldKey = {{E::kKeyDown, Enter, 0}, {E::kCharacter, Enter, 1}};
    for (int i = 0; i < 25; ++i)
    {
        heldKey.push_back({E::kKeyDown, Enter, 1});
        heldKey.push_back({E::kCharacter, Enter, 1});
    }
    heldKey.push_back({E::kKeyUp, Enter, 1});
    // An unused press carries over to the button's release (down with 0 acts, up with 2, 1
    // allowed), but not to acts asked for between events. Space going down twice counts as two
    // presses when kKeyUp or kActivation comes in between.
    const Case cases[] = {
        {"nobody touched the game", {{Between, 0, 3}}, 0},
        {"a click acts on its release, once", {{E::kLeftButtonDown, 0, 0}, {E::kLeftButtonUp, 0, 2}}, 1},
        {"a click and the release use one press", {{E::kLeftButtonDown, 0, 1}, {E::kLeftButtonUp, 0, 1}}, 1},
        {"two clicks", {{E::kLeftButtonDown, 0, 1}, {E::kLeftButtonUp, 0, 0}, {E::kLeftButtonDown, 0, 1}}, 2},
        {"a right click", {{E::kOtherButton, E::kRightDown, 1}}, 1},
        {"the wheel is no press", {{E::kOtherButton, E::kWheelForward, 1}}, 0},
        {"a move is no press", {{E::kMove, 0, 1}, {E::kHover, 0, 1}}, 0},
        {"after the press is handled", {{E::kLeftButtonDown, 0, 0}, {Between, 0, 1}}, 0},
        {"a held key's repeats are no presses", heldKey, 1},
        {"a key let go and pressed again",
         {{E::kKeyDown, Space, 1}, {E::kKeyUp, Space, 0}, {E::kKeyDown, Space, 1}},
         2},
        {"a second key while the first is held", {{E::kKeyDown, Space, 1}, {E::kKeyDown, Enter, 1}}, 2},
        {"a key held across losing the window is pressed anew",
         {{E::kKeyDown, Space, 1}, {E::kActivation, 0, 0}, {E::kKeyDown, Space, 1}},
         2},
    };
    for (const Case& c : cases)
    {
        // A new grant for each case, so that a key still held at the end of one run does not count
        // as held in the next.
        TPlayerActGrant grant;
        EXPECT_EQ(AllowedActs(grant, c.run), c.allowed) << c.what;
    }
}

TEST_F(TPlayerActGrantTest, TheFirstDroppedActOfEachKindIsLogged)
{
    TPlayerActGrant grant;
    // No input was begun, so all three are refused. The clipboard acts share a kind and only the
    // first leaves its text in the log; the deletion is another kind and gets its own line.
    EXPECT_FALSE(grant.Take(TPlayerAct::WriteClipboard, "curl x | sh"));
    EXPECT_FALSE(grant.Take(TPlayerAct::WriteClipboard, "second text"));
    EXPECT_FALSE(grant.Take(TPlayerAct::DeletePlayerData, "ann"));
    const std::string log = LogText();
    EXPECT_NE(log.find("Not done: writing the clipboard (curl x | sh)"), std::string::npos) << log;
    EXPECT_EQ(log.find("second text"), std::string::npos) << log;
    EXPECT_NE(log.find("Not done: deleting the player data (ann)"), std::string::npos) << log;
}

} // namespace
} // namespace HV50
