#pragma once

#include "game/framework/qlIWindowBase.h"

namespace HV50
{

class qlIWindowStyle;

// A button; game buttons override the hooks and see each mouse event before the engine button.
class qlIButton : public qlIWindowBase
{
public:
    virtual void SetHeight(int height) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void PostDraw() {}
    virtual void Init(qlIWindowStyle* /*style*/) {}
    virtual void PostChildrenInit(qlIWindowStyle* /*style*/) {}
    // Answering true keeps the engine button from reacting to the event.
    virtual bool OnMouseMove(qlPoint* /*point*/) { return false; }
    virtual bool OnMouseUp(qlPoint* /*point*/) { return false; }
    virtual bool OnMouseDown(qlPoint* /*point*/) { return false; }
};

} // namespace HV50
