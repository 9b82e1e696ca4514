// Analytics: what LogEvent costs the calling (main) thread, and how fast the uploader drains a
// full queue into the local collector.

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "services/analytics/AnalyticsClient.h"
#include "tools/collector/CollectorServer.h"

namespace {

using services::analytics::AnalyticsClient;
using tools::collector::CollectorServer;
using Clock = std::chrono::steady_clock;

const std::string kApiKey = "5f3c9a0e7b2d4c6e8f1a3b5c7d9e0f21";
constexpr int kEvents = 10000;

std::filesystem::path FreshDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("slowshot-analytics-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::size_t(p * double(samples.size() - 1))];
}

// Time of each LogEvent call, 10,000 calls an iteration. Argument 0: upload off (the queue write
// alone); 1: the uploader drains to a local collector at the same time, contending for the file.
void BM_LogEvent(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::Log::Level::Warning);
    const bool uploading = state.range(0) == 1;
    std::vector<double> samples;
    samples.reserve(kEvents);
    for (auto _ : state) {
        std::filesystem::path dir = FreshDir();
        CollectorServer collector({0, dir / "out.jsonl", kApiKey, 0, 500, 20u << 20});
        if (uploading) collector.Start();
        AnalyticsClient client;
        if (uploading) client.SetServerUrl(collector.Url());
        client.Init(kApiKey, dir);
        samples.clear();
        auto total = Clock::now();
        for (int i = 0; i < kEvents; ++i) {
            auto start = Clock::now();
            client.LogEvent("level_started", {{"level_id", i}});
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - total).count());
        client.Shutdown();
        collector.Stop();
        std::filesystem::remove_all(dir);
    }
    state.counters["median_us"] = Percentile(samples, 0.5);
    state.counters["p99_us"] = Percentile(samples, 0.99);
    state.counters["max_us"] = Percentile(samples, 1.0);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_LogEvent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 events queued while offline, then delivered to the local collector: events per second
// from Init until the collector has stored the last one.
void BM_UploadRate(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::Log::Level::Warning);
    double rate = 0;
    for (auto _ : state) {
        std::filesystem::path dir = FreshDir();
        {
            AnalyticsClient offline;
            offline.Init(kApiKey, dir);
            for (int i = 0; i < kEvents; ++i) offline.LogEvent("level_completed", {{"level_id", i}});
        }
        CollectorServer collector({0, dir / "out.jsonl", kApiKey, 0, 500, 20u << 20});
        collector.Start();
        AnalyticsClient client;
        client.SetServerUrl(collector.Url());
        auto start = Clock::now();
        client.Init(kApiKey, dir);
        while (collector.GetStats().eventsStored < kEvents)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        rate = kEvents / seconds;
        client.Shutdown();
        collector.Stop();
        std::filesystem::remove_all(dir);
    }
    state.counters["events_per_s"] = rate;
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_UploadRate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
