#pragma once

#include "core/base/TRect.h"

namespace HV50
{

// The base of every window. For now it holds only its rectangle; the window layer fills it in.
class TWindow
{
public:
    virtual ~TWindow() = default;

    // Keeps the top-left corner.
    void SetSize(int width, int height)
    {
        m_rect.right = m_rect.left + width;
        m_rect.bottom = m_rect.top + height;
    }
    const TRect& GetRect() const { return m_rect; }

private:
    TRect m_rect;
};

} // namespace HV50
