/*
 * Runs the game once as a child process and turns its wait status into a RunOutcome. A crash step
 * reaches the child through its environment, while a time limit is enforced here by polling and
 * SIGKILL. Both paths end in the same decoding of the status.
 */
#include "tests/crash/GameRun.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crash {
namespace {

/// No single run of a few levels takes this long; past it the run counts as hung.
constexpr int kHungAfterMs = 180000;

}  // namespace

std::string RunOutcome::Describe() const {
    return killed ? "killed" : "exit " + std::to_string(exitCode);
}

RunOutcome RunGame(const std::filesystem::path& binary, const RunRequest& request) {
    std::vector<std::string> argv{binary.string()};
    argv.insert(argv.end(), request.args.begin(), request.args.end());
    const std::string step = request.crashAtStep ? std::to_string(*request.crashAtStep) : std::string();

    const pid_t pid = fork();
    if (pid == 0) {
        // The copies on 1 and 2 survive execv because dup2 does not carry O_CLOEXEC over.
        const int out = ::open(request.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Without the unset, a value inherited from the harness's own environment would reach this
        // run.
        if (request.crashAtStep)
            ::setenv("SLOWSHOT_CRASH_AT_STORE_STEP", step.c_str(), 1);
        else
            ::unsetenv("SLOWSHOT_CRASH_AT_STORE_STEP");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [name, value] : request.env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        // Reached only when execv fails; _exit skips the parent's copied stdio buffers, which exit
        // would flush a second time.
        _exit(127);
    }
    RunOutcome outcome;
    if (pid < 0) return outcome;
    const auto start = std::chrono::steady_clock::now();
    const int limit = request.killAfterMs.value_or(kHungAfterMs);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        // A child that ends just before the kill stays a zombie until waited for, so the pid is
        // still its own and the status shows its real exit.
        if (ms >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(status)) {
        // Only SIGKILL counts as killed: a SIGSEGV (11) leaves killed false with exit code 139,
        // which callers report as a failure.
        outcome.killed = WTERMSIG(status) == SIGKILL;
        outcome.exitCode = 128 + WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace crash
