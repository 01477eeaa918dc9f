#pragma once

#include "core/base/TString.h"

#include <memory>

// The asset kinds that TAssetManager::LoadAsset creates by file extension. Each kind lives in
// its own area and enters its finder here at start-up, so the manager does not depend on the
// areas that depend on it:
//   Texture          "jpg" "png" "jp2" "pvr"  GetTexture (core/render/TextureGetters.h)
//   AnimatedTexture  "xml" "anm"              TAnimatedTexture::GetAnimatedTexture, not loading now
//   Sound            "ogg" "spx"              TSound::GetSound, not loading now
//   Script           "lua"                    LoadScriptCode with an empty search path
//   Container        "q3d" "dae"              TContainerFile::Open, not loading now

namespace HV50
{

class TAsset;

enum class TAssetKind
{
    None, // an extension no kind loads
    Texture,
    AnimatedTexture,
    Sound,
    Script,
    Container,
};

// The kind of an extension (without its dot), compared case-sensitively.
TAssetKind AssetKindOfExtension(const TString& extension);

// A kind's finder: the asset registered under the file name (options included), or a new one,
// registered and queued for loading; null when the kind cannot make it.
using TAssetFinder = std::shared_ptr<TAsset> (*)(const TString& fileName);

// The part of a 3D container that a "<" selector names (the selector includes the "<"); null
// when the container has none. An asset that is not a container comes back unchanged.
using TAssetPartFinder = std::shared_ptr<TAsset> (*)(const std::shared_ptr<TAsset>& asset, const TString& selector);

// Enters (or with null removes) the finder of a kind; None is ignored.
void SetAssetFinder(TAssetKind kind, TAssetFinder finder);
TAssetFinder GetAssetFinder(TAssetKind kind);

// Entered by the container kind together with its finder.
void SetAssetPartFinder(TAssetPartFinder finder);
TAssetPartFinder GetAssetPartFinder();

} // namespace HV50
