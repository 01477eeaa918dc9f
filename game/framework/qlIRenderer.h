#pragma once

namespace HV50
{

// Brackets the game's own drawing.
class qlIRenderer
{
public:
    virtual bool IsDrawing() = 0;
    // Whether a 2D bracket is open, so that drawing inside one need not open its own.
    virtual bool IsIn2d() = 0;
    virtual bool Begin2d() = 0;
    virtual void End2d() = 0;
    virtual bool BeginDraw() = 0;
    virtual void EndDraw() = 0;
    virtual ~qlIRenderer() = default;
};

} // namespace HV50
