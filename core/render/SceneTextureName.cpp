#include "core/render/SceneTextureName.h"

#include "core/base/Log.h"

#include <string_view>

namespace HV50
{

bool IsAcceptableSceneTextureName(const TString& name)
{
    const std::string_view text = name.c_str();
    bool parentSegment = false;
    for (std::size_t start = 0; start <= text.size();)
    {
        const std::size_t end = std::min(text.find_first_of("/\\", start), text.size());
        if (text.substr(start, end - start) == "..")
            parentSegment = true;
        start = end + 1;
    }
    if (text.starts_with("::") || text.starts_with("/") || parentSegment)
    {
        Log(TString("Effect : the texture name %s leaves the asset folders and is not loaded") % name);
        return false;
    }
    return true;
}

} // namespace HV50
