#include "compat/FileLock.h"

#include "tests/core/files/TemporaryFolder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace HV50
{
namespace
{

using Result = FileLock::Result;

class FileLockTest : public ::testing::Test
{
protected:
    std::string Path() const { return m_folder / "records.lock"; }

    TemporaryFolder m_folder;
};

// Each FileLock opens the file for itself, so two in one process stand in for two programs.
TEST_F(FileLockTest, OneHolderAtATime)
{
    FileLock first;
    ASSERT_EQ(first.Acquire(Path(), 0), Result::Acquired);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_GE(first.GetDescriptor(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(Path())) << "a missing file is made";

    FileLock second;
    EXPECT_EQ(second.Acquire(Path(), 0), Result::Held);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.GetDescriptor(), -1);

    // A lock moves with its object, and goes when the object lets go or goes.
    FileLock moved(std::move(first));
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(second.Acquire(Path(), 0), Result::Held);
    moved.Release();
    EXPECT_EQ(second.Acquire(Path(), 0), Result::Acquired);
    {
        FileLock third;
        second = std::move(third);
    }
    FileLock fourth;
    EXPECT_EQ(fourth.Acquire(Path(), 0), Result::Acquired);
}

TEST_F(FileLockTest, AWaitingLockComesWhenTheHolderLetsGo)
{
    FileLock holder;
    ASSERT_EQ(holder.Acquire(Path(), 0), Result::Acquired);
    std::thread waiter(
        [this]
        {
            FileLock lock;
            EXPECT_EQ(lock.Acquire(Path(), 600000), Result::Acquired);
        });
    holder.Release();
    waiter.join();

    // A capped wait ends at once, whatever was asked.
    ASSERT_EQ(holder.Acquire(Path(), 0), Result::Acquired);
    const int old = FileLock::SetWaitCap(0);
    FileLock capped;
    EXPECT_EQ(capped.Acquire(Path(), 600000), Result::Held);
    FileLock::SetWaitCap(old);
}

// A link is not followed (what it points to stays as it was), and a folder is no lock file; nor
// is a plain file that has another name too (a hard link, as a copied folder may hold), which
// writing to the lock would write through.
TEST_F(FileLockTest, OnlyAPlainFileIsLocked)
{
    const std::string target = m_folder.Write("outside.txt", "not a lock");
    ASSERT_EQ(::symlink(target.c_str(), Path().c_str()), 0);
    FileLock lock;
    EXPECT_EQ(lock.Acquire(Path(), 0), Result::NotAFile);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "not a lock");

    std::filesystem::create_directory(m_folder / "folder.lock");
    EXPECT_EQ(lock.Acquire(m_folder / "folder.lock", 0), Result::NotAFile);

    const std::string player = m_folder.Write("player.dat", "player data");
    const std::string linked = m_folder / "linked.lock";
    ASSERT_EQ(::link(player.c_str(), linked.c_str()), 0);
    EXPECT_EQ(lock.Acquire(linked, 0), Result::HardLinked);
    EXPECT_FALSE(lock.IsHeld());
    ASSERT_EQ(::unlink(player.c_str()), 0);
    EXPECT_EQ(lock.Acquire(linked, 0), Result::Acquired) << "once its only name, the file is a lock file";
    std::ifstream linkedIn(linked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(linkedIn), std::istreambuf_iterator<char>()),
              "player data");
    lock.Release();

    EXPECT_EQ(lock.Acquire(m_folder / "missing/records.lock", 0), Result::Failed);
    EXPECT_EQ(lock.GetError(), ENOENT);
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
} // namespace HV50
