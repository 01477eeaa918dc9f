#pragma once

#include "core/ui/TAnimTask.h"

namespace HV50
{

class TWindow;

// A window's periodic animation: each firing calls the window's Animate. The task and the
// window point at each other until either goes away; a task whose window is gone finishes.
class TWindowAnim : public TAnimTask
{
public:
    // Binds the task to the window in place of any task it had, without a clock.
    explicit TWindowAnim(TWindow* window);
    ~TWindowAnim() override;

    bool Animate() override;
    TWindow* GetWindow() const { return m_window; }

private:
    friend class TWindow;

    // The window drops the task: from now on it finishes at its next firing.
    void ForgetWindow() { m_window = nullptr; }

    TWindow* m_window;
};

} // namespace HV50
