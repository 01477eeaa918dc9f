#pragma once

#include "game/framework/qlIWindowBase.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TWindowSpider;
class qlCMessageKV;
class qlIAnimTask;
class qlIWindowStyle;

// A framework window: the operations of qlIWindowBase, a few more on the window itself, and the
// handlers that game windows override. Input handlers answer whether they handled the event.
class qlIWindow : public qlIWindowBase
{
public:
    virtual bool DrawTree() = 0;
    virtual void SetMouseTracking(bool /*on*/) {}
    virtual void VisitChildren(TWindowSpider& spider) = 0;
    virtual std::uint32_t GetFlags() = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
    virtual void SetName(TString name) = 0;
    virtual TString GetName() = 0;
    virtual std::shared_ptr<qlIAnimTask> GetAnimTask() = 0;
    // Interval in milliseconds; mode 0 stops, 1 repeats one interval after each run, 2 and 3 run
    // on a fixed schedule (3 catching up missed runs).
    virtual void Animate(int interval, int mode) = 0;

    virtual bool OnMouseLeave() { return false; }
    virtual bool OnMouseMove(qlPoint* /*point*/) { return false; }
    virtual bool OnMessage(std::shared_ptr<qlCMessageKV> /*message*/) { return false; }
    virtual bool OnMouseButton(qlPoint* /*point*/, int /*code*/) { return false; }
    virtual bool OnMouseUp(qlPoint* /*point*/) { return false; }
    virtual bool OnMouseDown(qlPoint* /*point*/) { return false; }
    virtual bool OnKeyDown(int /*key*/) { return false; }
    virtual bool OnKeyUp(int /*key*/) { return false; }
    virtual bool OnChar(const TString& /*character*/) { return false; }
    // Runs every firing of the window's animation; false ends it.
    virtual bool Update() { return true; }
    virtual void Init(qlIWindowStyle* /*style*/) {}
    virtual void PostChildrenInit(qlIWindowStyle* /*style*/) {}
    virtual void Draw() {}
    virtual void PostDraw() {}
};

} // namespace HV50
