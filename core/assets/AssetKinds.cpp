/*
 * Maps file extensions to asset kinds and keeps one finder function per kind in a table indexed by
 * the enum value. Finders are entered first; a loader then turns an extension into a kind, fetches
 * that kind's finder and must be ready for null, which is what a kind without an entry yields.
 */
#include "core/assets/AssetKinds.h"

#include <array>
#include <atomic>
#include <cstring>

namespace HV50
{

namespace
{

// Container has to stay the last enumerator: its value 5 gives six slots, None included, and a
// kind added after it would index past the table.
constexpr size_t kKindCount = static_cast<size_t>(TAssetKind::Container) + 1;

// Written at start-up, read by whichever thread loads; atomics keep that well defined.
std::array<std::atomic<TAssetFinder>, kKindCount> gFinders{};
std::atomic<TAssetPartFinder> gPartFinder{nullptr};

} // namespace

TAssetKind AssetKindOfExtension(const TString& extension)
{
    struct TEntry
    {
        const char* extension;
        TAssetKind kind;
    };
    static const TEntry entries[] = {
        {"jpg", TAssetKind::Texture},         {"png", TAssetKind::Texture},
        {"jp2", TAssetKind::Texture},         {"pvr", TAssetKind::Texture},
        {"xml", TAssetKind::AnimatedTexture}, {"anm", TAssetKind::AnimatedTexture},
        {"ogg", TAssetKind::Sound},           {"spx", TAssetKind::Sound},
        {"lua", TAssetKind::Script},          {"q3d", TAssetKind::Container},
        {"dae", TAssetKind::Container},
    };
    for (const TEntry& entry : entries)
    {
        // The match is exact, so "PNG" gives None.
        if (std::strcmp(extension.c_str(), entry.extension) == 0)
            return entry.kind;
    }
    return TAssetKind::None;
}

void SetAssetFinder(TAssetKind kind, TAssetFinder finder)
{
    // The slot of None stays null, so looking up the finder for an unknown extension gives null.
    if (kind != TAssetKind::None)
        gFinders[static_cast<size_t>(kind)].store(finder);
}

TAssetFinder GetAssetFinder(TAssetKind kind)
{
    return gFinders[static_cast<size_t>(kind)].load();
}

void SetAssetPartFinder(TAssetPartFinder finder)
{
    gPartFinder.store(finder);
}

TAssetPartFinder GetAssetPartFinder()
{
    return gPartFinder.load();
}

} // namespace HV50
