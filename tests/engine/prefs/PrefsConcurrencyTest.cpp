// The store against kills inside a batch and against other processes on the same file.

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsBatch.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir() {
    std::string pattern = (fs::temp_directory_path() / "slowshot-prefs-conc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

int AsideCount(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
}

/// Runs `body` in a child process and returns how it ended: the exit code, or 128 + signal.
template <typename Body>
int InChild(Body&& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A win stores three keys in one batch: a kill at any step of it leaves all or none of them.
TEST(PrefsBatchTest, AKillAtAnyStepOfABatchLeavesAllOfItOrNone) {
    // Steps of the batch: three writes, then the commit; cut before each and after the last.
    for (int cut = 1; cut <= 5; ++cut) {
        const fs::path dir = FreshDir();
        ASSERT_FALSE(dir.empty());
        const int ended = InChild([&] {
            PrefsStore store;
            if (!store.Open(dir)) _exit(3);
            store.SetInt("Level", 4);
            store.SetInt("Coins", 100);
            int steps = 0;
            store.SetStepHook([&](const PrefsStore::DiskStep&) {
                if (++steps == cut) raise(SIGKILL);
            });
            {
                PrefsBatch win(store);
                store.SetInt("Level", 5);
                store.SetInt("Coins", 130);
                store.SetInt("LevelEnd", 1);
            }
            if (cut == 5) raise(SIGKILL);
            _exit(4);
        });
        ASSERT_EQ(ended, 128 + SIGKILL) << "cut " << cut;

        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        if (cut == 5) {
            EXPECT_EQ(store.GetInt("Level"), 5);
            EXPECT_EQ(store.GetInt("Coins"), 130);
            EXPECT_EQ(store.GetInt("LevelEnd"), 1);
        } else {
            EXPECT_EQ(store.GetInt("Level"), 4) << "cut " << cut;
            EXPECT_EQ(store.GetInt("Coins"), 100) << "cut " << cut;
            EXPECT_FALSE(store.HasKey("LevelEnd")) << "cut " << cut;
        }
        store.Close();
        fs::remove_all(dir);
    }
}

TEST(PrefsBatchTest, NestedBatchesCommitOnceAtTheOutermostAndReadsSeeTheWritesAtOnce) {
    const fs::path dir = FreshDir();
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    std::vector<std::string> steps;
    store.SetStepHook([&](const PrefsStore::DiskStep& step) {
        steps.push_back(step.kind == PrefsStore::DiskStep::Kind::Commit ? "commit" : *step.key);
    });
    {
        PrefsBatch outer(store);
        store.SetInt("Level", 2);
        EXPECT_EQ(store.GetInt("Level"), 2);
        {
            PrefsBatch inner(store);
            store.SetString("Ids", "{}");
        }
        EXPECT_TRUE(store.InBatch());
        { PrefsBatch empty(store); }
    }
    EXPECT_FALSE(store.InBatch());
    {
        PrefsBatch nothing(store);  // a batch that writes nothing touches nothing
    }
    store.SetInt("IsContinue", 0);  // outside a batch: a commit of its own
    EXPECT_EQ(steps, (std::vector<std::string>{"Level", "Ids", "commit", "IsContinue", "commit"}));
    store.Close();
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_EQ(store.GetString("Ids"), "{}");
    store.Close();
    fs::remove_all(dir);
}

// Several games started at once on a fresh directory: each makes (or finds) the same table; none
// calls the store unusable and moves another's live file aside.
TEST(PrefsStoreConcurrencyTest, ProcessesOpeningAFreshDirectoryTogetherShareOneStore) {
    constexpr int kRounds = 12;
    constexpr int kProcesses = 4;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path dir = FreshDir();
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(5);  // all start when the pipe closes
                PrefsStore store;
                if (!store.Open(dir)) _exit(1);
                _exit(store.SetInt("child" + std::to_string(i), i) ? 0 : 2);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_EQ(AsideCount(dir), 0) << "round " << round;
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        for (int i = 0; i < kProcesses; ++i) EXPECT_EQ(store.GetInt("child" + std::to_string(i), -1), i);
        store.Close();
        fs::remove_all(dir);
    }
}

// Another process holding the file for a moment (a backup tool, a second open) is waited for;
// the store opens on its file instead of falling back to memory.
TEST(PrefsStoreConcurrencyTest, ABriefLockByAnotherProcessIsWaitedFor) {
    const fs::path dir = FreshDir();
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetInt("Level", 7);
    }
    const fs::path file = dir / PrefsStore::kFileName;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                     nullptr);
        (void)!write(ready[1], "x", 1);
        usleep(1500 * 1000);  // longer than one busy wait
        sqlite3_close(db);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    LogCapture log;
    PrefsStore store;
    EXPECT_TRUE(store.Open(dir)) << log.Text();
    EXPECT_EQ(store.GetInt("Level"), 7);
    EXPECT_EQ(AsideCount(dir), 0);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    store.Close();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
