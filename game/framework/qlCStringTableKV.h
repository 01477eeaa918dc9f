#pragma once

#include "core/files/TStringTable.h"
#include "game/framework/qlIBaseComponentWrapper.h"
#include "game/framework/qlIStringTable.h"

namespace HV50
{

// The localised texts of an engine string table (not owned). Making one quietens the table's
// missing-label log lines for the rest of the run: the game shows the missing text instead.
class qlCStringTableKV : public qlIBaseComponentWrapper<TStringTable>, public qlIStringTable
{
public:
    // A null table answers the missing text for every label.
    explicit qlCStringTableKV(TStringTable* table);

    TString GetMissingText() override { return "#####"; }
    TString GetString(const TString& label) override;
};

} // namespace HV50
