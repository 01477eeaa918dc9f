// Layered windows, image windows ("Bitmap") and text windows ("Text") made from Lua
// descriptions, and the window script's globals that act on them.

#include "core/files/TStringTable.h"
#include "core/render/TDrawSpec.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TTexture.h"
#include "core/ui/TImage.h"
#include "core/ui/TLayeredWindow.h"
#include "core/ui/TText.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// A loaded picture of a fixed size, with or without an alpha channel.
class FakeTexture : public TTexture
{
public:
    FakeTexture(std::uint32_t width, std::uint32_t height, bool alpha)
        : m_width(width), m_height(height), m_alpha(alpha)
    {
        // There is no file behind this texture, so it has to declare itself loaded; its size and
        // alpha are fixed from the start.
        SetLoadState(Loaded);
    }
    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }
    bool HasAlpha() const override { return m_alpha; }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
    bool m_alpha;
};

// Adds named pictures to the window script fixture, and typed lookups of the windows that a Lua
// description made.
class WindowWidgetsTest : public WindowScriptTest
{
protected:
    // Makes a picture available under the name that a Bitmap's image field uses. Call it before
    // the dialog is made: a name with no picture leaves the image window without a texture.
    void Picture(const char* name, std::uint32_t width, std::uint32_t height, bool alpha)
    {
        m_pictures.push_back(std::make_shared<FakeTexture>(width, height, alpha));
        m_manager->AddAsset(name, m_pictures.back(), false);
    }
    // Null when no window has the name or when it is not an image window; Text below works the
    // same way for text windows.
    TImage* Image(const char* name) { return dynamic_cast<TImage*>(Find(name)); }
    TText* Text(const char* name) { return dynamic_cast<TText*>(Find(name)); }
    // The window must exist, since the result of the lookup is used without a check.
    bool Opaque(const char* name) { return Find(name)->HasFlags(TWindow::FlagOpaque); }
    bool Shown(TWindow* window) { return window->HasFlags(TWindow::FlagVisible); }

    // The asset manager holds its assets weakly.
    std::vector<std::shared_ptr<TTexture>> m_pictures;
};

TEST_F(WindowWidgetsTest, LayeredWindowsShowOneLayerAndKeepAllLayerChildrenVisible)
{
    // Two layers, with layer 0 current at first, so the child added next belongs to layer 0.
    auto* layered = new TLayeredWindow(2);
    m_root->AddChild(layered, true);
    auto* first = new TWindow();
    layered->AddChild(first, true);
    ASSERT_TRUE(Run("SetDefaultStyle({})"));
    // DoSelectLayer acts on the window on top of the creation stack, so the layered window is
    // pushed here and popped at the end of the test.
    m_script->PushParent(layered);
    // Children added from here on belong to both layers, until a single layer is selected again.
    ASSERT_TRUE(Run("DoSelectLayer(kAllLayers)"));
    auto* everywhere = new TWindow();
    layered->AddChild(everywhere, true);
    // Selecting layer 1 hides the child of layer 0 and makes later children members of layer 1.
    ASSERT_TRUE(Run("DoSelectLayer(1)"));
    auto* second = new TWindow();
    layered->AddChild(second, true);
    EXPECT_EQ(layered->GetCurrentLayer(), 1);
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(everywhere));
    EXPECT_TRUE(Shown(second)); // new children keep their own flags

    // The same index again re-shows nothing; a new one hides children of no layer as well.
    auto* stray = new TWindow();
    m_root->AddChild(stray, true);
    // The qualified call goes past the layered window's own AddChild, so stray becomes a child
    // without being entered in a layer.
    layered->TWindow::AddChild(stray, true);
    // The flag is cleared by hand as a probe: if SetLayer(1) did its work again although layer 1
    // is already current, the window would be shown once more.
    second->SetFlags(second->GetFlags() & ~static_cast<std::uint32_t>(TWindow::FlagVisible));
    layered->SetLayer(1);
    EXPECT_FALSE(Shown(second));
    EXPECT_TRUE(Shown(stray));
    // A real change of layer goes over the children: those of layer 0 and of both layers are
    // shown, the rest are hidden, stray included.
    layered->SetLayer(0);
    EXPECT_TRUE(Shown(first));
    EXPECT_TRUE(Shown(everywhere));
    EXPECT_FALSE(Shown(second));
    EXPECT_FALSE(Shown(stray));

    // Leaving the window leaves every layer.
    layered->RemoveChild(everywhere);
    EXPECT_FALSE(layered->IsInLayer(everywhere, 0));
    EXPECT_FALSE(layered->IsInLayer(everywhere, 1));
    // A removed child belongs to the caller again. Its layer entries must be gone before it is
    // deleted, because the SetLayer call that follows goes through the members of layer 1.
    delete everywhere;
    layered->SetLayer(1);
    // Selecting the layer shows its members whatever their flag was before, so the flag cleared by
    // hand above is set again.
    EXPECT_TRUE(Shown(second));
    m_script->PopWindow();
}

// A window counts as opaque when its picture has no alpha channel, fills the whole window and is
// drawn at full alpha. Each window below either meets these conditions or breaks one.
TEST_F(WindowWidgetsTest, BitmapsSizeThemselvesToTheirPictureAndAreOpaqueOnlyWhenTheyCoverTheWindow)
{
    // A picture without alpha that is as large as the root, and a small one with alpha.
    Picture("bg", 1024, 768, false);
    Picture("icon", 64, 32, true);
    // Without w and h the window takes the scaled size of its picture: 1024 x 768 at 0.5 gives 512
    // x 384, and rotating swaps the sides to 384 x 512. Given sizes are kept, so 'larger' is wider
    // and higher than its picture and cannot be opaque, and 'missing' stays 30 x 20 although it
    // has no picture.
    ASSERT_TRUE(Run("MakeDialog{Bitmap{name = 'bg', image = 'bg'}, Bitmap{name = 'icon', image = 'icon'}, "
                    "Bitmap{name = 'missing', image = 'nothere', w = 30, h = 20}, "
                    "Bitmap{name = 'larger', image = 'bg', w = 2000, h = 800}, "
                    "Bitmap{name = 'half', image = 'bg', scale = 0.5}, "
                    "Bitmap{name = 'turned', image = 'bg', scale = 0.5, rotate = true, hflip = true}}"));
    struct Case
    {
        const char* name;
        int width, height;
        bool opaque;
    };
    for (const Case& c : std::vector<Case>{{"bg", 1024, 768, true},
                                           {"icon", 64, 32, false},
                                           {"missing", 30, 20, false},
                                           {"larger", 2000, 800, false},
                                           {"half", 512, 384, true},
                                           {"turned", 384, 512, true}})
    {
        ASSERT_NE(Image(c.name), nullptr) << c.name;
        EXPECT_EQ(Find(c.name)->GetWidth(), c.width) << c.name;
        EXPECT_EQ(Find(c.name)->GetHeight(), c.height) << c.name;
        EXPECT_EQ(Opaque(c.name), c.opaque) << c.name;
    }
    EXPECT_EQ(Image("missing")->GetTexture(), nullptr);
    EXPECT_EQ(Image("turned")->GetDrawFlags(), TDrawSpec::MirrorInPlace | TDrawSpec::MirrorX);
    EXPECT_EQ(Eval("tostring(ImageLoaded('bg')) .. tostring(ImageLoaded('missing'))"), "truefalse");

    // Fading must drop the opaque flag, since what lies behind then shows through, and full alpha
    // must bring it back.
    Image("bg")->SetAlpha(0.5f);
    EXPECT_FALSE(Opaque("bg"));
    Image("bg")->SetAlpha(1.0f);
    EXPECT_TRUE(Opaque("bg"));

    // SetBitmap gives a picture to an image window and leaves other windows alone.
    ASSERT_TRUE(Run("SetBitmap('missing', 'icon') SetBitmap('root', 'icon')"));
    // The new picture's width replaces the 30 given when the window was made.
    EXPECT_EQ(Find("missing")->GetWidth(), 64);
}

TEST_F(WindowWidgetsTest, APictureCoversItsWindowFromTheOriginPlainOrRotated)
{
    Picture("wide", 40, 10, false);
    ASSERT_TRUE(Run("MakeDialog{Bitmap{name = 'plain', image = 'wide', scale = 2}, "
                    "Bitmap{name = 'rotated', image = 'wide', scale = 2, rotate = true, vflip = true}}"));
    // Gives the smallest whole-number box around the four corners at which the picture is drawn,
    // so that drawing can be compared with the window's client rectangle.
    const auto bounds = [](TImage* image)
    {
        TVec2 corners[4];
        image->GetTexture()->GetQuad(image->GetDrawSpec(), corners, nullptr);
        // The box starts inside out, with edges far beyond the sizes used here, so the first
        // corner replaces all four of them.
        TRect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (const TVec2& point : corners)
        {
            // Rounding rather than cutting off keeps a corner that rotation puts at 79.9999 from
            // counting as 79.
            box.left = std::min(box.left, static_cast<int>(std::lround(point.x)));
            box.top = std::min(box.top, static_cast<int>(std::lround(point.y)));
            box.right = std::max(box.right, static_cast<int>(std::lround(point.x)));
            box.bottom = std::max(box.bottom, static_cast<int>(std::lround(point.y)));
        }
        return box;
    };
    // 40 x 10 at scale 2 is 80 x 20.
    EXPECT_EQ(bounds(Image("plain")), (TRect{0, 0, 80, 20}));
    EXPECT_EQ(Image("plain")->GetClientRect(), (TRect{0, 0, 80, 20}));
    // The sides are swapped, and the box still begins at 0, 0: a quarter turn about the corner
    // alone would move the picture out of its window to one side.
    EXPECT_EQ(bounds(Image("rotated")), (TRect{0, 0, 20, 80}));
    EXPECT_EQ(Image("rotated")->GetClientRect(), (TRect{0, 0, 20, 80}));
    EXPECT_EQ(Image("rotated")->GetDrawSpec().flags & TDrawSpec::MirrorY, TDrawSpec::MirrorY);
}

TEST_F(WindowWidgetsTest, TextureNamesAndAutoScale)
{
    // The options follow a question mark, each ending in a comma, with alpha before mipmap. The
    // two flags are passed in that same order.
    EXPECT_EQ(TImage::TextureName("bg", true, true), "bg?alpha,mipmap,");
    EXPECT_EQ(TImage::TextureName("bg", false, true), "bg?mipmap,");
    EXPECT_EQ(TImage::TextureName("bg", true, false), "bg?alpha,");
    // The factor is the target size over the picture size: 1024 / 800 and 768 / 600 are both 1.28.
    // A picture of size 0 gives 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(TImage::AutoScale(1024, 768, 800, 600), 1.28f);
    EXPECT_FLOAT_EQ(TImage::AutoScale(1024, 768, 2048, 1536), 0.5f);
    EXPECT_FLOAT_EQ(TImage::AutoScale(1024, 768, 0, 0), 1.0f);

    Picture("small", 800, 600, false);
    ASSERT_TRUE(Run("MakeDialog{Bitmap{name = 'fit', image = 'small', autoscale = true}}"));
    // 800 * 1.28 = 1024, and below 600 * 1.28 = 768.
    EXPECT_EQ(Find("fit")->GetWidth(), 1024);
    EXPECT_EQ(Find("fit")->GetHeight(), 768);
}

TEST_F(WindowWidgetsTest, TextLabelsAreTranslatedOnlyWhileAskedAndKeepTheirFontDefaults)
{
    Assets({{"strings.xml",
             "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table><Row><Cell><Data>title</Data>"
             "</Cell><Cell><Data>Main menu</Data></Cell></Row></Table></Worksheet></Workbook>\n"}});
    TStringTable table;
    ASSERT_TRUE(table.Load("strings.xml"));
    m_host.stringTable = &table;
    // Translation applies when a text window gets its label, so the switch has to be set before
    // the dialog is made.
    m_script->SetLabelTranslation(1);
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'hash', label = '#Hello', w = 100, h = 20}, "
                    "Text{name = 'number', label = '12.50', w = 100, h = 20}, "
                    "Text{name = 'key', label = 'title', w = 100, h = 20, font = {'f', 0}}}"));
    // A leading '#' marks text to be taken literally: the mark is removed and the rest is shown. A
    // number stays as it is, and 'title' is replaced by its entry in the table.
    EXPECT_EQ(Text("hash")->GetText(), "Hello");
    EXPECT_EQ(Text("number")->GetText(), "12.50");
    EXPECT_EQ(Text("key")->GetText(), "Main menu");
    EXPECT_EQ(m_script->IsLabelTranslation(), true);

    // The table is still set on the host, so it is the switch alone that keeps 'title'
    // untranslated here.
    m_script->SetLabelTranslation(0);
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'plain', label = 'title', w = 100, h = 20}}"));
    EXPECT_EQ(Text("plain")->GetText(), "title");

    // GetLabel and SetLabel reach text windows; other windows answer with the marker texts.
    ASSERT_TRUE(Run("SetLabel('plain', 'changed') SetLabel('root', 'ignored')"));
    EXPECT_EQ(Eval("GetLabel('plain')"), "changed");
    EXPECT_EQ(Eval("GetLabel('root')"), "root_is_not_a_TText_window_or_TButton");
    EXPECT_EQ(Eval("GetLabel('nobody')"), "nobody_is_not_found");
    // The table is local to this test, while the host lives on into TearDown.
    m_host.stringTable = nullptr;
}

TEST_F(WindowWidgetsTest, AFontSizeOfZeroCountsTwelveAndNoFontTableMeansTheDefaultFontAtSixteen)
{
    // T('none') passes no font, so its description has no font field at all, unlike 'zero', which
    // names a font but gives size 0.
    ASSERT_TRUE(Run("local function T(name, font) return Text{name = name, label = 'Hg', w = 200, h = 100, "
                    "font = font} end "
                    "MakeDialog{T('zero', {'__DEFAULT', 0}), T('twelve', {'__DEFAULT', 12}), "
                    "T('none'), T('sixteen', {'__DEFAULT', 16})}"));
    const auto height = [this](const char* name) { return Text(name)->GetGraphic()->GetTextHeight(); };
    // Heights are compared with each other and not with fixed numbers, so the test does not depend
    // on the font's measurements.
    EXPECT_EQ(height("zero"), height("twelve"));
    EXPECT_EQ(height("none"), height("sixteen"));
    // Shows that size does change the height; without this, the two equalities above would prove
    // nothing.
    EXPECT_LT(height("twelve"), height("sixteen"));
}

TEST_F(WindowWidgetsTest, ARotationTurnsTheTextsGraphic)
{
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'turned', label = 'x', w = 100, h = 20, rotation = 90, "
                    "rotationOriginX = kCenter, rotationAlign = kHAlignCenter}, "
                    "Text{name = 'straight', label = 'x', w = 100, h = 20}}"));
    // The angle is in degrees: 90 gives sine 1 and cosine 0. The cosine of a rounded quarter turn
    // is not exactly 0, hence the tolerance.
    EXPECT_NEAR(Text("turned")->GetGraphic()->GetSine(), 1.0f, 1e-5f);
    EXPECT_NEAR(Text("turned")->GetGraphic()->GetCosine(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Text("straight")->GetGraphic()->GetSine(), 0.0f);
}

TEST_F(WindowWidgetsTest, AZeroSizeTextWindowLogsAndStaysInert)
{
    ClearLog();
    // With neither w nor h the window is 0 x 0. It is still made and can be found by name, but it
    // gets no text graphic.
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'empty', label = 'words'}}"));
    ASSERT_NE(Text("empty"), nullptr);
    EXPECT_TRUE(Logged("ERROR: Attempting to create text window of size(0,0): named 'empty', label 'words'"));
    EXPECT_EQ(Text("empty")->GetGraphic(), nullptr);
    // These calls must cope with the missing graphic. The new text is not stored either, and a
    // mouse press is not taken.
    Text("empty")->SetText("more");
    Text("empty")->SetScrollPosition(1.0f, 0.0f);
    EXPECT_EQ(Text("empty")->GetText(), "");
    EXPECT_FALSE(Text("empty")->OnMouseDown({1, 1}));
}

TEST_F(WindowWidgetsTest, ScrollingAShortTextShiftsItByTheBiasAndTheSameTextIsNotLaidOutAgain)
{
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'short', label = 'one line', w = 300, h = 200}}"));
    TText* text = Text("short");
    ASSERT_NE(text->GetGraphic(), nullptr);
    text->SetScrollPosition(1.0f, 0.0f);
    // One line fits easily into a height of 200, yet the first visible line becomes 0.5: the
    // position is not held at 0 for a text that needs no scrolling.
    EXPECT_FLOAT_EQ(text->GetGraphic()->GetFirstVisibleLine(), 0.5f);

    // This is a copy, so it still holds the old lines after SetText has changed the graphic.
    const auto lines = text->GetGraphic()->GetLines();
    ASSERT_FALSE(lines.empty());
    text->SetText("one line");
    EXPECT_EQ(text->GetGraphic()->GetLines(), lines); // same line objects: no new layout
    text->SetText("two\nlines");
    EXPECT_NE(text->GetGraphic()->GetLines(), lines);
}

TEST_F(WindowWidgetsTest, ALinkPressedAndReleasedElsewherePressesNothing)
{
    // The spaces between the links keep them apart, so the two ends of the line lie on different
    // links.
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'links', w = 400, h = 40, "
                    "label = '<a id=\"first\">AAAAAAAA</a>      <a id=\"second\">BBBBBBBB</a>'}}"));
    TText* text = Text("links");
    const TRect extents = text->GetTextRect();
    // Two units in from the left edge and halfway down; the other point is two units in from the
    // right edge at the same height. The asserts below make sure that both really hit their links.
    const TPoint onFirst{extents.left + 2, (extents.top + extents.bottom) / 2};
    TPoint onSecond{extents.right - 2, onFirst.y};
    ASSERT_EQ(text->GetGraphic()->GetLinkAt(onFirst), "first");
    ASSERT_EQ(text->GetGraphic()->GetLinkAt(onSecond), "second");
    ClearLog();
    EXPECT_TRUE(text->OnMouseDown(onFirst));
    // The release is taken because a link was pressed, but it lies on the other link, so no
    // command window is looked up and nothing about one is logged.
    EXPECT_TRUE(text->OnMouseUp(onSecond));
    EXPECT_FALSE(Logged("Command window"));
    // The pressed link was cleared: a later release does nothing.
    EXPECT_FALSE(text->OnMouseUp(onFirst));
    // A press and release on one link names a window that is missing here.
    EXPECT_TRUE(text->OnMouseDown(onFirst));
    EXPECT_TRUE(text->OnMouseUp(onFirst));
    EXPECT_TRUE(Logged("ERROR: Command window first not found"));
}

TEST_F(WindowWidgetsTest, ASplashPictureShowsAutoscaledUntilAKeyOrTheTimeOutThenGoes)
{
    // Half the root's size in both directions, so autoscaling has to double it to 1024 x 768.
    Picture("splash", 512, 384, false);
    for (const bool byKey : {true, false})
    {
        // Both rounds share one script, so a value left by the key round would let the time-out
        // round pass without waiting.
        ASSERT_TRUE(Run("done = nil"));
        Start("DisplaySplash(nil, 'splash', 1000) done = true HandleGetMessage()");
        Step(50);
        Step(50);
        ASSERT_NE(Find("splashimage"), nullptr);
        EXPECT_EQ(Find("splashimage")->GetWidth(), 1024);
        EXPECT_EQ(Find("splashimage")->GetHeight(), 768);
        Step(100);
        // 200 ms have gone by, short of the 1000 asked for, so the splash is still up. In the
        // time-out round ten more steps of 100 bring the total to 1200, past the limit; a key ends
        // the splash without a further update.
        EXPECT_EQ(Peek("done"), "nil");
        if (byKey)
            Send(TMessage::kPressAnyKey, "key");
        else
            for (int i = 0; i < 10; ++i)
                Step(100);
        EXPECT_EQ(Peek("done"), "true") << (byKey ? "key" : "time-out");
        // The splash has removed its own modal window, so the second round starts from the same
        // state as the first.
        EXPECT_EQ(m_windows->GetTopModal(), m_root);
    }
}

} // namespace
} // namespace HV50
