/*
 * Passes the frame and 2D bracket calls to the single TRenderer instance, fetched anew each time;
 * the binding keeps no state, so separate bindings see the same brackets.
 */
#include "game/framework/qlCRendererKV.h"

#include "core/render/TRenderer.h"

namespace HV50
{

bool qlCRendererKV::IsDrawing()
{
    return TRenderer::GetInstance().IsDrawing();
}

bool qlCRendererKV::IsIn2d()
{
    return TRenderer::GetInstance().IsIn2d();
}

bool qlCRendererKV::Begin2d()
{
    return TRenderer::GetInstance().Begin2d();
}

void qlCRendererKV::End2d()
{
    TRenderer::GetInstance().End2d();
}

bool qlCRendererKV::BeginDraw()
{
    return TRenderer::GetInstance().BeginDraw();
}

void qlCRendererKV::EndDraw()
{
    TRenderer::GetInstance().EndDraw();
}

} // namespace HV50
