#pragma once

#include "game/framework/qlIRenderer.h"

#include <string>
#include <vector>

namespace HV50
{

// Records the brackets in order; a frame opens when BeginDraw is allowed to succeed.
class FakeRenderer : public qlIRenderer
{
public:
    bool IsDrawing() override { return drawing; }
    bool IsIn2d() override { return in2d; }
    // Refused inside an open bracket, as the engine refuses it.
    bool Begin2d() override
    {
        calls.push_back("Begin2d");
        if (in2d)
            return false;
        in2d = drawing;
        return in2d;
    }
    void End2d() override
    {
        calls.push_back("End2d");
        in2d = false;
    }
    bool BeginDraw() override
    {
        calls.push_back("BeginDraw");
        drawing = canDraw;
        return drawing;
    }
    void EndDraw() override
    {
        calls.push_back("EndDraw");
        drawing = false;
    }

    bool canDraw = true;
    bool drawing = false;
    bool in2d = false;
    std::vector<std::string> calls;
};

} // namespace HV50
