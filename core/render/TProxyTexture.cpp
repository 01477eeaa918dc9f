/*
 * Presents a rectangle of another texture as a texture of its own, which may lie rotated by a
 * quarter turn in the source. Create fixes the rectangle, its UV share and the rotation, and
 * registers the proxy if there is an asset manager. Later calls derive sizes and source rectangles
 * from these fields, and Draw hands the translated request to the source.
 */
#include "core/render/TProxyTexture.h"

#include "core/assets/TAssetManager.h"
#include "core/render/TDrawSpec.h"

namespace HV50
{

const void* TProxyTexture::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TProxyTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TTexture::IsKindOf(classId);
}

std::shared_ptr<TProxyTexture> TProxyTexture::Create(const TString& name,
                                                     const std::shared_ptr<TTexture>& source,
                                                     const TRect& rect, bool rotated)
{
    if (source == nullptr)
        return nullptr;
    std::shared_ptr<TProxyTexture> proxy(new TProxyTexture());
    const int question = name.FindChar('?');
    // Without a question mark in the name, "norotate" is not looked for.
    proxy->m_noRotate = question >= 0 && name.Find("norotate", 0, question) >= 0;
    proxy->m_source = source;
    std::uint32_t storageWidth = 0;
    std::uint32_t storageHeight = 0;
    source->GetStorageSize(storageWidth, storageHeight);
    // The UVs are fractions of the storage size, so a left edge of 64 in storage 256 wide gives
    // 0.25. A source with no storage skips this to avoid dividing by zero.
    if (storageWidth > 0 && storageHeight > 0)
    {
        const float width = static_cast<float>(storageWidth);
        const float height = static_cast<float>(storageHeight);
        proxy->m_uOrigin = static_cast<float>(rect.left) / width;
        proxy->m_vOrigin = static_cast<float>(rect.top) / height;
        proxy->m_uExtent = static_cast<float>(rect.right - rect.left) / width;
        proxy->m_vExtent = static_cast<float>(rect.bottom - rect.top) / height;
    }
    proxy->m_rect = rect;
    proxy->m_rotated = rotated;
    proxy->m_name = name;
    if (TAssetManager* manager = GetAssetManager())
        manager->AddAsset(name, proxy, true);
    proxy->SetLoadState(Loaded);
    return proxy;
}

std::uint32_t TProxyTexture::GetWidth() const
{
    // A rotated picture lies on its side, so a rectangle 20 wide and 50 high is a picture 50 wide
    // and 20 high.
    return static_cast<std::uint32_t>(m_rotated ? m_rect.bottom - m_rect.top : m_rect.right - m_rect.left);
}

std::uint32_t TProxyTexture::GetHeight() const
{
    return static_cast<std::uint32_t>(m_rotated ? m_rect.right - m_rect.left : m_rect.bottom - m_rect.top);
}

bool TProxyTexture::GetUvRect(float& uOrigin, float& vOrigin, float& uExtent, float& vExtent,
                              bool& rotated) const
{
    uOrigin = m_uOrigin;
    vOrigin = m_vOrigin;
    uExtent = m_uExtent;
    vExtent = m_vExtent;
    rotated = m_rotated;
    return true;
}

TRect TProxyTexture::ToSourceRect(const TRect& part) const
{
    if (!m_rotated)
        return TRect(m_rect.left + part.left, m_rect.top + part.top, m_rect.left + part.right,
                     m_rect.top + part.bottom);
    // Picture column i is source row top + width - 1 - i, picture row j source column left + j.
    const std::int32_t width = static_cast<std::int32_t>(GetWidth());
    // With m_rect (100, 200, 120, 250) the width is 50, and the part (10, 5, 30, 15) becomes (105,
    // 220, 115, 240). The part's right edge gives the top, which keeps top above bottom.
    return TRect(m_rect.left + part.top, m_rect.top + width - part.right, m_rect.left + part.bottom,
                 m_rect.top + width - part.left);
}

void TProxyTexture::Draw(const TDrawSpec& spec)
{
    TDrawSpec copy = spec;
    const TRect whole(0, 0, static_cast<std::int32_t>(GetWidth()), static_cast<std::int32_t>(GetHeight()));
    // The rectangle is always passed on explicitly, because the source does not know which share
    // of it belongs to this proxy.
    copy.source = ToSourceRect((spec.flags & TDrawSpec::UseSourceRect) ? spec.source : whole);
    copy.flags |= TDrawSpec::UseSourceRect;
    if (m_rotated)
        copy.flags |= TDrawSpec::Rotated;
    m_source->Draw(copy);
}

void TProxyTexture::GetQuad(const TDrawSpec& spec, TVec2 corners[4], TVec2 uv[2]) const
{
    if (!m_rotated)
    {
        TTexture::GetQuad(spec, corners, uv);
        return;
    }
    TDrawSpec copy = spec;
    // Unlike Draw, this adds only the rotation flag and leaves any source rectangle in picture
    // coordinates.
    copy.flags |= TDrawSpec::Rotated;
    TTexture::GetQuad(copy, corners, uv);
}

} // namespace HV50
