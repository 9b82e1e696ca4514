#include "engine/platform/ProcessClock.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

namespace engine {

double SecondsSinceProcessStart() {
    return emscripten_get_now() / 1000.0;  // the page's clock starts at the navigation
}

}  // namespace engine

#else

#include <chrono>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

const auto g_staticStart = std::chrono::steady_clock::now();

double SinceStaticStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_staticStart).count();
}

#if defined(__linux__)
// Field 22 of /proc/self/stat is the start in clock ticks since boot; the boot clock counts the
// same way. Negative when it cannot be read.
double SinceKernelStart() {
    std::ifstream in("/proc/self/stat");
    std::string text;
    if (!in || !std::getline(in, text)) return -1;
    // The command name (field 2) is in parentheses and may hold spaces: count from after it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) startTicks = std::stoull(field);
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (startTicks == 0 || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double seconds =
        double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(startTicks) / double(ticksPerSecond);
    return seconds >= 0 ? seconds : -1;
}
#endif

}  // namespace

double SecondsSinceProcessStart() {
    const double own = SinceStaticStart();
#if defined(__linux__)
    try {
        // The kernel counts in ticks (10 ms): never report less than what the program itself saw.
        const double kernel = SinceKernelStart();
        if (kernel >= 0) return kernel > own ? kernel : own;
    } catch (const std::exception&) {
        // an unreadable number: the program's own clock below
    }
#endif
    return own;
}

}  // namespace engine

#endif
