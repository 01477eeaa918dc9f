#pragma once

#include "core/render/TDrawSpec.h"
#include "core/ui/TWindow.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TTexture;

// The window that shows one texture at its top-left corner (the window type "Bitmap"): it sizes
// itself to the texture times a scale, and may draw it mirrored or turned by 90 degrees.
//
// The window is opaque (it hides what lies below) only while a loaded texture without alpha, at
// alpha 1, covers the whole window.
class TImage : public TWindow
{
public:
    // With marker set, the class marker flag.
    explicit TImage(bool marker = false);
    ~TImage() override;

    static const void* ClassId();
    // The create function of the window type "Bitmap".
    static TWindow* Create() { return new TImage(true); }
    const char* GetClassName() const override { return "TImage"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TWindow::IsKindOf(classId);
    }

    // Reads image, mask, scale, alpha, mipmap, hflip, vflip, rotate and autoscale, then the
    // base window's attributes: a size given there replaces the one from the texture.
    void Init(const TWindowStyle& style) override;
    void OnDraw() override;

    // Stores both; a texture sizes the window to its size times the scale (swapped when rotated).
    void SetTexture(const std::shared_ptr<TTexture>& texture, float scale);
    void SetAlpha(float alpha);
    // TDrawSpec flags added to every draw.
    void SetDrawFlags(std::int32_t flags);
    void SetRotated(bool rotated);

    // How the texture is drawn in the window's coordinates: its top-left corner at the origin,
    // scaled, mirrored by the draw flags, turned a quarter clockwise when rotated.
    TDrawSpec GetDrawSpec() const;

    const std::shared_ptr<TTexture>& GetTexture() const { return m_texture; }
    float GetScale() const { return m_scale; }
    float GetAlpha() const { return m_alpha; }
    std::int32_t GetDrawFlags() const { return m_drawFlags; }
    bool IsRotated() const { return m_rotated; }

    // The texture name a description asks for: the image with "?alpha," and "mipmap," options.
    static TString TextureName(const TString& image, bool alpha, bool mipmap);
    // The scale that fits a picture to the display: the height's factor when it is above 1,
    // else the width's (a side of 0 counts 1).
    static float AutoScale(int displayWidth, int displayHeight, std::uint32_t width, std::uint32_t height);

private:
    void SizeToTexture();
    void UpdateOpaque();

    std::shared_ptr<TTexture> m_texture;
    float m_scale = 1.0f;
    float m_alpha = 1.0f;
    std::int32_t m_drawFlags = 0;
    bool m_rotated = false;
};

} // namespace HV50
