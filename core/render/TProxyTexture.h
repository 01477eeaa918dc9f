#pragma once

#include "core/render/TTexture.h"

#include <memory>

namespace HV50
{

// A texture that shows a rectangle of another texture (atlas entries, animation frames). The
// rectangle may hold the picture turned by 90 degrees: picture pixel (i, j) then sits at
// (left + j, top + width - 1 - i) of the source, width being the picture's.
class TProxyTexture final : public TTexture
{
public:
    static const void* ClassId();

    // A loaded proxy of the source's pixel rectangle, registered under the name and its aliases;
    // null without a source.
    static std::shared_ptr<TProxyTexture> Create(const TString& name, const std::shared_ptr<TTexture>& source,
                                                 const TRect& rect, bool rotated);

    const char* GetClassName() const override { return "TProxyTexture"; }
    bool IsKindOf(const void* classId) const override;

    // Draws the source's pixels, or the part a source rectangle of the picture names.
    void Draw(const TDrawSpec& spec) override;
    void GetQuad(const TDrawSpec& spec, TVec2 corners[4], TVec2 uv[2]) const override;
    // The picture's size: the rectangle's, sides swapped when turned.
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;
    TString GetName() const override { return m_name; }
    bool IsSlow() const override { return m_source->IsSlow(); }
    bool IsRenderTarget() const override { return m_source->IsRenderTarget(); }
    bool HasAlpha() const override { return m_source->HasAlpha(); }
    bool IsRotated() const override { return m_rotated; }
    bool NoRotate() const override { return m_noRotate; }
    bool GetUvRect(float& uOrigin, float& vOrigin, float& uExtent, float& vExtent,
                   bool& rotated) const override;
    std::shared_ptr<TTexture> GetSource() const override { return m_source; }
    const TRect& GetRect() const { return m_rect; }

private:
    TProxyTexture() = default;

    // The source pixels of a rectangle of the picture.
    TRect ToSourceRect(const TRect& pictureRect) const;

    std::shared_ptr<TTexture> m_source;
    float m_uOrigin = 0.0f;
    float m_vOrigin = 0.0f;
    float m_uExtent = 0.0f;
    float m_vExtent = 0.0f;
    TRect m_rect;
    bool m_rotated = false;
    bool m_noRotate = false;
    TString m_name;
};

} // namespace HV50
