/*
 * Maps file extensions to the builders that open them. ResolveSoundFile and CreateSoundDataSource
 * both walk the registry in key order, so they agree on which file a name without an extension
 * means.
 */
#include "core/sound/TSoundDataSourceBuilder.h"

#include "core/files/VirtualPaths.h"

#include <map>
#include <string>

namespace HV50
{

namespace
{
// Keyed by std::string: byte order and case-sensitive matching, whatever the text collation.
std::map<std::string, TSoundDataSourceBuilder*>& Registry()
{
    // Made on first use, so a builder can register at any point of start-up.
    static std::map<std::string, TSoundDataSourceBuilder*> registry;
    return registry;
}

TString WithExtension(const TString& name, const std::string& extension)
{
    return name + "." + extension.c_str();
}
} // namespace

void RegisterSoundDataSourceBuilder(const TString& extension, TSoundDataSourceBuilder* builder)
{
    Registry()[extension.c_str()] = builder;
}

TString ResolveSoundFile(const TString& name)
{
    if (FileExists(name))
    {
        return name;
    }
    for (const auto& [extension, builder] : Registry())
    {
        const TString candidate = WithExtension(name, extension);
        if (FileExists(candidate))
        {
            return candidate;
        }
    }
    return TString();
}

std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const TString& name, bool streaming)
{
    const int dot = name.FindChar('.', TStringFlags::Backward);
    // An unregistered extension is treated as part of the name: "door.v2" finds no builder for
    // "v2" and goes on to try "door.v2.ogg".
    if (dot >= 0)
    {
        const auto found = Registry().find(name.Substr(dot + 1).c_str());
        if (found != Registry().end())
        {
            return found->second->Create(name, streaming);
        }
    }
    for (const auto& [extension, builder] : Registry())
    {
        if (FileExists(WithExtension(name, extension)))
        {
            // The builder adds the extension itself.
            return builder->Create(name, streaming);
        }
    }
    return nullptr;
}

} // namespace HV50
