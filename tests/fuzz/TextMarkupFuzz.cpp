// Lays out arbitrary text as markup with the built-in font: the first two bytes choose the box
// width and the flags, the rest is the text. Every query is asked and the text is drawn through
// a renderer without a device. The rasteriser is made anew for each input, so that its span
// cache does not grow without end.

#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TTextGraphic.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int boxWidth = data[0] * 2;
    const std::uint32_t flags = data[1] & 31;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto graphic =
        HV50::TTextGraphic::Create(text.c_str(), boxWidth, 64, flags, "", 12, HV50::TColor(1, 1, 1, 1));
    graphic->SetLineSpacing(data[0] % 5);
    graphic->SetFirstVisibleLine(static_cast<float>(data[1] % 7) / 2.0f);
    const HV50::TPoint point(data[0] % 64, data[1] % 64);
    graphic->UpdateHoverLink(&point);
    volatile int sink = graphic->GetBottomStartLine(1.0f) + graphic->GetExtents(0.5f).right +
                        static_cast<int>(graphic->HasGlyph(static_cast<char32_t>(size), true));
    static_cast<void>(sink);
    graphic->SetRotation(static_cast<float>(data[0]), 10, 10);
    const float position[2] = {5.0f, 5.0f};
    graphic->Draw(position, UINT_MAX, 1.0f, 1.0f, nullptr);
    HV50::TKvMiniVecDraw::DestroyInstance();
    return 0;
}
