#pragma once

#include "core/base/TString.h"
#include "core/state/TGameStateValue.h"

#include <memory>
#include <vector>

namespace HV50
{

// A named list of values that becomes one metrics record.
class TStatusBlock
{
public:
    explicit TStatusBlock(const TString& name = TString()) : m_name(name) {}
    virtual ~TStatusBlock() = default;
    TStatusBlock(const TStatusBlock&) = default;
    TStatusBlock& operator=(const TStatusBlock&) = default;

    void SetName(const TString& name) { m_name = name; }
    const TString& GetName() const { return m_name; }
    void AddValue(std::shared_ptr<TGameStateValue> value) { m_values.push_back(std::move(value)); }
    // Each value's text, in the order added.
    std::vector<TString> GetValues(const TMetricsFile& file) const;

private:
    TString m_name;
    std::vector<std::shared_ptr<TGameStateValue>> m_values;
};

} // namespace HV50
