#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

namespace HV50
{

class TTexture;

// Measures texture-memory pressure: simulates a video memory of "virtualvram" bytes as a
// least-recently-used cache of the textures really drawn, and counts per frame the bytes that
// would have had to be uploaded into it. It never loads, unloads or changes a texture.
class TTextureTracker
{
public:
    static TTextureTracker& GetInstance();

    // Starts a frame: re-reads "virtualvram" (a changed budget empties the cache) and zeroes the
    // frame's byte count.
    virtual void BeginFrame();
    // A draw call is about to use the texture.
    virtual void Touch(const std::shared_ptr<TTexture>& texture);
    // Bytes counted since the frame began, held to the 32-bit range.
    virtual std::uint32_t GetFrameBytes() const;
    virtual void Reset();
    virtual ~TTextureTracker() = default;

    // The texture whose memory a draw of this one uses: an animated texture stands for its
    // current frame, a proxy for its source; null for null and for no current frame.
    static std::shared_ptr<TTexture> ResolveSurface(const std::shared_ptr<TTexture>& texture);
    // Storage width × height × 4 of the resolved texture; 0 for none.
    static std::int64_t StorageBytes(const std::shared_ptr<TTexture>& surface);

private:
    struct Entry
    {
        std::weak_ptr<TTexture> texture;
        std::int64_t bytes;
    };
    using Recency = std::list<Entry>;

    Recency m_recency; // least recently used first
    std::map<std::weak_ptr<TTexture>, Recency::iterator, std::owner_less<std::weak_ptr<TTexture>>> m_index;
    std::int64_t m_resident = 0;
    std::int64_t m_budget = 0;
    std::int64_t m_frameBytes = 0;
};

} // namespace HV50
