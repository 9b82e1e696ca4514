// The benchmark command behind bench/run: runs the game and its references as separate
// processes, each pair alternately (A B, then B A, ...) so drift on a shared machine falls on both
// sides, and prints every figure beside its reference, the ratio and the goal; then writes the
// same as JSON. Wall time and peak memory come from wait4 (peak: the largest process of the run,
// workers included); processor time from the same.
//
//   bench_runner --build DIR [--rounds N] [--quick] [--json FILE] [--only GROUPS]
//
// DIR is a Release build with the slowshot executable and the bench programs. --quick runs one
// round of each and a short validation (for the CTest label `bench`). Exit status: 0 when every
// figure was measured, whether or not its goal was met; 1 when a run failed. --only names the
// groups to run, comma-separated (startup, physics, reload, frames, headless, engine), to measure
// one change quickly; the JSON then holds those figures only.

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    std::string output;
};

struct Command {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;
    int pinCpu = -1;  ///< run on this one processor (-1: wherever)
};

RunResult Run(const Command& command) {
    RunResult r;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        for (const auto& [k, v] : command.env) ::setenv(k.c_str(), v.c_str(), 1);
        if (command.pinCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(command.pinCpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> args;
        for (const auto& a : command.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::fprintf(stderr, "bench_runner: cannot run %s: %s\n", args[0], std::strerror(errno));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            r.output.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // wait4 reports the child with the children it waited for: the largest of them for ru_maxrss.
    r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.peakMiB = double(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::optional<double> Capture(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern)) || m.size() < 2) return std::nullopt;
    return std::stod(m[1].str());
}

struct Figure {
    Figure(std::string n, std::string u) : name(std::move(n)), unit(std::move(u)) {}
    std::string name;
    std::string unit;
    double value = 0;
    std::optional<double> reference;
    std::string referenceName;
    std::string goal;  ///< as the table says it
    bool met = false;
    std::vector<double> samples;
    std::vector<double> referenceSamples;
    /// The median of the round-by-round ratios to the reference (each sample against the reference
    /// run beside it in the same round), which drift between rounds does not move; when set it is
    /// the ratio shown and the one the goal is held to.
    std::optional<double> pairedRatio;
    /// A second reference, shown beside the figure for information only: `met` never looks at it.
    std::optional<double> aside;
    std::string asideName;
    std::vector<double> asideSamples;
};

/// The median of samples[i] / references[i] over the rounds both have.
std::optional<double> PairedRatio(const std::vector<double>& samples, const std::vector<double>& references) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < samples.size() && i < references.size(); ++i) {
        if (references[i] > 0) ratios.push_back(samples[i] / references[i]);
    }
    if (ratios.empty()) return std::nullopt;
    return Median(ratios);
}

class Report {
public:
    void Add(Figure f) { m_figures.push_back(std::move(f)); }
    void Fail(const std::string& what, const std::string& output) {
        m_failures.push_back(what);
        std::fprintf(stderr, "bench_runner: %s failed; its output:\n%s\n", what.c_str(), output.c_str());
    }
    bool Failed() const { return !m_failures.empty(); }

    void Print() const {
        std::printf(
            "\n| figure | slowshot | reference | ratio | goal | met |\n| --- | --- | --- | --- | --- | --- "
            "|\n");
        for (const Figure& f : m_figures) {
            std::string reference = "-", ratio = "-";
            if (f.reference) {
                reference = Format(*f.reference, f.unit) + " (" + f.referenceName + ")";
                if (f.pairedRatio)
                    ratio = Format(*f.pairedRatio, "x") + " (paired)";
                else if (*f.reference > 0)
                    ratio = Format(f.value / *f.reference, "x");
            }
            // A figure without a goal is there to be read across runs: nothing to meet.
            const char* met = f.goal.empty() ? "-" : f.met ? "yes" : "no";
            std::printf("| %s | %s | %s | %s | %s | %s |\n", f.name.c_str(), Format(f.value, f.unit).c_str(),
                        reference.c_str(), ratio.c_str(), f.goal.empty() ? "-" : f.goal.c_str(), met);
        }
        for (const Figure& f : m_figures) {
            if (!f.aside) continue;
            std::printf("  %s: %s against %s (%s)", f.name.c_str(), Format(f.value, f.unit).c_str(),
                        Format(*f.aside, f.unit).c_str(), f.asideName.c_str());
            if (const auto paired = PairedRatio(f.samples, f.asideSamples))
                std::printf(", %s of it (paired)", Format(*paired, "x").c_str());
            if (f.reference && *f.reference > 0)
                std::printf("; the reference is %s of it", Format(*f.reference / *f.aside, "x").c_str());
            std::printf("\n");
        }
        for (const std::string& failure : m_failures) std::printf("not measured: %s\n", failure.c_str());
    }

    nlohmann::ordered_json Json() const {
        nlohmann::ordered_json out;
        out["figures"] = nlohmann::ordered_json::array();
        for (const Figure& f : m_figures) {
            nlohmann::ordered_json j;
            j["name"] = f.name;
            j["unit"] = f.unit;
            j["value"] = f.value;
            j["samples"] = f.samples;
            if (f.reference) {
                j["reference"] = {
                    {"name", f.referenceName}, {"value", *f.reference}, {"samples", f.referenceSamples}};
                if (*f.reference > 0) j["ratio"] = f.value / *f.reference;
                if (f.pairedRatio) j["paired_ratio"] = *f.pairedRatio;
            }
            if (f.aside) {
                j["aside"] = {{"name", f.asideName}, {"value", *f.aside}, {"samples", f.asideSamples}};
                if (const auto paired = PairedRatio(f.samples, f.asideSamples))
                    j["aside"]["paired_ratio"] = *paired;
            }
            j["goal"] = f.goal;
            j["met"] = f.met;
            out["figures"].push_back(j);
        }
        out["failures"] = m_failures;
        return out;
    }

private:
    static std::string Format(double v, const std::string& unit) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer,
                      v >= 100  ? "%.0f %s"
                      : v >= 10 ? "%.1f %s"
                                : "%.2f %s",
                      v, unit.c_str());
        std::string s = buffer;
        if (unit == "x") s = s.substr(0, s.find(' ')) + "x";
        return s;
    }
    std::vector<Figure> m_figures;
    std::vector<std::string> m_failures;
};

/// A processor this process may run on: the last of its set, away from the first ones that
/// interrupts and other jobs tend to favour.
int OneCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return -1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (CPU_ISSET(cpu, &set)) return cpu;
    }
    return -1;
}

struct Paths {
    std::string slowshot, bareWindow, firstFrameFloor, physicsBench, contentBench;
    std::string coreBench, prefsBench, analyticsBench, replayBench;
    fs::path scratch;
};

Command Game(const Paths& p, std::vector<std::string> args, const std::string& dataDir) {
    Command c;
    c.argv = {p.slowshot, "--data-dir", dataDir};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.env = {{"SDL_AUDIODRIVER", "dummy"}};
    return c;
}

/// Start-up in a window (offscreen, so no X server is needed) against the driver's floor: the
/// bare window that also builds the first frame's programs and draws one such frame
/// (bench/first_frame_floor.cpp), which is what llvmpipe costs before any code of the game runs.
/// The game is tapped on PLAY in its first frame and quits after it; one traced run first checks
/// that the tap was taken in that frame, so the figure is the time to the first frame that
/// accepts a tap. The bare window (clear and present once) is shown beside it for information.
void StartUp(const Paths& p, int rounds, Report& report) {
    Figure wall{"process start to the first frame whose PLAY takes a tap, and quit (--frames 1)", "s"};
    Figure peak{"peak memory of that run", "MiB"};
    wall.referenceName = peak.referenceName =
        "first_frame_floor: a bare window drawing one frame with the first frame's programs";
    wall.asideName = peak.asideName = "bare SDL2 + GL 3.3 window, clear and present once";
    Command bare{{p.bareWindow, "--offscreen"}, {}};
    Command floorRun{{p.firstFrameFloor, "--offscreen"}, {}};
    const std::string dataDir = (p.scratch / "startup").string();
    const fs::path tap = p.scratch / "tap-play.txt";
    std::ofstream(tap) << "0.00 down 360 985\n0.01 up\n";
    const fs::path trace = p.scratch / "startup-trace.jsonl";
    Command traced = Game(
        p, {"--offscreen", "--frames", "1", "--script", tap.string(), "--trace", trace.string()}, dataDir);
    // Once to warm the disk cache, make the data directory and bake the font: not counted.
    RunResult first = Run(traced);
    std::ifstream traceIn(trace);
    const std::string traceText((std::istreambuf_iterator<char>(traceIn)), std::istreambuf_iterator<char>());
    if (!first.ok ||
        traceText.find(R"("frame":1,"type":"status","from":"Start","to":"Play")") == std::string::npos)
        return report.Fail("slowshot: PLAY tapped in the first frame did not start the game",
                           first.output + traceText);
    Command game = Game(p, {"--offscreen", "--frames", "1", "--script", tap.string()}, dataDir);
    struct Side {
        const Command* command;
        const char* name;
        std::vector<double>* wall;
        std::vector<double>* peak;
    };
    const Side sides[] = {{&game, "slowshot --offscreen --frames 1", &wall.samples, &peak.samples},
                          {&floorRun, "first_frame_floor", &wall.referenceSamples, &peak.referenceSamples},
                          {&bare, "bare_window", &wall.asideSamples, &peak.asideSamples}};
    constexpr int kSides = 3;
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < kSides; ++k) {
            const Side& side = sides[i % 2 == 0 ? k : kSides - 1 - k];  // A B C, then C B A, ...
            RunResult r = Run(*side.command);
            if (!r.ok) return report.Fail(side.name, r.output);
            side.wall->push_back(r.wallSeconds);
            side.peak->push_back(r.peakMiB);
        }
    }
    for (Figure* f : {&wall, &peak}) {
        f->value = Median(f->samples);
        f->reference = Median(f->referenceSamples);
        f->aside = Median(f->asideSamples);
        f->pairedRatio = PairedRatio(f->samples, f->referenceSamples);
        f->goal = "<= 1.10x the floor";
        f->met = f->pairedRatio && *f->pairedRatio <= 1.10;
    }
    report.Add(wall);
    report.Add(peak);
}

/// Headless bot play on one processor; the validator reports its own speed per processor second.
void Headless(const Paths& p, int rounds, bool quick, Report& report) {
    const std::string levels = quick ? "21-25" : "21-60";
    Figure speed{"headless bot play on one core, --validate " + levels, "x real time per processor second"};
    Figure peak{"headless peak memory (that run, workers included)", "MiB"};
    for (int i = 0; i < rounds; ++i) {
        Command c = Game(p, {"--validate", levels}, (p.scratch / ("validate" + std::to_string(i))).string());
        c.pinCpu = OneCpu();
        RunResult r = Run(c);
        const auto x = Capture(r.output, R"(\(([0-9.]+)x per second of processor time\))");
        if (!r.ok || !x) return report.Fail("slowshot --validate " + levels, r.output);
        speed.samples.push_back(*x);
        peak.samples.push_back(r.peakMiB);
    }
    speed.unit = "x";
    speed.value = Median(speed.samples);
    speed.goal = ">= 500x";
    speed.met = speed.value >= 500;
    peak.value = Median(peak.samples);
    peak.goal = "<= 40 MiB";
    peak.met = peak.value <= 40;
    report.Add(speed);
    report.Add(peak);
}

/// One Google Benchmark run of `program` (one filter): real and processor time of each benchmark
/// by name (the name without its arguments' "min_time" suffix), in the benchmark's own unit.
struct BenchmarkTimes {
    bool ok = false;
    std::map<std::string, std::pair<double, double>> byName;
    /// Every benchmark's own JSON entry by the same name, for its user counters.
    std::map<std::string, nlohmann::json> entries;
};

BenchmarkTimes RunBenchmark(const Paths& p, const std::string& program, const std::string& filter,
                            Report& report) {
    BenchmarkTimes times;
    const fs::path out = p.scratch / "benchmark.json";
    fs::remove(out);
    Command c{{program, "--benchmark_filter=" + filter, "--benchmark_out_format=json",
               "--benchmark_out=" + out.string()},
              {}};
    RunResult r = Run(c);
    std::ifstream in(out);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!r.ok || j.is_discarded() || !j.contains("benchmarks")) {
        report.Fail(fs::path(program).filename().string() + " " + filter, r.output);
        return times;
    }
    for (const auto& b : j["benchmarks"]) {
        std::string name = b.value("run_name", b.value("name", ""));
        name = name.substr(0, name.find("/min_time"));
        times.byName[name] = {b.value("real_time", 0.0), b.value("cpu_time", 0.0)};
        times.entries[name] = b;
    }
    times.ok = true;
    return times;
}

/// The in-process scene reload benchmarks: headless, and drawn in an offscreen window.
void Reload(const Paths& p, int rounds, Report& report) {
    Figure reload{"scene reload (restart) on the main thread, level 21, headless", "ms"};
    Figure drawn{"scene reload and its first frame drawn, level 21, offscreen 720x1280", "ms"};
    for (int i = 0; i < rounds; ++i) {
        BenchmarkTimes t = RunBenchmark(p, p.contentBench, "^BM_SceneReload(Drawn)?/21", report);
        if (!t.ok) return;
        reload.samples.push_back(t.byName["BM_SceneReload/21"].first);
        drawn.samples.push_back(t.byName["BM_SceneReloadDrawn/21"].first);
    }
    reload.value = Median(reload.samples);
    reload.goal = "<= 10 ms";
    reload.met = reload.value <= 10;
    drawn.value = Median(drawn.samples);
    drawn.goal = "(a frame spike; see the frame figures)";
    drawn.met = true;
    report.Add(reload);
    report.Add(drawn);
}

/// Frames of the bot playing level 1 at 720x1280, with the bare clear-and-present loop of the
/// same process as the reference.
void Frames(const Paths& p, int rounds, bool quick, Report& report) {
    Figure median{"frame of play at 720x1280 (--autoplay --benchmark-frames), median", "ms"};
    Figure worst{"worst frame after the first second", "ms"};
    median.referenceName = "bare clear-and-present, same process";
    const std::string frames = quick ? "300" : "900";
    for (int i = 0; i < rounds; ++i) {
        Command c = Game(p, {"--offscreen", "--autoplay", "--benchmark-frames", frames},
                         (p.scratch / ("frames" + std::to_string(i))).string());
        RunResult r = Run(c);
        const auto scene = Capture(r.output, R"(benchmark: scene median ([0-9.]+) ms)");
        const auto later = Capture(
            r.output, R"(after the first second median [0-9.]+ ms, p95 [0-9.]+ ms, worst ([0-9.]+) ms)");
        const auto bare = Capture(r.output, R"(bare clear-and-present median ([0-9.]+) ms)");
        if (!r.ok || !scene || !later || !bare) return report.Fail("slowshot --benchmark-frames", r.output);
        median.samples.push_back(*scene);
        median.referenceSamples.push_back(*bare);
        worst.samples.push_back(*later);
    }
    median.value = Median(median.samples);
    median.reference = Median(median.referenceSamples);
    median.goal = "<= 10 ms";
    median.met = median.value <= 10;
    worst.value = Median(worst.samples);
    worst.goal = "<= 2x the median (" + std::to_string(std::lround(2 * median.value)) + " ms)";
    worst.met = worst.value <= 2 * median.value;
    report.Add(median);
    report.Add(worst);
}

/// One physics step of the bench scene against bare Bullet stepping the same bodies, processor
/// time (the bench is single-threaded; wall time drifts with the machine's load).
void Physics(const Paths& p, int rounds, Report& report) {
    Figure step{"one physics step of the bench scene", "us"};
    step.referenceName = "bare Bullet, same bodies";
    for (int i = 0; i < rounds; ++i) {
        const bool engineFirst = i % 2 == 0;
        for (const char* name : engineFirst
                                    ? std::vector<const char*>{"BM_EngineStep", "BM_BareBulletStep"}
                                    : std::vector<const char*>{"BM_BareBulletStep", "BM_EngineStep"}) {
            BenchmarkTimes t = RunBenchmark(p, p.physicsBench, std::string("^") + name + "(/|$)", report);
            if (!t.ok || t.byName.empty()) return;
            const double cpu = t.byName.begin()->second.second;
            (std::string(name) == "BM_EngineStep" ? step.samples : step.referenceSamples).push_back(cpu);
        }
    }
    step.value = Median(step.samples);
    step.reference = Median(step.referenceSamples);
    step.goal = "<= 1.3x bare Bullet";
    step.met = step.value <= 1.3 * *step.reference;
    report.Add(step);
}

/// The engine's own costs that have no reference to compare with, printed so that a change shows
/// from one run to the next: the core's frame overhead, a durable preference write, and what an
/// analytics event costs the main thread and how fast the uploader drains a full queue.
void EngineCosts(const Paths& p, int rounds, Report& report) {
    Figure frame{"engine frame: 10,000 components with an empty Update, 1,000 routines", "us"};
    Figure write{"one durable preference write (SetInt, WAL, synchronous=FULL), wall", "us"};
    Figure logOffline{"LogEvent on the main thread, upload off, median", "us"};
    Figure logUploading{"LogEvent on the main thread while the uploader drains, median", "us"};
    Figure logUploadingP99{"LogEvent on the main thread while the uploader drains, p99", "us"};
    Figure upload{"upload of a queue of 10,000 events to the local collector", "events/s"};
    Figure replayText{"a 30-second level's replay made as text (on the writer thread)", "ms"};
    for (int i = 0; i < rounds; ++i) {
        BenchmarkTimes core = RunBenchmark(p, p.coreBench, "^BM_Frame/10000/1000$", report);
        BenchmarkTimes prefs = RunBenchmark(p, p.prefsBench, "^BM_PrefsSetInt$", report);
        BenchmarkTimes analytics = RunBenchmark(p, p.analyticsBench, ".", report);
        BenchmarkTimes replay = RunBenchmark(p, p.replayBench, "^BM_WriteLevelText/1800/3$", report);
        if (!core.ok || !prefs.ok || !analytics.ok || !replay.ok) return;
        replayText.samples.push_back(replay.byName["BM_WriteLevelText/1800/3"].first);
        frame.samples.push_back(core.byName["BM_Frame/10000/1000"].first);
        write.samples.push_back(prefs.byName["BM_PrefsSetInt"].first);
        const auto counter = [&](const std::string& name, const char* key) {
            return analytics.entries[name].value(key, 0.0);
        };
        logOffline.samples.push_back(counter("BM_LogEvent/0/iterations:3/manual_time", "median_us"));
        logUploading.samples.push_back(counter("BM_LogEvent/1/iterations:3/manual_time", "median_us"));
        logUploadingP99.samples.push_back(counter("BM_LogEvent/1/iterations:3/manual_time", "p99_us"));
        upload.samples.push_back(counter("BM_UploadRate/iterations:3/manual_time", "events_per_s"));
    }
    for (Figure* f : {&frame, &write, &logOffline, &logUploading, &logUploadingP99, &upload, &replayText}) {
        f->value = Median(f->samples);
        report.Add(*f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    fs::path build;
    int rounds = 5;
    bool quick = false;
    fs::path jsonPath;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--build" && i + 1 < argc) {
            build = argv[++i];
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--json" && i + 1 < argc) {
            jsonPath = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: bench_runner --build DIR [--rounds N] [--quick] [--json FILE] [--only GROUPS]\n");
            return 2;
        }
    }
    if (build.empty()) {
        std::fprintf(stderr, "bench_runner: --build DIR is required\n");
        return 2;
    }
    if (quick) rounds = 1;
    if (jsonPath.empty()) jsonPath = build / "bench" / "results.json";
    Paths p;
    p.slowshot = (build / "app" / "slowshot").string();
    p.bareWindow = (build / "bench" / "bare_window").string();
    p.firstFrameFloor = (build / "bench" / "first_frame_floor").string();
    p.physicsBench = (build / "bench" / "physics_bench").string();
    p.contentBench = (build / "bench" / "content_bench").string();
    p.coreBench = (build / "bench" / "core_bench").string();
    p.prefsBench = (build / "bench" / "prefs_bench").string();
    p.replayBench = (build / "bench" / "replay_bench").string();
    p.analyticsBench = (build / "bench" / "analytics_bench").string();
    p.scratch = fs::temp_directory_path() / ("slowshot-bench-" + std::to_string(::getpid()));
    fs::remove_all(p.scratch);
    fs::create_directories(p.scratch);
    for (const std::string& program :
         {p.slowshot, p.bareWindow, p.firstFrameFloor, p.physicsBench, p.contentBench, p.coreBench,
          p.prefsBench, p.analyticsBench, p.replayBench}) {
        if (!fs::exists(program)) {
            std::fprintf(stderr,
                         "bench_runner: %s is missing; build the Release tree first (bench/run does)\n",
                         program.c_str());
            return 2;
        }
    }

    Report report;
    std::printf("bench: %d round%s of each pair%s\n", rounds, rounds == 1 ? "" : "s",
                quick ? " (quick)" : "");
    std::fflush(stdout);
    const std::vector<std::string> groups = {"startup", "physics", "reload", "frames", "headless", "engine"};
    const auto wanted = [&only](const std::string& group) {
        return only.empty() || ("," + only + ",").find("," + group + ",") != std::string::npos;
    };
    for (std::size_t start = 0; !only.empty() && start <= only.size();) {
        const std::size_t comma = std::min(only.find(',', start), only.size());
        const std::string group = only.substr(start, comma - start);
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            std::fprintf(stderr,
                         "bench_runner: --only: no group '%s' (startup, physics, reload, frames, "
                         "headless, engine)\n",
                         group.c_str());
            return 2;
        }
        start = comma + 1;
    }
    if (wanted("startup")) StartUp(p, quick ? 1 : rounds * 2, report);
    if (wanted("physics")) Physics(p, rounds, report);
    if (wanted("reload")) Reload(p, quick ? 1 : 3, report);
    if (wanted("frames")) Frames(p, quick ? 1 : 3, quick, report);
    if (wanted("headless")) Headless(p, quick ? 1 : 3, quick, report);
    if (wanted("engine")) EngineCosts(p, quick ? 1 : 3, report);
    report.Print();
    std::printf(
        "(an empty project of a popular open engine, same start-up test, measured once on this machine "
        "class: 1.9 s, 506 MiB; not rebuilt here)\n");

    std::ofstream json(jsonPath);
    json << report.Json().dump(2) << '\n';
    std::printf("bench: results written to %s\n", jsonPath.string().c_str());
    std::error_code ec;
    fs::remove_all(p.scratch, ec);
    return report.Failed() ? 1 : 0;
}
