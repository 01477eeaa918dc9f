/*
 * Builds asset-manager names from a container's file name and registers objects under them. Both
 * registering functions look the manager up at the time of the call. One uses its composed name as
 * it stands, while the other first probes for a name that is not taken.
 */
#include "core/model3d/ContainerNames.h"

#include "core/assets/TAssetManager.h"

#include <string_view>

namespace HV50
{

namespace
{

// The markers are ASCII, so byte positions serve.
std::string_view CutAt(std::string_view text, char marker)
{
    // Without the marker, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find(marker));
}

std::string_view WithoutSuffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

} // namespace

TString ContainerBaseName(const TString& fileName)
{
    std::string_view base(fileName.c_str(), static_cast<size_t>(fileName.ByteLength()));
    base = CutAt(CutAt(base, '?'), '<');
    // The inner call runs first, so a.q3d.dae loses both endings while a.dae.q3d loses only the
    // last.
    base = WithoutSuffix(WithoutSuffix(base, ".dae"), ".q3d");
    return TString(base.data(), static_cast<int>(base.size()));
}

TString SubAssetName(const TString& baseName, const TString& objectName)
{
    return baseName + "<" + objectName + ">";
}

void PublishSubAsset(const TString& baseName, const TString& objectName,
                     const std::shared_ptr<TAsset>& object)
{
    if (TAssetManager* manager = GetAssetManager())
        manager->AddAsset(SubAssetName(baseName, objectName), object, false);
}

void RegisterUnderFreeName(const TString& name, const std::shared_ptr<TAsset>& object)
{
    TAssetManager* manager = GetAssetManager();
    if (!manager)
        return;
    TString free = name;
    // With Box and Box_ both taken, two rounds give Box__.
    while (manager->FindAsset(free))
        free = free + "_";
    manager->AddAsset(free, object, false);
}

} // namespace HV50
