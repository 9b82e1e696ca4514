// A second game on a data directory in use refuses to start; a killed game leaves it free.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/DataDirLock.h"

namespace fs = std::filesystem;

namespace {

// Launches the real executable as child processes on one data directory and checks that a second
// game is turned away while the first lives. Each test starts a game, polls its trace until a
// scene line shows that it is playing, and only then launches the rival, since an earlier launch
// could win the directory itself. The rival is judged by its exit code and by what it printed. The
// first game is then killed and reaped before the directory is reused or deleted.
pid_t StartGame(const fs::path& dataDir, const fs::path& trace) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dir = dataDir.string(), traceFile = trace.string();
        execl(SLOWSHOT_BINARY, SLOWSHOT_BINARY, "--headless", "--data-dir", dir.c_str(), "--trace",
              traceFile.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails, since on success the game replaces this process. _exit
        // skips the exit handlers and stream buffers copied from the test runner.
        _exit(127);
    }
    return pid;
}

/// The game has loaded its scene (the directory is locked well before).
bool PlayingWithin(const fs::path& trace, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Reopened on each round and read from the top: a trace not created yet yields no lines,
        // and a line caught half written is read whole next time.
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (line.find("\"type\":\"scene\"") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(SecondInstance, SaysInOneLineThatTheDirectoryIsInUseAndExits2UntilTheFirstIsKilled) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-second-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    const fs::path trace = dir.string() + ".jsonl";
    const pid_t first = StartGame(dir, trace);
    ASSERT_TRUE(PlayingWithin(trace, std::chrono::seconds(30)));
    engine::DataDirLock probe;
    EXPECT_EQ(probe.Acquire(dir), engine::DataDirLock::Result::HeldElsewhere);

    const fs::path err = dir.parent_path() / ("slowshot-second-" + std::to_string(::getpid()) + ".err");
    // Only standard error goes to the file, so the newline count below is not raised by ordinary
    // output.
    const std::string cmd = std::string(SLOWSHOT_BINARY) + " --headless --frames 10 --data-dir " +
                            dir.string() + " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    // A death by signal becomes -1, so a crash cannot pass for the refusal's exit code 2.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    const std::string said = text.str();
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_NE(said.find(dir.string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // Killed outright, the first game leaves the directory to the next one.
    kill(first, SIGKILL);
    // kill only sends the signal; waiting makes sure the process is gone, and its lock with it,
    // before the next game starts.
    waitpid(first, nullptr, 0);
    EXPECT_EQ(std::system((std::string(SLOWSHOT_BINARY) + " --headless --frames 10 --data-dir " +
                           dir.string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // Nothing of the first game's store was set aside.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    fs::remove(err);
    fs::remove(trace);
    fs::remove_all(dir);
}

// Runs the game as a user who may not write the lock file: as root rights are not checked, so the
// child becomes "nobody" (and the directory is given to it).
pid_t StartGameAsOtherUser(const fs::path& dataDir, const fs::path& trace, const fs::path& output,
                           const char* frames) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. Exit code 126 tells this failure from a failed execl, 127.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const std::string dir = dataDir.string(), traceFile = trace.string();
        execl(SLOWSHOT_BINARY, SLOWSHOT_BINARY, "--headless", "--frames", frames, "--data-dir", dir.c_str(),
              "--trace", traceFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(SecondInstance, ALockFileTheUserCannotWriteStillKeepsASecondGameOut) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-second-ro-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path lockFile = dir / engine::DataDirLock::kFileName;
    std::ofstream(lockFile).flush();
    // Mode 0444. Without root the game owns the file yet may not write it; under root the file
    // stays root's, and the child runs as 65534.
    fs::permissions(lockFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    }
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path scratch =
        fs::temp_directory_path() / ("slowshot-second-ro-out-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // Open to everyone, because the child creates its log and trace here after giving up root.
    fs::permissions(scratch, fs::perms::all);

    // A million frames keep the first game running while the second tries; the second gets 10, so
    // if it were let in it would end by itself and fail the check for 2.
    const pid_t first = StartGameAsOtherUser(dir, scratch / "first.jsonl", scratch / "first.log", "1000000");
    ASSERT_TRUE(PlayingWithin(scratch / "first.jsonl", std::chrono::seconds(30)));
    const pid_t second = StartGameAsOtherUser(dir, scratch / "second.jsonl", scratch / "second.log", "10");
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    std::ifstream in(scratch / "second.log");
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("already running"), std::string::npos) << said.str();

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    fs::remove_all(scratch);
    fs::remove_all(dir);
}

}  // namespace
