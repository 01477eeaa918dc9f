#pragma once

#include "core/base/TString.h"

#include <string>

namespace HV50
{

// The processor and memory lines of the hardware specs report, worded as the system diagnostic
// report words them: "<model> (<n> CPUs)" and "<n>MB RAM". Empty when unknown.
struct TSystemSpecs
{
    TString processor;
    TString memory;
};

// From /proc/cpuinfo and /proc/meminfo.
TSystemSpecs ReadSystemSpecs();

// From the text of those two files.
TSystemSpecs ParseSystemSpecs(const std::string& cpuinfo, const std::string& meminfo);

} // namespace HV50
