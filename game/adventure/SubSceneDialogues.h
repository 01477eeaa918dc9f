#pragma once

#include "core/base/TString.h"

#include <vector>

namespace HV50
{

// The section of a level's progress text that lists the sub-scenes whose dialogue has played:
// "subSceneDialogue", a blank and a number for each, then " End ".
namespace SubSceneDialogues
{

// The word that opens the section.
inline constexpr char kWord[] = "subSceneDialogue";

void Append(TString& progress, const std::vector<int>& played);
// The numbers of the section; none when the text has no section.
std::vector<int> Read(const TString& progress);

} // namespace SubSceneDialogues

} // namespace HV50
