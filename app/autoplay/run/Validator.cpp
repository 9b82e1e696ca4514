/*
 * Plays each level of a range with each of its seeds, prints a line per run and a summary, and
 * answers with an exit code. Run plans the jobs, then plays them in this process through RunOne or
 * hands them to worker processes over pipes, one job line out and one JSON line back at a time. A
 * job's index in the plan ties it to its report: the pool, ReadyReports and Collect rely on both
 * lists having the same order. RunValidation is the entry for the parent and for the worker, which
 * answers jobs in Work until its input closes.
 */
#include "app/autoplay/run/Validator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/autoplay/run/CurveReport.h"
#include "app/autoplay/run/ProgressLine.h"
#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/core/Trace.h"

// Passed on to posix_spawn, so the workers run with this process's environment.
extern char** environ;

namespace app::autoplay {

namespace {

std::string Describe(const ValidationJob& j) {
    return "level " + std::to_string(j.level) + " seed " + std::to_string(j.seed);
}

std::string Fixed(double v, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
    return buffer;
}

// A worker process and the pipes to it.
struct Worker {
    // Plain handles with no destructor: copying a Worker copies the numbers only, and Reap is what
    // closes the pipes and collects the process.
    pid_t pid = -1;
    int in = -1;   // its standard input (we write jobs)
    int out = -1;  // its standard output (we read reports)
    // Bytes read after the last full line; an answer may arrive in pieces.
    std::string buffer;
    // Index of the job it is playing, set only while an answer is owed.
    std::optional<std::size_t> job;
    // Guards against a second close, which could hit an unrelated file that has since been given
    // the same number.
    bool closedInput = false;
};

bool Spawn(const std::vector<std::string>& command, Worker& w) {
    // Close-on-exec keeps these ends out of workers started later. If a sibling held a copy of the
    // write end, closing ours would not end this worker's input and it would never exit. The dup2
    // actions give the child copies without that flag, as its descriptors 0 and 1.
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The first word is used as a path, without a PATH search. The result is the error number
    // itself, not errno, which is why strerror gets rc below.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends are closed by now whether or not the start worked. Had the parent kept the
    // write end of the answer pipe, reading would never reach its end after the worker dies.
    if (rc != 0) {
        engine::Log::Error("validate: cannot start the worker '{}': {}", command.front(), std::strerror(rc));
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    w = Worker{};
    w.pid = pid;
    w.in = toChild[1];
    w.out = fromChild[0];
    return true;
}

// Writes one job in the form Work reads: level, seed and random seed, separated by spaces. The
// loop goes on after a partial or interrupted write; false means the pipe is gone, which reaches
// us as an error and not a signal because RunInWorkers ignores SIGPIPE.
bool Send(Worker& w, const ValidationJob& job) {
    const std::string line = std::to_string(job.level) + " " + std::to_string(job.seed) + " " +
                             std::to_string(job.randomSeed) + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(w.in, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void CloseInput(Worker& w) {
    if (w.closedInput) return;
    ::close(w.in);
    w.closedInput = true;
}

std::string Reap(Worker& w) {
    // The input has to close before the wait: a worker still reading jobs ends only when its input
    // does, and waitpid would otherwise block for good.
    if (!w.closedInput) CloseInput(w);
    if (w.out >= 0) ::close(w.out);
    w.out = -1;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return "the worker died of signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "the worker ended with exit code " + std::to_string(WEXITSTATUS(status));
    return "the worker ended";
}

// The cores this process may run on (a container or taskset may allow fewer than the machine has).
int UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // hardware_concurrency may answer 0 when it does not know, hence the floor of 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// ---------------------------------------------------------------- plan

std::vector<ValidationJob> PlanJobs(const Validator::Options& o) {
    // Levels 3-4 with two seeds give (3,1), (3,2), (4,1), (4,2), which is also the order the
    // results are printed in. A random seed given by the caller replaces the mixed one in every
    // job, so the seeds of a level then differ in number only.
    std::vector<ValidationJob> jobs;
    for (int level = o.first; level <= o.last; ++level) {
        for (int seed = 1; seed <= o.seeds; ++seed)
            jobs.push_back(
                {level, std::uint64_t(seed), o.randomSeed.value_or(MixSeed(level, std::uint64_t(seed)))});
    }
    return jobs;
}

int WorkerCount(const Validator::Options& o, std::size_t jobs) {
    // Without a worker command the jobs run in this process, one after another, whatever number
    // was asked for. Otherwise there are never more workers than jobs: 8 workers for 3 jobs become
    // 3.
    if (o.workerCommand.empty()) return 1;
    const int workers = o.workers > 0 ? o.workers : UsableCores();
    return std::max(1, std::min<int>(workers, int(jobs)));
}

void PrintPlan(const Validator::Options& o, std::size_t jobs, int workers, std::ostream& out) {
    out << "validate: levels " << o.first << "-" << o.last << " with " << o.seeds
        << (o.seeds == 1 ? " seed" : " seeds") << ", " << jobs << " runs on " << workers
        << (workers == 1 ? " worker" : " workers") << std::endl;
}

// The reports as they come, in any order; their lines are printed in job order as soon as every
// earlier one is in, with the progress line redrawn under them.
class ReadyReports {
public:
    ReadyReports(std::size_t jobs, bool progress, std::ostream& out)
        : m_reports(jobs), m_progress(progress ? stderr : nullptr, jobs), m_out(out) {
        // Shows the progress line at 0 runs before the first report is in.
        Print();
    }
    bool Has(std::size_t job) const { return m_reports[job].has_value(); }
    void Add(std::size_t job, const LevelReport& report) {
        m_reports[job] = report;
        Print();
    }
    /// Takes the progress line away for good.
    void Finish() { m_progress.Clear(); }
    /// Every report, once each job has one.
    std::vector<LevelReport> Reports() const {
        std::vector<LevelReport> all;
        // The empty report only stands in for a job that has none; RunInWorkers fills such gaps
        // before this is called.
        for (const auto& r : m_reports) all.push_back(r.value_or(LevelReport{}));
        return all;
    }

private:
    void Print() {
        // The progress line goes first, or a result line would be written over it on a shared
        // terminal. The loop then stops at the first gap: if jobs 1 and 2 report before job 0,
        // nothing is printed until job 0 arrives, and then all three lines come at once.
        m_progress.Clear();
        while (m_printed < m_reports.size() && m_reports[m_printed])
            m_out << m_reports[m_printed++]->Line() << std::endl;
        if (!m_progress.Shown()) return;
        std::size_t done = 0, cleared = 0;
        for (const auto& r : m_reports) {
            // Counts every report that is in, including those still held back by a gap, so the
            // progress may run ahead of the printed lines.
            done += r ? 1 : 0;
            cleared += r && r->cleared ? 1 : 0;
        }
        if (done < m_reports.size()) m_progress.Show(done, cleared);
    }

    std::vector<std::optional<LevelReport>> m_reports;
    ProgressLine m_progress;
    std::ostream& m_out;
    std::size_t m_printed = 0;
};

// ---------------------------------------------------------------- spawn

/// RunInWorkers' answer when not one worker could be started.
constexpr int kNoWorkerStarted = -1;

// Stamps the job's own numbers on a report, so that a made-up one, or one that came back from a
// worker, is always filed under the job that was sent.
LevelReport ReportFor(const ValidationJob& job, LevelReport r) {
    r.level = job.level;
    r.seed = job.seed;
    r.randomSeed = job.randomSeed;
    return r;
}

// The worker processes and the jobs they take, one at a time each, until every job is handed out.
class WorkerPool {
public:
    // Keeps references to all three, so they must outlive the pool.
    WorkerPool(const std::vector<std::string>& command, const std::vector<ValidationJob>& jobs,
               ReadyReports& ready)
        : m_command(command), m_jobs(jobs), m_ready(ready) {}

    /// Starts a worker and gives it the next job; false when it could not be started.
    bool Start() {
        Worker w;
        if (!Spawn(m_command, w)) {
            ++m_failedStarts;
            return false;
        }
        m_pool.push_back(w);
        // Feeds the copy in the pool and not the local one, since Feed records the job and the
        // closed input in the Worker it is given.
        Feed(m_pool.back());
        return true;
    }
    bool Empty() const { return m_pool.empty(); }

    /// Waits for the workers' answers and takes them in; a worker that is gone loses its job
    /// and is replaced while jobs are left.
    void Poll() {
        std::vector<pollfd> fds;
        // fds[i] belongs to m_pool[i] as the pool stands now, and the loop below depends on that
        // pairing.
        for (const Worker& w : m_pool) fds.push_back({w.out, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) return;
            m_pool.clear();  // cannot wait on them: the jobs left are reported as untaken
            return;
        }
        // Goes from the back because Lose erases entry i and may append a replacement. Both only
        // disturb places at or above i, so the entries still to be visited keep matching their
        // fds.
        for (std::size_t i = m_pool.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = m_pool[i];
            char chunk[4096];
            // A worker that has exited may have left answers in the pipe. They are read first, a
            // chunk per round, and the worker counts as lost only when read gives 0 or a real
            // error.
            const ssize_t n = ::read(w.out, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.buffer.append(chunk, std::size_t(n));
                TakeAnswers(w);
                continue;
            }
            Lose(i);
        }
    }

private:
    void Feed(Worker& w) {
        while (m_next < m_jobs.size()) {
            // The index is taken before sending and put back if the send fails. Everything runs on
            // one thread, so no other job has been handed out in between.
            const std::size_t j = m_next++;
            if (Send(w, m_jobs[j])) {
                w.job = j;
                return;
            }
            m_next = j;  // not taken: give it to another worker
            break;
        }
        // Reached when no job is left or the send failed. Closing the input makes the worker's
        // read loop end; Poll then sees its output close, and Lose collects it without reporting a
        // job, starting a replacement if jobs remain.
        w.job.reset();
        CloseInput(w);
    }

    void TakeAnswers(Worker& w) {
        std::size_t eol;
        // Takes full lines only and leaves the rest in the buffer for the next read.
        while ((eol = w.buffer.find('\n')) != std::string::npos) {
            const std::string line = w.buffer.substr(0, eol);
            w.buffer.erase(0, eol + 1);
            // A line nobody asked for has no job to be filed under and is dropped.
            if (!w.job) continue;
            const ValidationJob& job = m_jobs[*w.job];
            LevelReport r;
            std::string error;
            // With exceptions switched off, bad JSON comes back as a discarded value, so stray
            // output costs one job its result and does not stop the validation.
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !LevelReport::FromJson(j, r, &error)) {
                // FromJson may have filled some fields before it failed, so the report starts
                // over.
                r = {};
                r.note = "the worker answered '" + line.substr(0, 80) + "'";
                engine::Log::Error("validate: {} for {}", r.note, Describe(job));
            }
            m_ready.Add(*w.job, ReportFor(job, r));
            // Comes after Add, because Feed overwrites the job index that the report was filed
            // under.
            Feed(w);
        }
    }

    // The worker is gone: its job (if any) is lost, and another worker takes over.
    void Lose(std::size_t i) {
        Worker& w = m_pool[i];
        // Reaping comes first because the exit status becomes the note of the lost job. The job is
        // not played again: its report says how the worker ended.
        const std::string why = Reap(w);
        if (w.job) {
            LevelReport r;
            r.note = why;
            m_ready.Add(*w.job, ReportFor(m_jobs[*w.job], r));
            engine::Log::Error("validate: {} while playing {}", why, Describe(m_jobs[*w.job]));
        }
        // Ends the life of w, so everything that needs its job stands above this line.
        m_pool.erase(m_pool.begin() + std::ptrdiff_t(i));
        // Failed starts are counted over the pool's whole life, the first ones included. After
        // three no replacement is tried, and the workers still running take the remaining jobs.
        if (m_next < m_jobs.size() && m_failedStarts < 3) Start();
    }

    const std::vector<std::string>& m_command;
    const std::vector<ValidationJob>& m_jobs;
    ReadyReports& m_ready;
    std::vector<Worker> m_pool;
    // The first job not yet handed out; all before it have been sent to a worker.
    std::size_t m_next = 0;
    int m_failedStarts = 0;
};

// Plays the jobs in `workers` worker processes; 0, 2 when some job found no worker, or
// kNoWorkerStarted.
int RunInWorkers(const std::vector<std::string>& command, int workers, const std::vector<ValidationJob>& jobs,
                 ReadyReports& ready) {
    // A worker's death must not kill us through a write to its pipe.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    WorkerPool pool(command, jobs, ready);
    // A failed start is tolerated here: if 3 of 4 workers come up, those 3 share all the jobs.
    for (int i = 0; i < workers; ++i) pool.Start();
    if (pool.Empty()) {
        ::sigaction(SIGPIPE, &previous, nullptr);
        return kNoWorkerStarted;
    }
    while (!pool.Empty()) pool.Poll();
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Jobs no worker was left to take.
    int code = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (ready.Has(i)) continue;
        LevelReport r;
        r.note = "no worker was left to play it";
        // Filling a gap also lets ReadyReports print the later lines that were waiting behind it.
        ready.Add(i, ReportFor(jobs[i], r));
        code = 2;
    }
    return code;
}

// ---------------------------------------------------------------- collect and print

ValidationSummary Collect(const std::vector<ValidationJob>& jobs, const std::vector<LevelReport>& reports,
                          int workers, std::chrono::steady_clock::time_point wallStart) {
    ValidationSummary s;
    s.workers = workers;
    s.runs = int(jobs.size());
    // A set, so a layout met in several runs counts once.
    std::set<std::string> layouts;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const LevelReport& r = reports[i];
        if (!r.layout.empty()) layouts.insert(r.layout);
        if (r.cleared)
            ++s.cleared;
        else
            s.notCleared.push_back(jobs[i]);
        s.gameSeconds += r.gameSeconds;
        // Adds up the wall time of the single runs, unlike wallSeconds below: four workers busy
        // for 10 s each give about 40 s here and about 10 s there.
        s.runSeconds += r.wallMilliseconds / 1000.0;
        s.cpuSeconds += r.cpuMilliseconds / 1000.0;
        // The strict comparison keeps the earliest job among equally slow ones.
        if (r.wallMilliseconds > s.slowestWallMs) {
            s.slowestWallMs = r.wallMilliseconds;
            s.slowest = jobs[i];
        }
    }
    s.layouts = int(layouts.size());
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return s;
}

// The summary lines, and the curve when one was asked for; 2 when it could not be written.
int PrintSummary(const ValidationSummary& s, const std::vector<LevelReport>& reports,
                 const std::string& reportPath, std::ostream& out) {
    for (const std::string& line : s.Lines()) out << "summary: " << line << std::endl;
    if (reportPath.empty()) return 0;
    if (!WriteCurveSvg(reportPath, reports)) return 2;
    out << "summary: the curve is drawn in " << reportPath << std::endl;
    return 0;
}

}  // namespace

std::uint64_t MixSeed(int level, std::uint64_t seed) {
    // SplitMix64's finaliser over the pair: neighbouring levels and seeds land far apart.
    std::uint64_t z = (std::uint64_t(std::uint32_t(level)) << 32) ^ seed;
    z += 0x9e3779b97f4a7c15ull;
    // Each step can be undone (an xor with a shifted copy, a product with an odd number modulo
    // 2^64), so different pairs never share a result as long as the seed stays below 2^32. Level 3
    // with seed 1 enters as 0x300000001. Changing any step changes which random seed every planned
    // run gets.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::vector<std::string> ValidationSummary::Lines() const {
    std::vector<std::string> lines;
    lines.push_back("cleared at the first try: " + std::to_string(cleared) + " of " + std::to_string(runs) +
                    " runs");
    if (!notCleared.empty()) {
        std::string list;
        for (std::size_t i = 0; i < notCleared.size(); ++i) {
            // Names the first 12 and counts the rest: with 15 not cleared the list ends in ", and
            // 3 more", while exactly 12 are all named.
            if (i == 12) {
                list += ", and " + std::to_string(notCleared.size() - i) + " more";
                break;
            }
            list += (i ? ", " : "") + Describe(notCleared[i]);
        }
        lines.push_back("not cleared: " + list);
    }
    lines.push_back("different layouts: " + std::to_string(layouts) + " in " + std::to_string(runs) +
                    " runs");
    if (runs > 0)
        lines.push_back("slowest: " + Describe(slowest) + ", " + Fixed(slowestWallMs, 0) + " ms wall");
    lines.push_back("headless speed: " + Fixed(gameSeconds, 0) + " game seconds in " + Fixed(runSeconds, 1) +
                    " s of run time on one core = " + Fixed(Speed(), 0) + "x real time (" +
                    Fixed(CpuSpeed(), 0) + "x per second of processor time); " + Fixed(wallSeconds, 1) +
                    " s wall on " + std::to_string(workers) + (workers == 1 ? " worker" : " workers"));
    return lines;
}

LevelReport Validator::RunOne(const ValidationJob& job, const ValidationScenes& scenes,
                              double maxGameSeconds) {
    HarnessOptions options;
    options.registerScenes = scenes.registerScenes;
    options.scene = scenes.scene;
    options.level = job.level;
    // The harness gets the random seed, not the seed number, and stamps it on its reports as their
    // seed. The assignments after the run put the job's own seed back and keep the random one in
    // its own field.
    options.seed = job.randomSeed;
    options.maxGameSeconds = maxGameSeconds;
    options.bot.policy = Policy::Clear;
    options.bot.levels = 1;
    // Together with the single level this makes the result a first-try one: a loss ends the run,
    // so a later attempt cannot turn it into a clear.
    options.bot.endAtFirstLoss = true;
    const HarnessResult result = RunHeadless(options);
    LevelReport report;
    if (!result.levels.empty()) report = result.levels.front();
    if (result.levels.empty()) report.note = "the bot finished no level";
    report.level = job.level;
    report.seed = job.seed;
    report.randomSeed = job.randomSeed;
    report.wallMilliseconds = result.wallMilliseconds;
    report.cpuMilliseconds = result.cpuMilliseconds;
    // A report without a time of its own takes the game time of the whole run, so the totals still
    // count it.
    if (report.gameSeconds <= 0.0) report.gameSeconds = result.gameSeconds;
    // Log errors are mentioned only for a run that was not cleared, where they may explain it.
    if (!report.cleared && result.logErrors > 0)
        report.note += "; first error in the log: " + result.firstError;
    return report;
}

int Validator::Work(const ValidationScenes& scenes, std::istream& in, std::ostream& out,
                    double maxGameSeconds) {
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        ValidationJob job;
        if (!(words >> job.level >> job.seed)) {
            engine::Log::Error("validate worker: a job line must be 'LEVEL SEED [RANDOM-SEED]', not '{}'",
                               line);
            LevelReport bad;
            bad.note = "bad job line";
            // Even a bad line gets an answer, which keeps one answer to each job line. The flush
            // matters as well: the parent sends the next job only after this answer, so text left
            // in the buffer would have both sides waiting for each other.
            out << bad.ToJson().dump() << '\n' << std::flush;
            continue;
        }
        // The third number is optional, so a job typed by hand as "5 2" plays with the same random
        // seed as the planned one.
        if (!(words >> job.randomSeed)) job.randomSeed = MixSeed(job.level, job.seed);
        out << RunOne(job, scenes, maxGameSeconds).ToJson().dump() << '\n' << std::flush;
    }
    return 0;
}

int Validator::Run(const Options& o, const ValidationScenes& scenes, std::ostream& out,
                   ValidationSummary* summaryOut) {
    const auto wallStart = std::chrono::steady_clock::now();
    const std::vector<ValidationJob> jobs = PlanJobs(o);
    const int workers = WorkerCount(o, jobs.size());
    PrintPlan(o, jobs.size(), workers, out);

    ReadyReports ready(jobs.size(), o.progress, out);
    int code = 0;
    if (o.workerCommand.empty()) {
        // These come in plan order, so each line is printed as soon as its run ends.
        for (std::size_t i = 0; i < jobs.size(); ++i) ready.Add(i, RunOne(jobs[i], scenes, o.maxGameSeconds));
    } else {
        code = RunInWorkers(o.workerCommand, workers, jobs, ready);
        if (code == kNoWorkerStarted) {
            out << "validate: no worker could be started" << std::endl;
            return 2;
        }
    }
    ready.Finish();

    const ValidationSummary s = Collect(jobs, ready.Reports(), workers, wallStart);
    // The higher code wins, so a curve that could not be written does not hide behind a clean run,
    // nor the other way round.
    code = std::max(code, PrintSummary(s, ready.Reports(), o.reportPath, out));
    if (summaryOut) *summaryOut = s;
    // 2 means the validation itself fell short and outranks 1, which means that all jobs were
    // dealt with but some level was not cleared.
    if (code != 0) return code;
    return s.notCleared.empty() ? 0 : 1;
}

int RunValidation(const AutoplayOptions& options, const ValidationScenes& scenes,
                  const std::string& tracePath, std::optional<std::uint64_t> randomSeed) {
    // The same program started with --validate-worker ends up here, with its standard input and
    // output tied to the parent's pipes.
    if (options.worker) {
        // Reports go to standard output; the log keeps to errors on standard error.
        engine::Log::SetConsoleLevel(engine::Log::Level::Error);
        return Validator::Work(scenes, std::cin, std::cout, 900.0);
    }
    engine::Log::SetConsoleLevel(engine::Log::Level::Error);
    Validator::Options o;
    o.first = options.first;
    o.last = options.last;
    o.seeds = options.seeds;
    o.workers = options.workers;
    o.randomSeed = randomSeed;
    o.reportPath = options.reportPath;
    o.progress = true;  // shown only when standard error is a terminal
    // The worker command stays empty for a traced run, so all levels are played in this process,
    // where the trace file is open, and --workers has no effect.
    if (!tracePath.empty()) {
        if (!engine::Trace::Open(tracePath)) {
            std::fprintf(stderr, "slowshot: cannot write the trace file '%s'\n",
                         engine::PrintableText(tracePath).c_str());
            return 2;
        }
        // The code is held in a variable so that the trace is closed before returning.
        const int code = Validator::Run(o, scenes, std::cout);
        engine::Trace::Close();
        return code;
    }
    std::error_code ec;
    // On Linux this link names the running executable whatever the working directory or the name
    // it was called by.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        o.workerCommand = {self.string(), "--validate-worker"};
    } else {
        engine::Log::Warning("validate: cannot find this executable ({}); the levels run here, one at a time",
                             ec.message());
    }
    return Validator::Run(o, scenes, std::cout);
}

}  // namespace app::autoplay
