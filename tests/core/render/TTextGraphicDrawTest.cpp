#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextFont.h"
#include "tests/core/render/TextureFixture.h"

#include <climits>

namespace HV50
{
namespace
{

// Text drawn into a texture (the rasteriser's CPU path): green over black at (2, 3). With the
// test font a line's baseline lies at y 15, its glyphs' ink spans rows 5.4 to 15 and the first
// glyph covers x 3.5 to 9.9, the second 11.5 to 17.9.
class TTextGraphicDrawTest : public TextureFixture
{
protected:
    void TearDown() override
    {
        TKvMiniVecDraw::DestroyInstance();
        TextureFixture::TearDown();
    }

    struct Case
    {
        const char* name;
        const char* text;
        int x, y;
        char expected; // 'g' green, 'r' red, 'i' some ink, '0' black
        bool hover = false;
        float firstVisibleLine = 0.0f;
        float degrees = 0.0f; // turned about (12, 12)
    };

    std::uint32_t DrawAndRead(const Case& c)
    {
        const auto graphic =
            TTextGraphic::Create(c.text, Width, Height, 0, font.name.c_str(), 16, TColor(0, 1, 0, 1));
        const TPoint onLink(5, 10);
        if (c.hover)
            graphic->UpdateHoverLink(&onLink);
        graphic->SetFirstVisibleLine(c.firstVisibleLine);
        graphic->SetRotation(c.degrees, 12, 12);
        const std::shared_ptr<TTexture> canvas =
            CreateBlankTexture(Width, Height, true, TSurfaceTexture::KindPlain);
        EXPECT_NE(canvas, nullptr);
        const float position[2] = {2.0f, 3.0f};
        graphic->Draw(position, UINT_MAX, 1.0f, 1.0f, canvas);
        return ReadPixels(*canvas).at(static_cast<std::size_t>(c.y * Width + c.x));
    }

    TextFont font;
};

TEST_F(TTextGraphicDrawTest, StylesShowWhereTheyShould)
{
    const Case cases[] = {
        {"plain glyph", "aa", 5, 10, 'g'},
        {"gap between glyphs", "aa", 10, 10, '0'},
        {"below the baseline", "aa", 8, 17, '0'},
        {"underline 2 to 2.75 pixels below the baseline", "<u>aa</u>", 8, 17, 'i'},
        {"caret after the glyph", "a<cursor>", 11, 10, 'i'},
        {"no caret without the tag", "a", 11, 10, '0'},
        {"outline ring", "<outline color='ff0000' size='1'>a", 2, 10, 'r'},
        {"outline leaves the fill", "<outline color='ff0000' size='1'>a", 6, 10, 'g'},
        {"link colour only when hovered", "<a id='L' color='#ff0000'>aa</a>", 5, 10, 'g'},
        {"hovered link", "<a id='L' color='#ff0000'>aa</a>", 5, 10, 'r', true},
        {"other runs keep their colour", "<a id='L' color='#ff0000'>a</a>a<a id='L' color='#ff0000'>a</a>",
         13, 10, 'g', true},
        {"every run of the hovered id", "<a id='L' color='#ff0000'>a</a>a<a id='L' color='#ff0000'>a</a>", 21,
         10, 'r', true},
        {"line 0 at the top", "aa<br>aa<br>aa", 5, 10, 'g'},
        {"scrolled by one and a half lines", "aa<br>aa<br>aa", 5, 10, '0', false, 1.5f},
        {"scrolled line 1 half up", "aa<br>aa<br>aa", 5, 3, 'g', false, 1.5f},
        // A quarter turn: the line's origin (0.7, 12) turns to (12, 0.7), and the glyphs run
        // downwards, the first covering x 14-23.6 and y 4.5-10.9, the second y 12.5-18.9.
        {"turned first glyph", "aa", 18, 7, 'g', false, 0.0f, 90.0f},
        {"turned second glyph", "aa", 18, 15, 'g', false, 0.0f, 90.0f},
        {"turned gap", "aa", 18, 11, '0', false, 0.0f, 90.0f},
        {"unturned", "aa", 18, 7, '0'},
    };
    for (const Case& c : cases)
    {
        const std::uint32_t pixel = DrawAndRead(c);
        const int red = static_cast<int>(pixel >> 16 & 0xFF), green = static_cast<int>(pixel >> 8 & 0xFF);
        switch (c.expected)
        {
        case 'g':
            EXPECT_TRUE(red == 0 && green == 255) << c.name << ": " << std::hex << pixel;
            break;
        case 'r':
            EXPECT_TRUE(red > 100 && green == 0) << c.name << ": " << std::hex << pixel;
            break;
        case 'i':
            EXPECT_GT(green, 0) << c.name;
            break;
        default:
            EXPECT_EQ(pixel & 0xFFFFFF, 0u) << c.name;
            break;
        }
    }
}

} // namespace
} // namespace HV50
