#pragma once

#include "game/framework/qlIStringTable.h"

#include <map>
#include <string>

namespace HV50
{

// Texts by label; a missing label answers "#####", as the engine table does.
class FakeStringTable : public qlIStringTable
{
public:
    TString GetMissingText() override { return "#####"; }
    TString GetString(const TString& label) override
    {
        const auto found = texts.find(label.c_str());
        return found == texts.end() ? GetMissingText() : TString(found->second.c_str());
    }

    std::map<std::string, std::string> texts;
};

} // namespace HV50
