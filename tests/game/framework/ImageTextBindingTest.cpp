/*
 * Checks the image and text bindings against engine windows: their size, the opaque flag, text
 * layout, and what they answer when they hold no window. Windows come from two places: a binding
 * makes one and Adopt hands it to the root, or a script run builds a dialog and Find looks the
 * window up by name. Textures are in-memory pictures of a fixed size, wrapped by Picture so that
 * the binding sees them as game textures.
 */
#include "core/render/TTextGraphic.h"
#include "core/render/TTexture.h"
#include "game/framework/qlCImageKV.h"
#include "game/framework/qlCKorvaneEngineFactory.h"
#include "game/framework/qlCTextKV.h"
#include "game/framework/qlCTextureKV.h"
#include "game/framework/qlIImage.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// A loaded picture of a fixed size, with or without an alpha channel.
class SizedPicture : public TTexture
{
public:
    SizedPicture(std::uint32_t width, std::uint32_t height, bool alpha)
        : m_width(width), m_height(height), m_alpha(alpha)
    {
        // The picture counts as loaded from the start, as no load step follows its construction
        // here.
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

class ImageTextBindingTest : public WindowScriptTest
{
protected:
    std::shared_ptr<qlITexture> Picture(std::uint32_t width, std::uint32_t height, bool alpha)
    {
        return std::make_shared<qlCTextureKV>(std::make_shared<SizedPicture>(width, height, alpha));
    }
    // Gives the made window to the root, which owns it from then on.
    void Adopt(qlIWindowBase& window) { m_root->AddChild(window.GetEngineWindow(), true); }

    qlCKorvaneEngineFactory m_factory;
};

TEST_F(ImageTextBindingTest, AnImageTakesTheScaledTextureSizeAndIsOpaqueOnlyAtFullAlpha)
{
    const std::shared_ptr<qlIImage> image = m_factory.CreateImage();
    ASSERT_NE(image->GetEngineWindow(), nullptr);
    Adopt(*image);
    EXPECT_TRUE(image->GetEngineWindow()->HasFlags(TWindow::FlagClassMarker));

    const auto picture = Picture(64, 32, false);
    image->SetTexture(picture, 2.0f);
    // The window takes the texture size times the scale: 64 x 32 at 2.0 gives 128 x 64.
    EXPECT_EQ(image->GetWidth(), 128);
    EXPECT_EQ(image->GetHeight(), 64);
    // Compares the engine textures rather than the wrappers, so the check does not depend on
    // GetTexture returning the same wrapper.
    EXPECT_EQ(image->GetTexture()->GetEngineTexture(), picture->GetEngineTexture());
    EXPECT_TRUE(image->GetEngineWindow()->HasFlags(TWindow::FlagOpaque));
    // The flag needs both a texture without an alpha channel and a full window alpha. Changing the
    // alpha has to work it out again in both directions.
    image->SetAlpha(0.5f);
    EXPECT_FALSE(image->GetEngineWindow()->HasFlags(TWindow::FlagOpaque));
    image->SetAlpha(1.0f);
    EXPECT_TRUE(image->GetEngineWindow()->HasFlags(TWindow::FlagOpaque));

    // The window alpha is still 1.0 here, so the texture's own alpha channel is what clears the
    // flag.
    image->SetTexture(Picture(10, 10, true), 1.0f);
    EXPECT_FALSE(image->GetEngineWindow()->HasFlags(TWindow::FlagOpaque));
}

TEST_F(ImageTextBindingTest, AnImageOverNothingLogsAndAnswersNothing)
{
    qlCImageKV image(nullptr);
    ClearLog();
    image.Draw();
    image.SetTexture(Picture(4, 4, false), 1.0f);
    // GetTexture still returns an object that can be called; only the engine texture inside it is
    // null.
    EXPECT_EQ(image.GetTexture()->GetEngineTexture(), nullptr);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_TRUE(Logged("SetTexture: the binding holds no window"));
}

TEST_F(ImageTextBindingTest, CreateTextWithoutABoxMakesAnEmptyTextWindow)
{
    qlCTextKV text(nullptr);
    // A width of 0 leaves no box to set text in. The window is still made, but it has no graphic,
    // and the text reads back empty although "hello" was passed.
    text.CreateText("hello", 0, 40, 0, "", 12, qlCColourKV(1, 1, 1, 1));
    ASSERT_NE(text.GetComponent(), nullptr);
    EXPECT_EQ(text.GetWidth(), 0);
    EXPECT_EQ(text.GetHeight(), 0);
    EXPECT_EQ(text.GetComponent()->GetGraphic(), nullptr);
    EXPECT_EQ(text.GetText(), "");
    EXPECT_EQ(text.GetLineCount(), 0);
    EXPECT_FALSE(text.GetComponent()->HasFlags(TWindow::FlagClassMarker));

    // The unclaimed window goes when the next one replaces it.
    text.CreateText("hello", 200, 40, 0, "", 12, qlCColourKV(1, 1, 1, 1));
    EXPECT_EQ(text.GetWidth(), 200);
    EXPECT_EQ(text.GetHeight(), 40);
    EXPECT_EQ(text.GetText(), "hello");
    EXPECT_EQ(text.GetLineCount(), 1);
    // No further CreateText call replaces this second window, so it is handed to the root.
    Adopt(text);
}

TEST_F(ImageTextBindingTest, TextOfANamedChildIsSetReadColouredAndMeasured)
{
    ASSERT_TRUE(Run("MakeDialog{Text{name = 'label', label = 'one line', w = 300, h = 200}, "
                    "Window{name = 'plain', w = 5, h = 5}}"));
    const auto text = qlCTextKV::Create(Find("label"));
    ASSERT_EQ(text->GetEngineWindow(), Find("label"));
    // Create looks at the kind of window as well as at null: "plain" exists, yet its binding stays
    // empty because it is not a text window.
    EXPECT_EQ(qlCTextKV::Create(Find("plain"))->GetEngineWindow(), nullptr);
    EXPECT_EQ(qlCTextKV::Create(nullptr)->GetEngineWindow(), nullptr);

    text->SetText("two\nlines");
    // Lays out the new text first, so that the line count and the rectangle below are measured
    // from it.
    text->LayoutText();
    EXPECT_EQ(text->GetText(), "two\nlines");
    EXPECT_EQ(text->GetLineCount(), 2);
    const qlRect bounds = text->GetTextRect();
    EXPECT_GT(bounds.right - bounds.left, 0);
    // The rectangle fits the text and not the 300 x 200 window, so both sides must come out
    // smaller than the window's.
    EXPECT_LT(bounds.right - bounds.left, 300);
    EXPECT_LT(bounds.bottom - bounds.top, 200);

    qlCColourKV red(1.0f, 0.0f, 0.0f, 1.0f);
    text->SetColour(&red);
    // A null colour must be accepted; the check is only that the call returns.
    text->SetColour(nullptr);
    // SetFlags takes the whole set, so the visible bit is masked out of the current flags to keep
    // the others.
    text->SetFlags(text->GetFlags() & ~TWindow::FlagVisible);
    EXPECT_FALSE(Find("label")->HasFlags(TWindow::FlagVisible));
}

} // namespace
} // namespace HV50
