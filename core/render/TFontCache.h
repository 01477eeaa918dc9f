#pragma once

#include "core/base/TString.h"
#include "core/render/TMiniVecFont.h"

#include <map>
#include <memory>

namespace HV50
{

// Font names to loaded glyph tables, filled on first use and emptied at shutdown. A name that
// does not open gets its own copy of "fonts/default.mvec", or of the built-in table when that
// does not open either, stored under the requested name. Text runs share the tables, so a
// table stays alive for texts laid out before a Clear. Main thread only.
class TFontCache
{
public:
    static constexpr const char* FallbackFontName = "fonts/default.mvec";

    static TFontCache& GetInstance();

    // The table for a name (case-sensitive), loading it the first time.
    std::shared_ptr<const TMiniVecFont> GetFont(const TString& name);
    void Clear() { m_fonts.clear(); }
    std::size_t GetCount() const { return m_fonts.size(); }

private:
    TFontCache() = default;

    static std::shared_ptr<const TMiniVecFont> Load(const TString& name);

    std::map<TString, std::shared_ptr<const TMiniVecFont>> m_fonts;
};

} // namespace HV50
