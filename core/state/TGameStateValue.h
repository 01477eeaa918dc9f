#pragma once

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

protected:
    TString m_text;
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
