#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace HV50
{

class qlCPickableObject;

// One label of the find list: the list name of a group of objects with how many are still to
// find ("coin (2)"), grey once all are found. A "-req-" part of the name is not shown.
struct TFindListLabel
{
    TString text;
    bool allFound;
};

// The labels of the active list items in objects [from, to), one per list name, in the order of
// each name's first object.
std::vector<TFindListLabel> MakeFindListLabels(const std::vector<std::unique_ptr<qlCPickableObject>>& objects,
                                               std::size_t from, std::size_t to);

// A label's text cut before " (" when it carries a count: the list name it stands for.
TString FindListLabelName(const TString& text);

} // namespace HV50
