#pragma once

#include "game/framework/qlIStringTable.h"

namespace HV50
{

// The string table before the engine runs: one fixed text for every label.
class qlCStringTableZT : public qlIStringTable
{
public:
    TString GetMissingText() override { return "#####"; }
    TString GetString(const TString& /*label*/) override { return "testString"; }
};

} // namespace HV50
