// Buttons made from Lua descriptions: looks, masks, radio groups, presses and the window
// script's button globals.

#include "core/ui/TButton.h"

#include "core/render/TTextGraphic.h"
#include "core/ui/TImage.h"
#include "core/ui/TText.h"
#include "tests/core/ui/WidgetTestSupport.h"

#include <algorithm>

namespace HV50
{
namespace
{

// The recorded notes are plain strings of a message number, a colon and a text, such as "3:plain",
// so the tests can compare whole notes or test their beginning.
class TButtonTest : public WidgetTest
{
protected:
    bool Noted(const std::vector<std::string>& notes, const std::string& note)
    {
        return std::find(notes.begin(), notes.end(), note) != notes.end();
    }
    // The button-press messages among the notes.
    static std::vector<std::string> Presses(const RecorderWindow* recorder)
    {
        std::vector<std::string> presses;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: "3:b" passes, "13:b" does not.
        for (const std::string& note : recorder->notes)
            if (note.rfind("3:", 0) == 0)
                presses.push_back(note);
        return presses;
    }
};

TEST_F(TButtonTest, ARadioButtonSwitchesOffTheOthersOfItsGroupOnly)
{
    // BeginGroup() stands before a1 and before b1, which splits the five radio buttons into the
    // groups a1 to a3 and b1 to b2.
    OpenDialog("BeginGroup(), Button{name = 'a1', type = 2}, Button{name = 'a2', type = 2}, "
               "Button{name = 'a3', type = 2}, BeginGroup(), Button{name = 'b1', type = 2}, "
               "Button{name = 'b2', type = 2}");
    auto on = [&](const char* name) { return Get<TButton>(name)->IsOn(); };
    // b2 goes on first, so that a press in the first group that reached too far would show up as
    // b2 going off.
    Get<TButton>("b2")->Press();
    Get<TButton>("a2")->Press();
    EXPECT_TRUE(on("a2"));
    EXPECT_TRUE(on("b2"));
    // This press has to switch off an earlier button of the group. The press of a1 further down
    // has to switch off a later one, so both directions are covered.
    Get<TButton>("a3")->Press();
    EXPECT_FALSE(on("a2"));
    EXPECT_TRUE(on("a3"));
    // The button that begins a group switches off the rest of its own group, not the one before.
    Get<TButton>("b1")->Press();
    EXPECT_TRUE(on("b1"));
    EXPECT_FALSE(on("b2"));
    EXPECT_TRUE(on("a3"));
    Get<TButton>("a1")->Press();
    EXPECT_FALSE(on("a3"));
    EXPECT_TRUE(on("b1"));
    // A radio button pressed again stays on.
    Get<TButton>("a1")->Press();
    EXPECT_TRUE(on("a1"));
}

TEST_F(TButtonTest, ACloseButtonSetsTheReturnValuePostsCloseAndPressAndTheDialogGoes)
{
    OpenDialog("Button{name = 'ok', close = true, w = 40, h = 20}");
    // The id is read while the dialog still exists, because the check after dispatching needs it.
    const std::string id = Peek("dialogId");
    // The dialog is still on top until the close message is dispatched.
    EXPECT_TRUE(Get<TButton>("ok")->Press());
    EXPECT_EQ(Peek("gReturnValue"), "ok");
    // One press queues two messages, the close and the button press. Nothing acts on them before
    // DispatchMessages.
    EXPECT_EQ(m_windows->GetQueuedMessageCount(), 2);
    m_windows->DispatchMessages();
    EXPECT_TRUE(Noted(m_unsent, "1:" + id));
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

TEST_F(TButtonTest, APressPostsButtonPressFromTheParentUnlessSentToTheTopModalsParent)
{
    RecorderWindow* recorder = OpenDialog("Button{name = 'plain', w = 40, h = 20}, "
                                          "Button{name = 'up', sendToParent = true, w = 40, h = 20}");
    EXPECT_TRUE(Get<TButton>("plain")->Press());
    EXPECT_TRUE(Get<TButton>("up")->Press());
    m_windows->DispatchMessages();
    // Both presses succeed, but only the one of 'plain' reaches the recorder in this dialog. With
    // sendToParent the message of 'up' goes past it.
    EXPECT_EQ(recorder->notes, std::vector<std::string>{"3:plain"});
}

TEST_F(TButtonTest, MaskPixelsAtTwentyAreInsideAndTheMaskScalesToTheButton)
{
    OpenDialog("Button{name = 'b', w = 128, h = 64}");
    auto* button = Get<TButton>("b");
    struct Case
    {
        // The point is in button coordinates, and maskX and maskY name the mask texel it must fall
        // on. For the 64 x 32 mask on the 128 x 64 button, x is 127 * 64 / 128 = 63.5 and y is 63
        // * 32 / 64 = 31.5, both rounded down to 63 and 31.
        std::uint32_t maskWidth, maskHeight;
        TPoint point;
        std::uint32_t maskX, maskY;
    };
    const Case cases[] = {
        {64, 32, {127, 63}, 63, 31}, // half size
        {256, 128, {10, 5}, 20, 10}, // wider than the button
        {128, 64, {0, 0}, 0, 0},     // same size
    };
    for (const Case& c : cases)
    {
        // One colour channel at 0x14, which is 20, is enough to be inside. The last value is white
        // with alpha 0, so alpha plays no part.
        const std::uint32_t inside[] = {0xff140000, 0xff001400, 0xff000014, 0x00ffffff};
        for (const std::uint32_t pixel : inside)
        {
            // All texels start with 0x13, or 19, in each channel, one below the limit. The point
            // can therefore only be inside if exactly the changed texel is looked up.
            PixelTexture mask(c.maskWidth, c.maskHeight, 0xff131313);
            mask.At(c.maskX, c.maskY) = pixel;
            // The mask is a local variable, so the shared pointer gets a deleter that does
            // nothing.
            button->SetMask(std::shared_ptr<TTexture>(&mask, [](TTexture*) {}));
            EXPECT_FALSE(button->IsOutside(c.point)) << c.maskWidth << " " << std::hex << pixel;
            // Putting this one texel back to 19 must turn the same point outside, which proves
            // that the answer came from it.
            mask.At(c.maskX, c.maskY) = 0xff131313;
            button->SetMask(std::shared_ptr<TTexture>(&mask, [](TTexture*) {}));
            EXPECT_TRUE(button->IsOutside(c.point)) << c.maskWidth;
        }
    }
    // The button is 128 wide, so its columns run from 0 to 127, and 128 and -1 are the first ones
    // past either edge.
    EXPECT_TRUE(button->IsOutside({128, 10}));
    EXPECT_TRUE(button->IsOutside({-1, 10}));
}

TEST_F(TButtonTest, GraphicsFillTheLayersAndAnEmptyEntryReusesThePreviousPicture)
{
    Picture("up", 60, 30);
    Picture("over", 60, 30);
    Picture("onup", 60, 30);
    Picture("onover", 60, 30);
    OpenDialog("Button{name = 'push', graphics = {'up', '', 'over'}}, "
               "Button{name = 'toggle', type = 1, on = true, graphics = {'up', 'onup', 'over', 'onover'}}");
    auto* push = Get<TButton>("push");
    TWindow* first = push->FindChild("image0", 1);
    ASSERT_NE(first, nullptr);
    // The empty second entry makes no image of its own. The first image is put into layer 1 as
    // well, which the layer checks below confirm.
    EXPECT_EQ(push->FindChild("image1", 1), nullptr);
    EXPECT_TRUE(push->IsInLayer(first, 0));
    EXPECT_TRUE(push->IsInLayer(first, 1));
    EXPECT_FALSE(push->IsInLayer(first, 2));
    // The description gives no width, so the button takes that of its 60 x 30 picture.
    EXPECT_EQ(push->GetWidth(), 60);
    EXPECT_EQ(push->GetCurrentLayer(), 0);

    // A toggle that is on rests on layer 1; pressed it shows 0, hovered 3.
    auto* toggle = Get<TButton>("toggle");
    EXPECT_EQ(toggle->GetCurrentLayer(), 1);
    // The rows are off and on, the columns the states normal, pressed and hovered. A pressed
    // toggle shows the resting picture of the opposite setting: layer 1 while off, layer 0 while
    // on.
    const int looks[][3] = {{0, 1, 2}, {1, 0, 3}};
    for (const bool on : {false, true})
        for (int state = 0; state < 3; ++state)
        {
            toggle->SetToggleState(on);
            toggle->SetState(state);
            EXPECT_EQ(toggle->GetCurrentLayer(), looks[on][state]) << on << state;
        }
}

TEST_F(TButtonTest, AReleaseOutsideDoesNotPressAndHidingAPressedButtonEndsItsTracking)
{
    RecorderWindow* recorder = OpenDialog("Button{name = 'b', x = 10, y = 10, w = 40, h = 20}");
    auto* button = Get<TButton>("b");
    Event(TInputEvent::kLeftButtonDown, 0, 20, 15);
    EXPECT_EQ(button->GetState(), TButton::kPressed);
    // Tracking lets the release at (200, 200), far from the button's 40 x 20 area, still reach the
    // button and end the pressed state.
    EXPECT_TRUE(m_dialog->IsTracked(button));
    Event(TInputEvent::kLeftButtonUp, 0, 200, 200);
    EXPECT_EQ(button->GetState(), TButton::kNormal);
    EXPECT_FALSE(m_dialog->IsTracked(button));
    // Presses are posted, not delivered at once, so an unwanted one would only be noted after
    // dispatching.
    m_windows->DispatchMessages();
    EXPECT_TRUE(Presses(recorder).empty());

    // A release inside presses and leaves the button hovered.
    Event(TInputEvent::kLeftButtonDown, 0, 20, 15);
    Event(TInputEvent::kLeftButtonUp, 0, 21, 16);
    m_windows->DispatchMessages();
    EXPECT_EQ(Presses(recorder), std::vector<std::string>{"3:b"});
    EXPECT_EQ(button->GetState(), TButton::kHover);

    Event(TInputEvent::kLeftButtonDown, 0, 20, 15);
    // Without this check the test for ended tracking below would also pass if the button had never
    // been tracked.
    ASSERT_TRUE(m_dialog->IsTracked(button));
    EXPECT_EQ(Eval("SetWindowVisible('b', false)"), "true");
    EXPECT_FALSE(m_dialog->IsTracked(button));
    EXPECT_EQ(button->GetState(), TButton::kNormal);
}

TEST_F(TButtonTest, ScriptGlobalsReachTheButtonLabelCommandAndToggleState)
{
    // The name ']]x' contains the end mark of a Lua long string, so it would break any code that
    // pasted it between [[ and ]].
    OpenDialog("Button{name = 'b', w = 80, h = 20, Text{name = 'label', label = 'Go', w = 80, h = 20}}, "
               "Button{name = 't', type = 1, w = 20, h = 20}, Button{name = ']]x', w = 20, h = 20}");
    EXPECT_EQ(Eval("GetLabel('b')"), "Go");
    ASSERT_TRUE(Run("SetLabel('b', 'Went')"));
    EXPECT_EQ(Get<TButton>("b")->GetLabel(), "Went");
    // Asking a window of another kind for its label yields a text that names the problem, not a
    // Lua error.
    EXPECT_EQ(Eval("GetLabel('recorder')"), "recorder_is_not_a_TText_window_or_TButton");

    EXPECT_EQ(Eval("GetButtonToggleState('t')"), "false");
    ASSERT_TRUE(Run("SetButtonToggleState('t', true)"));
    EXPECT_EQ(Eval("GetButtonToggleState('t')"), "true");
    EXPECT_EQ(Eval("GetButtonToggleState('b')"), "false");

    // The command learns its button's name as a value, whatever characters the name holds.
    ASSERT_TRUE(Run("pressed = nil SetCommand(']]x', function() pressed = GetButtonName() end)"));
    // The script has to be waiting before the press. The command has then run by the time Press
    // returns, with no DispatchMessages call in between.
    Start("WaitForMessage(nil, true) HandleGetMessage()");
    Get<TButton>("]]x")->Press();
    EXPECT_EQ(Peek("pressed"), "]]x");
}

TEST_F(TButtonTest, AButtonWhoseSoundsAndMaskDoNotLoadWorksWithoutThem)
{
    RecorderWindow* recorder =
        OpenDialog("Button{name = 'b', x = 10, y = 10, w = 40, h = 20, sound = 'nosound', "
                   "rolloversound = 'noroll', mask = 'nomask'}");
    auto* button = Get<TButton>("b");
    // (39, 19) is the last point of the 40 x 20 button. With no mask loaded the whole rectangle
    // counts as inside.
    EXPECT_FALSE(button->IsOutside({39, 19}));
    Event(TInputEvent::kMove, 0, 20, 15);
    EXPECT_EQ(button->GetState(), TButton::kHover);
    Event(TInputEvent::kLeftButtonDown, 0, 20, 15);
    Event(TInputEvent::kLeftButtonUp, 0, 20, 15);
    m_windows->DispatchMessages();
    EXPECT_EQ(Presses(recorder), std::vector<std::string>{"3:b"});
}

TEST_F(TButtonTest, ACommandLinkPressesTheButtonItNames)
{
    RecorderWindow* recorder =
        OpenDialog("Text{name = 'links', w = 400, h = 40, label = '<a id=\"go\">GOGOGOGO</a>'}, "
                   "Button{name = 'go', w = 10, h = 10}");
    auto* text = Get<TText>("links");
    // The point lies two pixels in from the left edge of the text and halfway down, which puts it
    // on the first letter of the link.
    const TRect extents = text->GetTextRect();
    const TPoint on{extents.left + 2, (extents.top + extents.bottom) / 2};
    ASSERT_EQ(text->GetGraphic()->GetLinkAt(on), "go");
    // The mouse events go to the text window alone. The note still reads as if 'go' itself had
    // been pressed, because the link's id is the button's name.
    EXPECT_TRUE(text->OnMouseDown(on));
    EXPECT_TRUE(text->OnMouseUp(on));
    m_windows->DispatchMessages();
    EXPECT_EQ(recorder->notes, std::vector<std::string>{"3:go"});
}

} // namespace
} // namespace HV50
