/*
 * Runs owned tasks in order while letting them change the list from inside Fire. While a pass
 * runs, Remove and DeleteAll only queue tasks, so the index Run holds stays valid. When the pass
 * ends, queued tasks are unlinked first and those marked for deletion are deleted after that.
 * Outside a pass both methods act at once.
 */
#include "core/ui/TTaskList.h"

#include "core/ui/TTask.h"

#include <algorithm>

namespace HV50
{

TTaskList::~TTaskList()
{
    DeleteAll();
}

bool TTaskList::Contains(const std::vector<TTask*>& tasks, const TTask* task)
{
    return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}

void TTaskList::Unlink(TTask* task)
{
    auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
    if (found != m_tasks.end())
        m_tasks.erase(found);
}

void TTaskList::Add(TTask* task)
{
    if (task)
        m_tasks.push_back(task);
}

bool TTaskList::Remove(TTask* task)
{
    if (!Contains(m_tasks, task))
        return false;
    if (m_running)
    {
        if (!Contains(m_pendingRemovals, task))
            m_pendingRemovals.push_back(task);
    }
    else
    {
        Unlink(task);
    }
    return true;
}

void TTaskList::Run(int pass)
{
    m_running = true;
    // Indexes, not iterators: tasks may append to the list while it runs.
    for (std::size_t i = 0; i < m_tasks.size();)
    {
        TTask* task = m_tasks[i];
        // A task queued for removal earlier in the pass is skipped, even when its turn has not
        // come yet.
        if (!Contains(m_pendingRemovals, task) && task->IsDue(pass) && !task->Fire())
        {
            // The index stays put because the next task slides into this slot: with A, B, C,
            // erasing A at 0 leaves B at 0. Both queues forget the task so that the end of the
            // pass does not delete it again.
            m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
            std::erase(m_pendingDeletions, task);
            std::erase(m_pendingRemovals, task);
            delete task;
            continue;
        }
        ++i;
    }
    m_running = false;
    for (TTask* task : m_pendingRemovals)
        Unlink(task);
    m_pendingRemovals.clear();
    std::vector<TTask*> deletions;
    deletions.swap(m_pendingDeletions);
    for (TTask* task : deletions)
        delete task;
}

void TTaskList::DeleteAll()
{
    if (m_running)
    {
        // Tasks added later in the same pass are not queued and survive.
        for (TTask* task : m_tasks)
        {
            if (!Contains(m_pendingRemovals, task))
                m_pendingRemovals.push_back(task);
            if (!Contains(m_pendingDeletions, task))
                m_pendingDeletions.push_back(task);
        }
        return;
    }
    std::vector<TTask*> tasks;
    // Emptied before the deletes, so that a destructor calling back finds no dangling pointers in
    // the list.
    tasks.swap(m_tasks);
    std::vector<TTask*> deletions;
    deletions.swap(m_pendingDeletions);
    for (TTask* task : tasks)
        if (!Contains(m_pendingRemovals, task) && !Contains(deletions, task))
            delete task;
    m_pendingRemovals.clear();
    for (TTask* task : deletions)
        delete task;
}

} // namespace HV50
