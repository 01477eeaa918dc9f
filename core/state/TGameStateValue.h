#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/base/TString.h"

namespace HV50
{

class TMetricsFile;

// One field of a metrics record, read when the record is written.
class TGameStateValue
{
public:
    explicit TGameStateValue(const TString& text) : m_text(text) {}
    virtual ~TGameStateValue() = default;
    virtual TString GetText(const TMetricsFile& file) const = 0;

    // Puts the field's bytes on the scripts' memory account, as a script declares the fields;
    // false when the account refuses them.
    bool HoldItsBytes()
    {
        return m_kept.ResizeForCaller(FieldCostBytes + static_cast<std::size_t>(m_text.ByteLength()));
    }

protected:
    TString m_text;

private:
    // What a field costs besides its text.
    static constexpr std::size_t FieldCostBytes = 64;

    TScriptHeldBytes m_kept;
};

// "add-state": the latest value the key had; empty when it was never seen.
class TStatusValue : public TGameStateValue
{
public:
    using TGameStateValue::TGameStateValue;
    TString GetText(const TMetricsFile& file) const override;
};

// "add-timer": the timer's reading in whole seconds.
class TElapsedTimeValue : public TGameStateValue
{
public:
    using TGameStateValue::TGameStateValue;
    TString GetText(const TMetricsFile& file) const override;
};

// "add-value": the text itself.
class TConstValue : public TGameStateValue
{
public:
    using TGameStateValue::TGameStateValue;
    TString GetText(const TMetricsFile& file) const override;
};

} // namespace HV50
