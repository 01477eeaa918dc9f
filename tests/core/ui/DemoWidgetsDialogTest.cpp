// The demo dialog of every widget, run from the build tree's asset folder: the scripts, strings,
// cross-sell file and pictures the build made, driven by input events through the window manager.

#include "core/files/TStringTable.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TTextGraphic.h"
#include "core/ui/TButton.h"
#include "core/ui/TImage.h"
#include "core/ui/TKeyCodes.h"
#include "core/ui/TSlider.h"
#include "core/ui/TText.h"
#include "core/ui/TTextEdit.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"
#include "tests/core/ui/WidgetTestSupport.h"

#include <filesystem>

namespace HV50
{
namespace
{

namespace fs = std::filesystem;

// A fixture that runs the built demo assets inside the widget test's temporary folder, with the
// real string table behind the labels. The tests find windows by name, turn them into screen
// points and send input there, so layout and hit testing are exercised along with the scripts.
class DemoWidgetsDialogTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below use m_folder, m_host and m_windows,
        // which it prepares.
        WidgetTest::SetUp();
        // The build's folder holds links into demo/: copy what they point at.
        fs::copy(HV50_DEMO_ASSETS, m_folder / "assets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Comes after the copy so that the index can list the copied files; strings.xml is then
        // asked for by its bare name.
        BuildFileIndex();
        ASSERT_TRUE(m_strings.Reload("strings.xml"));
        m_host.stringTable = &m_strings;
        m_windows->SetScriptFlag(1); // labels translate, as the platform has them
    }
    void TearDown() override
    {
        // m_strings belongs to this class and is destroyed before the base part of the fixture, so
        // the host must let go of its address first.
        m_host.stringTable = nullptr;
        WidgetTest::TearDown();
    }
    // Searches the top modal window at the time of the call, so the same name can give another
    // window, or null, once a dialog opens or closes.
    TWindow* Window(const char* name) { return m_windows->GetTopModal()->FindChild(name, -1); }
    // Integer midpoint in screen coordinates: edges 10 and 21 give 15. The window is used
    // unchecked, so it must exist.
    TPoint Centre(TWindow* window)
    {
        const TRect rect = window->GetScreenRect();
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The move comes first so that the pointer is already over the target when the button goes
    // down; press and release share one point.
    void Click(const TPoint& point)
    {
        Event(TInputEvent::kMove, 0, point.x, point.y);
        Event(TInputEvent::kLeftButtonDown, 0, point.x, point.y);
        Event(TInputEvent::kLeftButtonUp, 0, point.x, point.y);
    }
    // A screen point on the link of a text window.
    TPoint OnLink(const char* textName, const TString& link)
    {
        // The cast gives null both for a missing window and for one that is not a text. EXPECT
        // with an early return is used because ASSERT cannot stand in a function that returns a
        // value.
        auto* text = dynamic_cast<TText*>(Window(textName));
        EXPECT_NE(text, nullptr) << textName;
        if (!text)
            return {};
        // Probes every second pixel, row by row, in the text's own coordinates and returns the
        // first hit as a screen point, which is what Event takes.
        for (int y = 0; y < text->GetHeight(); y += 2)
            for (int x = 0; x < text->GetWidth(); x += 2)
                if (text->GetGraphic()->GetLinkAt({x, y}) == link)
                    return text->LocalToScreen({x, y});
        ADD_FAILURE() << "no link " << link.c_str() << " in " << textName;
        return {};
    }

    TStringTable m_strings;
};

TEST_F(DemoWidgetsDialogTest, EveryWidgetAnswersAndCtrlSClosesWithOk)
{
    // The script sets result only when DoModal returns, so everything up to the final key press
    // happens while the dialog is still open.
    Start("result = DoModal('scripts/widgets.lua') HandleGetMessage()");
    ASSERT_NE(Window("widgets"), nullptr) << LogText();
    EXPECT_EQ(dynamic_cast<TText*>(Window("title"))->GetText(), "Every widget");

    // One click leaves the toggle on. Going normal, easy, normal must end with normal on and easy
    // off, which shows that choosing one button releases the other.
    Click(Centre(Window("toggle")));
    Click(Centre(Window("normal")));
    Click(Centre(Window("easy")));
    Click(Centre(Window("normal")));

    Click(Centre(Window("name")));
    // The tab moves the focus on to the password field: the checks below expect "Ann" without a
    // tab there, and "pw1" in the next field.
    Type("Ann\t");
    Type("pw1");

    auto* slider = dynamic_cast<TSlider*>(Window("volume"));
    ASSERT_NE(slider, nullptr);
    const TPoint grab = Centre(slider->GetThumb());
    // The thumb can travel the slider's width less its own. With 200 and 20 pixels that is 180, so
    // a drag of 90 from the left end gives 0.5.
    const int half = (slider->GetWidth() - slider->GetThumb()->GetWidth()) / 2;
    Event(TInputEvent::kLeftButtonDown, 0, grab.x, grab.y);
    Event(TInputEvent::kMove, 0, grab.x + half, grab.y);
    Event(TInputEvent::kLeftButtonUp, 0, grab.x + half, grab.y);

    // The cross-sell page: its first link opens the first game; Escape closes the page.
    Click(Centre(Window("more")));
    ASSERT_NE(Window("xsell"), nullptr) << LogText();
    Click(OnLink("descrip1", "xsellbutton1"));
    EXPECT_EQ(m_journal, "open(https://example.com/games/lighthouse) ");
    // 27 is the Escape character. The page goes during the Update that follows, and only then does
    // Window search the widgets dialog again.
    Event(TInputEvent::kCharacter, 27);
    Update();
    ASSERT_NE(Window("widgets"), nullptr);

    EXPECT_TRUE(dynamic_cast<TButton*>(Window("toggle"))->IsOn());
    EXPECT_TRUE(dynamic_cast<TButton*>(Window("normal"))->IsOn());
    EXPECT_FALSE(dynamic_cast<TButton*>(Window("easy"))->IsOn());
    EXPECT_EQ(dynamic_cast<TTextEdit*>(Window("name"))->GetText(), "Ann");
    EXPECT_EQ(dynamic_cast<TTextEdit*>(Window("password"))->GetText(), "pw1");
    // The drag is in whole pixels, so the value may miss one half slightly; the label still has to
    // read 50.
    EXPECT_NEAR(slider->GetValue(), 0.5f, 0.01f);
    EXPECT_EQ(dynamic_cast<TText*>(Window("volumetext"))->GetText(), "50");

    // Hotkeys are matched by the key's display name, which the fake host returns from this field
    // whatever the key code.
    m_host.keyName = "s";
    Event(TInputEvent::kKeyDown, 'S', 0, 0, TInputEvent::kControl);
    // 19 is the control character of S (83 - 64), which follows the key-down as it would from a
    // keyboard.
    Event(TInputEvent::kCharacter, 19);
    Update();
    EXPECT_EQ(Peek("result"), "ok") << LogText();
    EXPECT_EQ(m_windows->GetTopModal(), m_root);
}

TEST_F(DemoWidgetsDialogTest, TheMainWindowOpensTheDialogWithWAndShowsWhatItReturned)
{
    ASSERT_TRUE(Run("PushModal('mainloop') ReadFile('scripts/widgetsdemo.lua')"));
    ASSERT_NE(Window("widgetsbutton"), nullptr) << LogText();
    // seen stays nil until a message gets through to the main loop, so it shows whether the
    // dialog's own messages leak out.
    Start("seen = HandleGetMessage().name HandleGetMessage()");
    Event(TInputEvent::kKeyDown, 'W');
    ASSERT_NE(Window("widgets"), nullptr) << LogText();
    Event(TInputEvent::kCharacter, 27); // Escape presses Cancel
    Update();                           // pops the dialog, which goes at the end of the pass
    Update();                           // its closed message reaches DoModal
    EXPECT_EQ(dynamic_cast<TText*>(Window("widgetsresult"))->GetText(), "cancel");
    // Other messages still reach the main loop.
    EXPECT_EQ(Peek("seen"), "nil");
    // This key opens nothing, so it ends the first HandleGetMessage and its name lands in seen.
    Event(TInputEvent::kKeyDown, 'A');
    EXPECT_EQ(Peek("seen"), "raw:A");
}

TEST_F(DemoWidgetsDialogTest, TheThumbIsDrawnWhereTheValuePutsIt)
{
    constexpr int Width = 1024;
    constexpr int Height = 768;
    D3DRecordingDevice* recording = nullptr;
    TRenderer* renderer = StartTestRenderer(Width, Height, true, recording);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(
        TDxTextureData::SelectFormats(*DeviceFramework::Instance().GetDevice(), 0, 1, D3DFMT_X8R8G8B8));
    renderer->PushClipRect(TRect(0, 0, Width, Height));
    m_host.deviceValid = true;
    Start("result = DoModal('scripts/widgets.lua') HandleGetMessage()");
    auto* slider = dynamic_cast<TSlider*>(Window("volume"));
    ASSERT_NE(slider, nullptr) << LogText();
    // The value is set directly here, not dragged; the label check at the end shows that the text
    // follows this way too.
    slider->SetValue(0.5f, false);
    Update();
    ASSERT_TRUE(m_windows->Render());
    const std::vector<std::uint32_t> pixels =
        CopyBackBuffer(*DeviceFramework::Instance().GetDevice(), Width, Height);
    // Pixels lie row by row, so point (10, 2) is at 2 * 1024 + 10 = 2058. The mask drops the
    // unused top byte of X8R8G8B8.
    auto at = [&](const TPoint& point) { return pixels[point.y * Width + point.x] & 0xffffff; };
    // For a rail 200 wide and a thumb of 20, the thumb's centre at one half is 90 + 10 = 100
    // pixels from the left edge.
    const TRect rail = slider->GetScreenRect();
    const int thumbWidth = slider->GetThumb()->GetWidth();
    const int middle = (rail.top + rail.bottom) / 2;
    // thumb.png is filled with 3c6ea5 inside its edge.
    EXPECT_EQ(at({rail.left + (rail.right - rail.left - thumbWidth) / 2 + thumbWidth / 2, middle}),
              0x3c6ea5u);
    // This is where the thumb's centre would be at value 0, so a thumb drawn without regard to the
    // value fails here.
    EXPECT_NE(at({rail.left + thumbWidth / 2, middle}), 0x3c6ea5u);

    EXPECT_EQ(dynamic_cast<TText*>(Window("volumetext"))->GetText(), "50");
    // The windows go before the renderer, so that they are not left holding drawing resources
    // after it has stopped.
    m_windows->Shutdown();
    StopTestRenderer();
}

} // namespace
} // namespace HV50
