/*
 * Groups the active list objects of an index range by list name, counts the ones still unfound in
 * each group, and turns every group into one label. FindListLabelName goes the other way, from a
 * shown label back to the name before its count.
 */
#include "game/adventure/FindListLabels.h"

#include "game/adventure/qlCPickableObject.h"

#include <algorithm>

namespace HV50
{
namespace
{

struct TGroup
{
    TString name;
    int count;
    bool firstFound;
};

} // namespace

std::vector<TFindListLabel> MakeFindListLabels(const std::vector<std::unique_ptr<qlCPickableObject>>& objects,
                                               std::size_t from, std::size_t to)
{
    std::vector<TGroup> groups;
    // The range end is also held to the vector's size, so a to past the last object is harmless.
    for (std::size_t i = from; i < to && i < objects.size(); ++i)
    {
        qlCPickableObject& object = *objects[i];
        if (!object.IsListItem() || !object.IsActive())
        {
            continue;
        }
        const TString name = object.GetListName();
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const TGroup& each) { return each.name == name; });
        if (group == groups.end())
        {
            groups.push_back({name, object.IsFound() ? 0 : 1, object.IsFound()});
        }
        else if (!object.IsFound())
        {
            ++group->count;
        }
    }
    std::vector<TFindListLabel> labels;
    for (const TGroup& group : groups)
    {
        // The count shows only above one: three coins with one found give "coin (2)", with two
        // found just "coin".
        TString text = group.count > 1 ? TString::Printf("%s (%d)", group.name.c_str(), group.count) : group.name;
        // The count goes with the cut.
        const int required = text.Find("-req-");
        if (required >= 0)
        {
            text = text.Substr(0, required);
        }
        // A group whose first object is unfound starts at 1 and its count never drops, so 0 means
        // that all its objects are found.
        labels.push_back({text, group.firstFound && group.count == 0});
    }
    return labels;
}

TString FindListLabelName(const TString& text)
{
    if (text.Find("(") < 0)
    {
        return text;
    }
    const int cut = text.Find(" (");
    return cut < 0 ? text : text.Substr(0, cut);
}

} // namespace HV50
