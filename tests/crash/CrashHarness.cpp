// Crash test of the saves: plays the bot headless in the real game, kills it at chosen store steps
// and at random moments, relaunches, and checks the store after every run (see ProgressHistory.h).
//
//   slowshot_crash_test --sweep                 every store step of a win and of the next level's
//                                               start, on level 1 and on a generated level (21)
//   slowshot_crash_test --count 200 --seed 7    200 random kills in one data directory
//   --relaunch-frames 120                       a sweep's relaunches stop after 120 frames (CI)
//   slowshot_crash_test --locks 20              20 runs while another process holds the store's
//                                               write lock for a few seconds, killed at random
//   slowshot_crash_test --write-errors 50       50 runs in which a few writes to the store fail
//                                               (ENOSPC, through a preloaded shim), killed at random
//   slowshot_crash_test --full-disk             a run that starts on a full disk (a small tmpfs,
//                                               freed after its first win) keeps every level won;
//                                               exits 77 (skipped) where no tmpfs can be mounted
//
// Exits 1 when any rule is broken, naming the run, how it was killed and what the store held.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <sys/mount.h>
#include <CLI/CLI.hpp>

#include "tests/crash/GameRun.h"
#include "tests/crash/ProgressHistory.h"
#include "tests/crash/StoreSnapshot.h"

namespace fs = std::filesystem;

namespace {

struct Harness {
    fs::path binary;
    fs::path work;
    int runs = 0;
    int failures = 0;
    int relaunchFrames = 0;  ///< >0: a sweep's relaunch runs this many frames instead of a level

    fs::path Trace(int run) const { return work / ("run-" + std::to_string(run) + ".jsonl"); }
    fs::path Output(int run) const { return work / ("run-" + std::to_string(run) + ".log"); }

    /// Runs the game once on `dir`; returns the run's number.
    int Play(const fs::path& dir, std::vector<std::string> args, std::optional<long long> crashAt,
             std::optional<int> killAfterMs, crash::RunOutcome& outcome,
             std::vector<std::pair<std::string, std::string>> env = {}) {
        const int run = ++runs;
        std::vector<std::string> all{"--headless", "--data-dir", dir.string(), "--trace",
                                     Trace(run).string()};
        all.insert(all.end(), args.begin(), args.end());
        outcome = crash::RunGame(binary, {all, crashAt, killAfterMs, Output(run), std::move(env)});
        return run;
    }

    /// True when the run's log has a line holding `text`.
    bool LogSays(int run, const std::string& text) const {
        std::ifstream in(Output(run));
        std::stringstream all;
        all << in.rdbuf();
        return all.str().find(text) != std::string::npos;
    }

    /// A run that was not killed must have ended well.
    void ExpectCleanExit(int run, const std::string& how, const crash::RunOutcome& outcome) {
        if (outcome.killed || outcome.exitCode == 0) return;
        ++failures;
        std::printf("FAIL run %d (%s): %s; log: %s\n", run, how.c_str(), outcome.Describe().c_str(),
                    Output(run).c_str());
    }

    /// Reads the store after `run` and reports every rule it breaks.
    void Check(crash::ProgressHistory& history, const fs::path& dir, int run, const std::string& how) {
        history.Absorb(Trace(run));
        const crash::StoreSnapshot store = crash::ReadStore(dir);
        for (const std::string& broken : history.Check(store)) {
            ++failures;
            std::printf("FAIL run %d (%s): %s\n     store: %s\n     log: %s\n", run, how.c_str(),
                        broken.c_str(), store.Describe().c_str(), Output(run).c_str());
        }
    }
};

void CopyDir(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

/// Kills at every store step from the first win through the next level's start, each time on a
/// copy of `base`, and relaunches to play on.
void Sweep(Harness& h, const fs::path& base, const std::string& name) {
    crash::RunOutcome outcome;
    const fs::path dry = h.work / (name + "-dry");
    CopyDir(base, dry);
    // A crash point past every step numbers the steps without stopping the run.
    const int probe =
        h.Play(dry, {"--autoplay", "--levels", "2", "--seed", "1"}, 1000000000LL, std::nullopt, outcome);
    const long long winFrame = crash::ProgressHistory::FirstWinFrame(h.Trace(probe));
    const std::vector<crash::TracedStep> steps = crash::ProgressHistory::Steps(h.Trace(probe));
    long long nextStart = -1;  // the frame the next level's layout is stored
    for (const auto& s : steps)
        if (winFrame >= 0 && s.frame > winFrame && s.key == "Ids" && nextStart < 0) nextStart = s.frame;
    std::vector<long long> cuts;
    for (const auto& s : steps)
        if (winFrame >= 0 && s.frame >= winFrame && (nextStart < 0 || s.frame <= nextStart + 1))
            cuts.push_back(s.n);
    if (winFrame < 0 || nextStart < 0 || cuts.empty()) {
        ++h.failures;
        std::printf("FAIL %s: the probe run (%s) did not win and start the next level; log: %s\n",
                    name.c_str(), outcome.Describe().c_str(), h.Output(probe).c_str());
        return;
    }
    std::printf("%s: %zu store steps from the win (frame %lld) to the next level's start (frame %lld)\n",
                name.c_str(), cuts.size(), winFrame, nextStart);
    for (long long n : cuts) {
        const fs::path dir = h.work / (name + "-step-" + std::to_string(n));
        CopyDir(base, dir);
        crash::ProgressHistory history(crash::ReadStore(dir));
        const int killed =
            h.Play(dir, {"--autoplay", "--levels", "2", "--seed", "1"}, n, std::nullopt, outcome);
        const std::string how = name + ", killed before store step " + std::to_string(n);
        if (!outcome.killed) {
            ++h.failures;
            std::printf("FAIL run %d (%s): the run was not killed (%s)\n", killed, how.c_str(),
                        outcome.Describe().c_str());
        }
        h.Check(history, dir, killed, how);
        const std::vector<std::string> again =
            h.relaunchFrames > 0 ? std::vector<std::string>{"--frames", std::to_string(h.relaunchFrames)}
                                 : std::vector<std::string>{"--autoplay", "--levels", "1", "--seed", "2"};
        const int relaunch = h.Play(dir, again, std::nullopt, std::nullopt, outcome);
        h.Check(history, dir, relaunch, how + ", then relaunched");
        if (outcome.exitCode != 0) {
            ++h.failures;
            std::printf("FAIL run %d (%s, then relaunched): %s; log: %s\n", relaunch, how.c_str(),
                        outcome.Describe().c_str(), h.Output(relaunch).c_str());
        }
        if (h.failures == 0) fs::remove_all(dir);
    }
}

/// `count` kills in one data directory, each at a random store step or a random moment.
void RandomKills(Harness& h, int count, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const fs::path dir = h.work / "soak";
    fs::create_directories(dir);
    crash::ProgressHistory history(crash::ReadStore(dir));
    crash::RunOutcome outcome;
    for (int i = 0; i < count; ++i) {
        const std::string gameSeed = std::to_string(rng() % 1000000);
        std::optional<long long> step;
        std::optional<int> afterMs;
        std::string how;
        if (rng() % 2 == 0) {
            step = 1 + static_cast<long long>(rng() % 40);
            how = "killed before store step " + std::to_string(*step);
        } else {
            afterMs = 50 + static_cast<int>(rng() % 4000);
            how = "killed after " + std::to_string(*afterMs) + " ms";
        }
        const int run =
            h.Play(dir, {"--autoplay", "--levels", "3", "--seed", gameSeed}, step, afterMs, outcome);
        h.Check(history, dir, run, how + ", game seed " + gameSeed);
        if (!outcome.killed && outcome.exitCode != 0) {
            ++h.failures;
            std::printf("FAIL run %d (%s): %s; log: %s\n", run, how.c_str(), outcome.Describe().c_str(),
                        h.Output(run).c_str());
        }
    }
    const int last =
        h.Play(dir, {"--autoplay", "--levels", "1", "--seed", "3"}, std::nullopt, std::nullopt, outcome);
    h.Check(history, dir, last, "the last run, not killed");
    if (outcome.exitCode != 0) {
        ++h.failures;
        std::printf("FAIL run %d (the last run): %s; log: %s\n", last, outcome.Describe().c_str(),
                    h.Output(last).c_str());
    }
    std::printf("random kills: %d runs, %d wins traced, store at %s\n", count + 1, history.Wins(),
                crash::ReadStore(dir).Describe().c_str());
}

/// Takes the store's write lock from this process for a while, as another program (a backup, a
/// sync tool, a second copy of the store's library) would.
class LockHolder {
public:
    LockHolder(const fs::path& store, int fromMs, int forMs)
        : m_thread([store, fromMs, forMs] {
              std::this_thread::sleep_for(std::chrono::milliseconds(fromMs));
              sqlite3* db = nullptr;
              if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                  sqlite3_busy_timeout(db, 5000);
                  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(forMs));
                      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                  }
              }
              sqlite3_close(db);
          }) {}
    ~LockHolder() { m_thread.join(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::thread m_thread;
};

/// Plays the runs of one fault kind in one data directory and checks the store after each, then
/// once more after a run without faults.
template <typename OneRun>
void FaultRuns(Harness& h, const std::string& name, int count, OneRun&& oneRun) {
    const fs::path dir = h.work / name;
    fs::create_directories(dir);
    crash::RunOutcome outcome;
    h.Play(dir, {"--frames", "1"}, std::nullopt, std::nullopt, outcome);  // a store to contend for
    crash::ProgressHistory history(crash::ReadStore(dir));
    int faulted = 0;
    for (int i = 0; i < count; ++i) {
        std::string how;
        const int run = oneRun(dir, how, outcome);
        if (h.LogSays(run, "held in memory")) ++faulted;
        h.Check(history, dir, run, how);
        h.ExpectCleanExit(run, how, outcome);
    }
    const int last =
        h.Play(dir, {"--autoplay", "--levels", "1", "--seed", "3"}, std::nullopt, std::nullopt, outcome);
    h.Check(history, dir, last, name + ": the last run, without faults");
    h.ExpectCleanExit(last, "the last run", outcome);
    std::printf("%s: %d runs, %d with values held by a failed commit, %d wins traced, store at %s\n",
                name.c_str(), count + 1, faulted, history.Wins(), crash::ReadStore(dir).Describe().c_str());
}

std::vector<std::pair<std::string, std::string>> FailWrites(long first, long count) {
    // The shim is not built with the sanitizers, so it comes before their runtime in the list.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
    return {{"LD_PRELOAD", SLOWSHOT_WRITE_FAULT_SHIM},
            {"SLOWSHOT_FAIL_STORE_WRITES", std::to_string(first) + ":" + std::to_string(count)},
            {"ASAN_OPTIONS", asan}};
}

/// Rows of one table of a SQLite file; -1 when it cannot be read.
long long RowCount(const fs::path& file, const char* table) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = std::string("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

/// Lines of one type in a trace.
int TraceLines(const fs::path& trace, const std::string& type) {
    std::ifstream in(trace);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"type\":\"" + type + "\"") != std::string::npos) ++n;
    return n;
}

bool TraceHasWin(const fs::path& trace) {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"type\":\"status\"") != std::string::npos &&
            line.find("\"to\":\"Win\"") != std::string::npos)
            return true;
    return false;
}

constexpr int kSkipped = 77;

/// The data directory on a 2 MiB tmpfs that is full when the game starts and freed once it has won
/// a level: every level won and every event logged must be in the files at the end.
int FullDisk(Harness& h) {
    const fs::path mount = h.work / "full-disk";
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=2m") != 0) {
        std::printf("full disk: skipped, no tmpfs can be mounted here (%s)\n", std::strerror(errno));
        return kSkipped;
    }
    const fs::path dir = mount / "data", fill = mount / "fill";
    crash::RunOutcome outcome;
    h.Play(dir, {"--autoplay", "--levels", "2", "--seed", "1"}, std::nullopt, std::nullopt, outcome);
    // Without their -wal and -shm, the files need new space for the next change: a -wal left
    // from the last run could take commits into room it already has.
    for (const char* name : {"prefs.sqlite3", "analytics.sqlite3"}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((dir / name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const crash::StoreSnapshot before = crash::ReadStore(dir);
    const long long eventsBefore = RowCount(dir / "analytics.sqlite3", "events");
    {
        std::ofstream out(fill, std::ios::binary);
        const std::string block(4096, '\0');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    crash::ProgressHistory history(before);
    int run = 0;
    {
        // Freed once the game has won a level on the full disk, however fast the build plays.
        const fs::path trace = h.Trace(h.runs + 1);
        fs::remove(trace);  // one kept from an earlier run of the harness would free it at once
        std::thread freeLater([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!TraceHasWin(trace) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fs::remove(fill);
        });
        run =
            h.Play(dir, {"--autoplay", "--levels", "6", "--seed", "2"}, std::nullopt, std::nullopt, outcome);
        freeLater.join();
    }
    const std::string how = "started on a full disk, freed after the first win";
    h.Check(history, dir, run, how);
    h.ExpectCleanExit(run, how, outcome);
    const crash::StoreSnapshot after = crash::ReadStore(dir);
    const int expected = before.level.value_or(1) + history.Wins();
    if (!h.LogSays(run, "takes values again") || after.level.value_or(0) != expected) {
        ++h.failures;
        std::printf("FAIL run %d (%s): the store holds %s, not level %d; log: %s\n", run, how.c_str(),
                    after.Describe().c_str(), expected, h.Output(run).c_str());
    }
    const long long events = RowCount(dir / "analytics.sqlite3", "events");
    const int logged = TraceLines(h.Trace(run), "analytics");
    if (events != eventsBefore + logged) {
        ++h.failures;
        std::printf("FAIL run %d (%s): the queue holds %lld events, not the %lld + %d logged\n", run,
                    how.c_str(), events, eventsBefore, logged);
    }
    std::printf("full disk: %d levels won on a disk full at launch, store at %s, %lld events queued\n",
                history.Wins(), after.Describe().c_str(), events);
    ::umount2(mount.c_str(), MNT_DETACH);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Crash test of the saves: kill the game at store steps and random moments, check the store"};
    Harness h;
    std::string binary = SLOWSHOT_BINARY;
    std::string work;
    bool sweep = false;
    int count = 0;
    std::uint64_t seed = 1;
    cli.add_option("--binary", binary, "The slowshot executable")->capture_default_str();
    cli.add_option("--work", work, "Directory for the runs (default: a fresh one under the temp directory)");
    cli.add_flag("--sweep", sweep, "Kill at every store step of a win and the next level start");
    cli.add_option("--count", count, "Random kills in one data directory");
    int locks = 0, writeErrors = 0;
    bool fullDisk = false;
    cli.add_flag("--full-disk", fullDisk,
                 "A run on a data directory whose disk is full at launch, freed later");
    cli.add_option("--locks", locks, "Runs killed at random while another process holds the store's lock");
    cli.add_option("--write-errors", writeErrors, "Runs killed at random after a few store writes fail");
    cli.add_option(
        "--relaunch-frames", h.relaunchFrames,
        "After each sweep kill, relaunch for this many frames instead of playing a level (quicker)");
    cli.add_option("--seed", seed, "Seed of the random kills")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    if (!sweep && count <= 0 && locks <= 0 && writeErrors <= 0 && !fullDisk) {
        std::fprintf(
            stderr,
            "slowshot_crash_test: give --sweep, --count N, --locks N or --write-errors N (see --help)\n");
        return 2;
    }
    h.binary = binary;
    if (work.empty()) {
        std::string pattern = (fs::temp_directory_path() / "slowshot-crash-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        work = pattern;
    }
    h.work = work;
    fs::create_directories(h.work);

    if (sweep) {
        const fs::path fresh = h.work / "base-fresh";
        fs::create_directories(fresh);
        Sweep(h, fresh, "level 1 on a fresh store");

        // A returning player about to start level 21, whose layout is drawn at random.
        const fs::path returning = h.work / "base-returning";
        fs::create_directories(returning);
        crash::RunOutcome outcome;
        h.Play(returning, {"--frames", "1"}, std::nullopt, std::nullopt, outcome);
        std::string problem;
        if (!crash::WriteInts(returning, {{"Level", 21}, {"LevelEnd", 1}, {"Coins", 40}}, problem)) {
            std::printf("FAIL: cannot prepare the returning player's store: %s\n", problem.c_str());
            return 1;
        }
        Sweep(h, returning, "level 21 of a returning player");
    }
    if (count > 0) RandomKills(h, count, seed);
    std::mt19937_64 rng(seed);
    if (locks > 0) {
        FaultRuns(h, "locks", locks, [&](const fs::path& dir, std::string& how, crash::RunOutcome& outcome) {
            // A headless level takes a few hundred milliseconds: the lock covers some of its
            // commits, longer than the store waits for it, and the kill falls while it is held
            // (what is held in memory is lost, nothing else) or soon after it frees (what was
            // held must have reached the disk whole).
            const int fromMs = static_cast<int>(rng() % 600);
            const int forMs = 1200 + static_cast<int>(rng() % 4800);
            const int killMs = rng() % 2 == 0 ? fromMs + 200 + static_cast<int>(rng() % forMs)
                                              : fromMs + forMs + static_cast<int>(rng() % 1500);
            const std::string gameSeed = std::to_string(rng() % 1000000);
            how = "store locked from " + std::to_string(fromMs) + " ms for " + std::to_string(forMs) +
                  " ms, killed after " + std::to_string(killMs) + " ms, game seed " + gameSeed;
            LockHolder lock(dir / "prefs.sqlite3", fromMs, forMs);
            return h.Play(dir, {"--autoplay", "--levels", "6", "--seed", gameSeed}, std::nullopt, killMs,
                          outcome);
        });
    }
    if (writeErrors > 0) {
        FaultRuns(h, "write-errors", writeErrors,
                  [&](const fs::path& dir, std::string& how, crash::RunOutcome& outcome) {
                      const long first = 1 + static_cast<long>(rng() % 60);
                      const long failing = 1 + static_cast<long>(rng() % 3);
                      const std::string gameSeed = std::to_string(rng() % 1000000);
                      std::optional<long long> step;
                      std::optional<int> afterMs;
                      how = "store writes " + std::to_string(first) + " to " +
                            std::to_string(first + failing - 1) + " fail, ";
                      switch (rng() % 3) {
                          case 0:
                              step = 1 + static_cast<long long>(rng() % 40);
                              how += "killed before store step " + std::to_string(*step);
                              break;
                          case 1:
                              afterMs = 50 + static_cast<int>(rng() % 4000);
                              how += "killed after " + std::to_string(*afterMs) + " ms";
                              break;
                          default:
                              how += "not killed";
                      }
                      how += ", game seed " + gameSeed;
                      return h.Play(dir, {"--autoplay", "--levels", "3", "--seed", gameSeed}, step, afterMs,
                                    outcome, FailWrites(first, failing));
                  });
    }

    if (fullDisk && FullDisk(h) == kSkipped && h.runs == 0) {
        fs::remove_all(h.work);
        return kSkipped;
    }

    if (h.failures > 0) {
        std::printf("%d broken rule(s) in %d runs; the runs are kept in %s\n", h.failures, h.runs,
                    h.work.c_str());
        return 1;
    }
    std::printf("crash test passed: %d runs, every store sound\n", h.runs);
    fs::remove_all(h.work);
    return 0;
}
