#pragma once

namespace HV50 {

struct TColor32;

// A float colour, channels in 0..1.
struct TColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr TColor() = default;
    constexpr TColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    explicit TColor(const TColor32& packed);

    // Exact, channel by channel.
    constexpr bool operator==(const TColor&) const = default;

    // Each channel becomes its byte value / 255.
    void SetBytes(int red, int green, int blue, int alpha);

    // Hue, saturation and lightness in 0..1 to red, green and blue; alpha is kept.
    static TColor FromHSL(float hue, float saturation, float lightness, float alpha);
};

}  // namespace HV50
