#pragma once

#include "game/framework/qlIRenderer.h"

namespace HV50
{

// The engine renderer's frame and 2D brackets.
class qlCRendererKV : public qlIRenderer
{
public:
    bool IsDrawing() override;
    bool IsIn2d() override;
    bool Begin2d() override;
    void End2d() override;
    bool BeginDraw() override;
    void EndDraw() override;
};

} // namespace HV50
