#pragma once

#include "game/framework/qlIWindowStyle.h"

namespace HV50
{

class TWindowStyle;

// The engine description of a window during one initialisation call; not kept beyond it.
class qlCWindowStyleKV : public qlIWindowStyle
{
public:
    explicit qlCWindowStyleKV(const TWindowStyle* style) : m_style(style) {}

    double GetNumber(const TString& key) override;
    // The number truncated towards zero, held to the int range.
    int GetInt(const TString& key) override;
    TString GetString(const TString& key) override;

private:
    const TWindowStyle* m_style;
};

} // namespace HV50
