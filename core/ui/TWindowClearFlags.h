#pragma once

#include "core/ui/TWindowSpider.h"

#include <cstdint>

namespace HV50
{

// Keeps only the masked flags of each visited window, and of its children when recursive.
class TWindowClearFlags : public TWindowSpider
{
public:
    TWindowClearFlags(std::uint32_t mask, bool recursive) : m_mask(mask), m_recursive(recursive) {}
    bool Visit(TWindow* window) override;

private:
    std::uint32_t m_mask;
    bool m_recursive;
};

} // namespace HV50
