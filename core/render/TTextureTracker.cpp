/*
 * Keeps a list of drawn surfaces ordered by last use, with a map from each surface to its list
 * entry, and adds up the bytes a simulated memory would have to take in. Touch resolves a texture
 * to the surface behind it, moves or adds its entry, then drops entries from the old end until the
 * total fits the budget. BeginFrame comes first in a frame, since it sets that budget and zeroes
 * the frame count. The list, the map and the resident total must change together.
 */
#include "core/render/TTextureTracker.h"

#include "core/base/Settings.h"
#include "core/render/TFramedTexture.h"
#include "core/render/TTexture.h"

#include <algorithm>
#include <limits>

namespace HV50
{

TTextureTracker& TTextureTracker::GetInstance()
{
    static TTextureTracker instance;
    return instance;
}

void TTextureTracker::BeginFrame()
{
    const std::int64_t budget = GetSetting("virtualvram").ToInt();
    if (budget != m_budget)
    {
        m_budget = budget;
        Reset();
    }
    m_frameBytes = 0;
}

std::shared_ptr<TTexture> TTextureTracker::ResolveSurface(const std::shared_ptr<TTexture>& texture)
{
    // An animated texture uses the memory of its current frame.
    const std::shared_ptr<TFramedTexture> framed = TFramedTexture::Cast(texture);
    const std::shared_ptr<TTexture> shown = framed ? framed->GetCurrentFrameTexture() : texture;
    if (!shown)
        return nullptr;
    std::shared_ptr<TTexture> source = shown->GetSource();
    return source ? source : shown;
}

std::int64_t TTextureTracker::StorageBytes(const std::shared_ptr<TTexture>& surface)
{
    if (!surface)
        return 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    surface->GetStorageSize(width, height);
    // Widening the first factor makes the whole product 64-bit, so large sizes do not wrap at 32
    // bits.
    return static_cast<std::int64_t>(width) * height * 4;
}

void TTextureTracker::Touch(const std::shared_ptr<TTexture>& texture)
{
    if (!texture)
        return;
    const std::shared_ptr<TTexture> surface = ResolveSurface(texture);
    const std::weak_ptr<TTexture> key = surface;
    const std::int64_t bytes = StorageBytes(surface);
    const auto found = m_index.find(key);
    if (found != m_index.end())
    {
        Recency::iterator entry = found->second;
        if (std::next(entry) != m_recency.end())
        {
            // Splicing moves the node without invalidating iterators, so the one stored in the map
            // stays good.
            m_recency.splice(m_recency.end(), m_recency, entry);
            m_resident += bytes - entry->bytes;
            entry->bytes = bytes;
        }
    }
    else
    {
        m_recency.push_back({key, bytes});
        m_index.emplace(key, std::prev(m_recency.end()));
        m_resident += bytes;
        // Only a surface missing from the list adds to the frame count, so repeated draws of a
        // resident one cost nothing.
        m_frameBytes += bytes;
    }
    // A surface larger than the whole budget evicts everything, itself included, and counts again
    // at its next touch.
    while (m_budget < m_resident && !m_recency.empty())
    {
        m_resident -= m_recency.front().bytes;
        m_index.erase(m_recency.front().texture);
        m_recency.pop_front();
    }
}

std::uint32_t TTextureTracker::GetFrameBytes() const
{
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(m_frameBytes, std::numeric_limits<std::uint32_t>::max()));
}

void TTextureTracker::Reset()
{
    m_resident = 0;
    m_recency.clear();
    m_index.clear();
}

} // namespace HV50
