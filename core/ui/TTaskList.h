#pragma once

#include <vector>

namespace HV50
{

class TTask;

// An owning list of tasks run in insertion order. Tasks may add, remove or delete tasks of the
// list (themselves included) while it runs; removals and deletions wait until the pass ends.
class TTaskList
{
public:
    TTaskList() = default;
    ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    void Add(TTask* task);
    // Hands the task back undeleted; false when it is not in the list.
    bool Remove(TTask* task);
    // Fires every task due in the pass; a task whose Fire answers false is deleted.
    void Run(int pass);
    void DeleteAll();

private:
    static bool Contains(const std::vector<TTask*>& tasks, const TTask* task);
    void Unlink(TTask* task);

    bool m_running = false;
    std::vector<TTask*> m_tasks;
    std::vector<TTask*> m_pendingRemovals;
    std::vector<TTask*> m_pendingDeletions;
};

} // namespace HV50
