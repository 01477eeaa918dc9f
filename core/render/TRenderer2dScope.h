#pragma once

#include "core/render/TRenderer.h"

namespace HV50
{

// Ends 2D mode when it leaves scope, if it began it.
class TRenderer2dScope
{
public:
    TRenderer2dScope() : m_began(TRenderer::GetInstance().Begin2d()) {}
    ~TRenderer2dScope()
    {
        if (m_began)
            TRenderer::GetInstance().End2d();
    }
    TRenderer2dScope(const TRenderer2dScope&) = delete;
    TRenderer2dScope& operator=(const TRenderer2dScope&) = delete;

    bool Began() const { return m_began; }

private:
    bool m_began;
};

} // namespace HV50
