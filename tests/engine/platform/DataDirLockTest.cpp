/*
 * Checks that a lock on a data directory has one holder at a time, across processes as well as
 * within one. Each test works in a fresh temporary directory and forks a child that takes the
 * lock, reports through a pipe and then sleeps, so the parent can try the same directory while the
 * lock is held. The parent then kills the child, reaps it and removes the directory.
 */
#include "engine/platform/DataDirLock.h"

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using engine::DataDirLock;

TEST(DataDirLockTest, OneHolderAtATimeAndAKilledHolderLeavesItFree) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-lock-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the path is copied into dir only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    {
        DataDirLock first, second;
        EXPECT_EQ(first.Acquire(dir), DataDirLock::Result::Locked);
        EXPECT_EQ(second.Acquire(dir), DataDirLock::Result::HeldElsewhere);  // even in one process
        first.Release();
        EXPECT_EQ(second.Acquire(dir), DataDirLock::Result::Locked);
    }

    // A holder killed outright: the system drops its lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        DataDirLock held;
        // The child leaves through _exit, which skips the exit handlers and buffered output it
        // inherited from the test process.
        if (held.Acquire(dir) != DataDirLock::Result::Locked) _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c;
    // Blocks until the child has written its byte, which it does only once it holds the lock.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    DataDirLock mine;
    EXPECT_EQ(mine.Acquire(dir), DataDirLock::Result::HeldElsewhere);
    kill(pid, SIGKILL);
    // kill only sends the signal; waiting for the child ensures it is gone before the lock is
    // tried again.
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(mine.Acquire(dir), DataDirLock::Result::Locked);
    close(ready[0]);
    close(ready[1]);

    EXPECT_EQ(mine.Acquire(dir / "missing"), DataDirLock::Result::Failed);
    EXPECT_NE(mine.Problem().find("missing"), std::string::npos) << mine.Problem();
    fs::remove_all(dir);
}

TEST(DataDirLockTest, ALockFileTheUserCannotWriteStillLocks) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / DataDirLock::kFileName;
    {
        // Creates the lock file, then gives up the lock at the end of the block, so the child can
        // take it.
        DataDirLock make;
        ASSERT_EQ(make.Acquire(dir), DataDirLock::Result::Locked);
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);

    // The holder runs as a user who may read the file but not write it (as root, rights are not
    // checked, so the child becomes "nobody").
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: after setuid gives up root, setgid would no longer be permitted.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        DataDirLock held;
        const char answer = held.Acquire(dir) == DataDirLock::Result::Locked ? 'L' : 'F';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'L') << "a read-only lock file was not locked";
    DataDirLock mine;
    EXPECT_EQ(mine.Acquire(dir), DataDirLock::Result::HeldElsewhere);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    fs::remove_all(dir);
}

}  // namespace
