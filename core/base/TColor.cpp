#include "core/base/TColor.h"

#include "core/base/TColor32.h"

namespace HV50 {
namespace {

// One channel of the HSL conversion at the hue offset t (already wrapped into 0..1).
float HueToChannel(float p, float q, float t) {
    if (t < 0.16666667f) {
        return p + (q - p) * 6.0f * t;
    }
    if (t < 0.5f) {
        return q;
    }
    if (t < 0.6666667f) {
        return p + (q - p) * 6.0f * (0.6666667f - t);
    }
    return p;
}

float WrapHue(float t) {
    if (t < 0.0f) {
        return t + 1.0f;
    }
    if (t > 1.0f) {
        return t - 1.0f;
    }
    return t;
}

}  // namespace

TColor::TColor(const TColor32& packed) {
    SetBytes(static_cast<int>(packed.GetRed()), static_cast<int>(packed.GetGreen()),
             static_cast<int>(packed.GetBlue()), static_cast<int>(packed.GetAlpha()));
}

void TColor::SetBytes(int red, int green, int blue, int alpha) {
    r = static_cast<float>(red) / 255.0f;
    g = static_cast<float>(green) / 255.0f;
    b = static_cast<float>(blue) / 255.0f;
    a = static_cast<float>(alpha) / 255.0f;
}

TColor TColor::FromHSL(float hue, float saturation, float lightness, float alpha) {
    // A saturation of 0 makes q and p both the lightness: grey needs no special case.
    const float q = lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    return {HueToChannel(p, q, WrapHue(hue + 0.33333334f)), HueToChannel(p, q, WrapHue(hue)),
            HueToChannel(p, q, WrapHue(hue - 0.33333334f)), alpha};
}

}  // namespace HV50
