/*
 * Cuts layer names into their '-' separated segments by erasing from the front of a copy, so the
 * caller's name is left as it was.
 */
#include "game/adventure/SceneObjectNames.h"

namespace HV50
{

namespace
{

// False when there is no '-' left to cut at.
bool EraseFirstSegment(TString& name)
{
    const int dash = name.FindChar(U'-');
    if (dash < 0)
    {
        return false;
    }
    name.Erase(0, dash + 1);
    return true;
}

} // namespace

TString NameSegment(int n, const TString& name)
{
    // With "act2-pick-golden_key", n = 1 erases "act2-" and the cut at the next '-' leaves "pick".
    // With n = 5 the erasing stops after two rounds and "golden_key" remains.
    TString rest = name;
    for (int i = 0; i < n && EraseFirstSegment(rest); ++i)
    {
    }
    const int dash = rest.FindChar(U'-');
    if (dash >= 0)
    {
        rest.Erase(dash, rest.Length() - dash);
    }
    return rest;
}

TString LastNameSegment(const TString& name)
{
    TString rest = name;
    while (EraseFirstSegment(rest))
    {
    }
    return rest;
}

TString StripActSegment(const TString& name)
{
    TString rest = name;
    if (ContainsMarker(rest, "act"))
    {
        // The result is ignored on purpose: a name without '-' simply stays whole.
        EraseFirstSegment(rest);
    }
    return rest;
}

TString MakeDefaultListName(const TString& name)
{
    TString text = LastNameSegment(name);
    text.Replace("_", " ", TStringFlags::All);
    return text;
}

bool ContainsMarker(const TString& name, const char* marker)
{
    return name.Find(marker) >= 0;
}

} // namespace HV50
