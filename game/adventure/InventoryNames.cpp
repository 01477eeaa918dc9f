/*
 * Cuts names at their dashes and paths at their last slash, working on copies so that the
 * arguments stay unchanged.
 */
#include "game/adventure/InventoryNames.h"

namespace HV50
{

TString DropLeadingSegments(const TString& name, int count)
{
    TString rest = name;
    for (int i = 0; i < count; ++i)
    {
        const int dash = rest.FindChar(U'-');
        if (dash < 0)
        {
            break;
        }
        rest.Erase(0, dash + 1);
    }
    return rest;
}

TString InventoryItemKey(const TString& name)
{
    return DropLeadingSegments(name, 2);
}

TString PathFolder(const TString& path)
{
    const int slash = path.FindChar(U'/', TStringFlags::Backward);
    // "a/b/c" gives "a/b"; "/a" gives an empty text, just as a path without a slash does.
    return slash < 0 ? TString() : path.Substr(0, slash);
}

} // namespace HV50
