/*
 * Checks how a TTaskList fires, keeps and deletes its tasks, above all when a task changes the
 * list while Run is going through it. ScriptedTask writes its name to a journal when it fires and
 * "~name" when it is destroyed, so one string shows the order of both. Fire's answer decides what
 * follows: true keeps the task for the next Run, false has it deleted. The list owns a task from
 * Add on, and Remove hands it back to the caller.
 */
#include "core/ui/TTaskList.h"

#include "core/ui/TTask.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace HV50
{
namespace
{

// Records its firings and its deletion in the fixture's journal; what Fire does and answers
// is set per test.
class ScriptedTask : public TTask
{
public:
    ScriptedTask(std::string name, std::string& journal) : m_name(std::move(name)), m_journal(journal) {}
    ~ScriptedTask() override { m_journal += "~" + m_name + " "; }

    // The number given to Run arrives here as pass: 0 asks the update flag, any other value the
    // draw flag.
    bool IsDue(int pass) override { return pass == 0 ? m_dueInUpdate : m_dueInDraw; }
    bool Fire() override
    {
        m_journal += m_name + " ";
        // Without an onFire the task answers true and so stays in the list.
        return onFire ? onFire() : true;
    }

    std::function<bool()> onFire;
    bool m_dueInUpdate = true;
    bool m_dueInDraw = true;

private:
    std::string m_name;
    // A reference, since the destructor writes through it too: the string must outlive the task.
    std::string& m_journal;
};

class TaskListTest : public ::testing::Test
{
protected:
    ScriptedTask* Add(const std::string& name)
    {
        auto* task = new ScriptedTask(name, journal);
        list.Add(task);
        return task;
    }
    // The journal since the last call.
    std::string Take() { return std::exchange(journal, std::string()); }

    std::string journal; // outlives the list, whose destructor writes to it
    TTaskList list;
};

TEST_F(TaskListTest, FiresInOrderAndDeletesFinishedTasks)
{
    Add("a");
    Add("b")->onFire = [] { return false; };
    Add("c");
    list.Run(0);
    // b is deleted right after its own firing, before c gets its turn.
    EXPECT_EQ(Take(), "a b ~b c ");
    list.Run(0);
    EXPECT_EQ(Take(), "a c ");
}

TEST_F(TaskListTest, EachPassFiresOnlyTheTasksDueInIt)
{
    ScriptedTask* update = Add("update");
    update->m_dueInDraw = false;
    ScriptedTask* draw = Add("draw");
    draw->m_dueInUpdate = false;
    list.Run(0);
    EXPECT_EQ(Take(), "update ");
    list.Run(1);
    EXPECT_EQ(Take(), "draw ");
}

TEST_F(TaskListTest, RemoveHandsTheTaskBackUndeleted)
{
    ScriptedTask* a = Add("a");
    Add("b");
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    list.Run(0);
    EXPECT_EQ(Take(), "b ");
    delete a;
    EXPECT_EQ(Take(), "~a ");
}

TEST_F(TaskListTest, TaskRemovedDuringThePassIsSkippedAndUnlinkedAfterIt)
{
    // Cases: a task removes a later one, and a task removes itself.
    for (bool self : {false, true})
    {
        SCOPED_TRACE(self ? "self" : "later");
        TTaskList local;
        std::string log;
        auto* a = new ScriptedTask("a", log);
        auto* b = new ScriptedTask("b", log);
        local.Add(a);
        local.Add(b);
        ScriptedTask* victim = self ? a : b;
        a->onFire = [&]
        {
            EXPECT_TRUE(local.Remove(victim));
            EXPECT_EQ(log, "a "); // nothing deleted
            return true;
        };
        local.Run(0);
        // Remove counts at once for tasks not yet reached: b is skipped when a removes it. When a
        // removes itself, b still fires.
        EXPECT_EQ(log, self ? "a b " : "a ");
        EXPECT_FALSE(local.Remove(victim)); // already unlinked
        log.clear();
        // In the "later" case a fires again, and its old callback would expect Remove to find a
        // victim that is already gone.
        a->onFire = nullptr;
        local.Run(0);
        EXPECT_EQ(log, self ? "b " : "a ");
        delete victim;
    }
}

TEST_F(TaskListTest, TaskThatRemovesItselfAndFinishesIsDeletedOnce)
{
    ScriptedTask* a = Add("a");
    a->onFire = [&]
    {
        // Remove alone would leave a to the caller, but the false answer still has the list delete
        // it, so nobody else may.
        list.Remove(a);
        return false;
    };
    Add("b");
    list.Run(0);
    EXPECT_EQ(Take(), "a ~a b ");
    list.Run(0);
    EXPECT_EQ(Take(), "b ");
}

TEST_F(TaskListTest, TaskAddedDuringThePassFiresInTheSamePass)
{
    ScriptedTask* a = Add("a");
    a->onFire = [&]
    {
        a->onFire = nullptr;
        Add("new");
        return true;
    };
    Add("b");
    list.Run(0);
    // The new task goes to the end of the list, so b fires before it.
    EXPECT_EQ(Take(), "a b new ");
}

TEST_F(TaskListTest, DeleteAllDuringThePassWaitsForItsEnd)
{
    Add("a");
    ScriptedTask* b = Add("b");
    b->onFire = [&]
    {
        list.DeleteAll();
        Add("late"); // added after DeleteAll: kept
        EXPECT_EQ(journal, "a b ");
        return true;
    };
    Add("c");
    list.Run(0);
    // DeleteAll stops c from firing but deletes nothing yet: late, added afterwards, still fires,
    // and only then do a, b and c go, in list order.
    EXPECT_EQ(Take(), "a b late ~a ~b ~c ");
    list.Run(0);
    EXPECT_EQ(Take(), "late ");
}

TEST_F(TaskListTest, DeleteAllFromATaskThatFinishesDeletesEveryTaskOnce)
{
    Add("a")->onFire = [&]
    {
        list.DeleteAll();
        return false;
    };
    Add("b");
    list.Run(0);
    // b never fires, and a goes only once although both DeleteAll and its false answer call for
    // it.
    EXPECT_EQ(Take(), "a ~a ~b ");
    list.Run(0);
    EXPECT_EQ(Take(), "");
}

TEST_F(TaskListTest, DeleteAllSparesRemovedTasksAndTheDestructorDeletesTheRest)
{
    ScriptedTask* a = Add("a");
    Add("b");
    list.Remove(a);
    list.DeleteAll();
    // Outside a pass DeleteAll works at once, with no Run needed.
    EXPECT_EQ(Take(), "~b ");
    // Hands a back to the list, so that the list's destructor deletes it.
    list.Add(a);
    {
        // The inner scope ends this list's life before the check, so what its destructor deletes
        // is already in the journal.
        TTaskList scoped;
        scoped.Add(new ScriptedTask("s", journal));
    }
    EXPECT_EQ(Take(), "~s ");
}

} // namespace
} // namespace HV50
