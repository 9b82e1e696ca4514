// The cost of one durable preference write (WAL, synchronous=FULL): what a win or a settings
// switch pays on the main thread.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace {

void BM_PrefsSetInt(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "slowshot-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    engine::Log::SetConsoleLevel(engine::Log::Level::Warning);
    {
        engine::PrefsStore store;
        if (!store.Open(pattern)) {
            state.SkipWithError("cannot open the store");
            return;
        }
        std::int32_t value = 0;
        for (auto _ : state) {
            if (!store.SetInt("Level", ++value)) state.SkipWithError("write failed");
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
