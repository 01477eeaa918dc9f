#pragma once

namespace HV50
{

// A piece of work run by a task list in the update pass (0) and the draw pass (1).
class TTask
{
public:
    virtual ~TTask() = default;
    virtual bool IsDue(int /*pass*/) { return true; }
    // True keeps the task; false means it is finished and its list deletes it.
    virtual bool Fire() = 0;
};

} // namespace HV50
