#include "tests/fuzz/FuzzTarget.h"

#include <cstdlib>

#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Tens of thousands of inputs a second each refused with a log line: keep the console for
    // the sanitizers' reports. SLOWSHOT_FUZZ_LOG=1 shows the lines while a crash is looked into.
    if (!std::getenv("SLOWSHOT_FUZZ_LOG")) engine::Log::Logger().set_level(spdlog::level::off);
    return 0;
}
