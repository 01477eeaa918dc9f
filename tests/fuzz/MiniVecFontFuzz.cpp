// Feeds arbitrary bytes to the glyph-table reader, asks every accessor of every glyph and
// rasterises the first outlines the reader accepted (the runs reach a renderer without a device).
// The rasteriser is made anew for each input, so that its span cache does not grow without end.

#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TMiniVecFont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TMiniVecFont font(std::vector<std::uint8_t>(data, data + size));
    HV50::TKvMiniVecDraw& draw = HV50::TKvMiniVecDraw::GetInstance();
    draw.Begin(100.0f, 100.0f, nullptr);
    volatile float sink = font.GetAscent() + font.GetDescent();
    for (int i = 0; i < font.GetCount(); ++i)
    {
        sink = sink + font.GetLeftBearing(i) + font.GetRightExtent(i) + font.GetAdvance(i) +
               font.GetFitFactor(i);
        if (i >= 32)
            continue;
        for (const float scale : {0.36f, 7.0f})
        {
            draw.SetScale(scale, scale * font.GetFitFactor(i));
            draw.SetStrokes(i % 3 == 0 ? 2.5f : 0.0f, i % 2 == 0 ? 1.0f : 0.0f);
            draw.SetItalic(i % 2 == 1);
            draw.SetRotation(0.8f, i % 5 == 0 ? 0.6f : 0.0f);
            draw.DrawOutline(font.GetOutline(i), i, -i);
        }
    }
    HV50::TKvMiniVecDraw::DestroyInstance();
    static_cast<void>(font.FindGlyph(static_cast<std::uint32_t>(size)));
    return 0;
}
