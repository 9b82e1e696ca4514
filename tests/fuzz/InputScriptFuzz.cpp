// An input script as any bytes: it loads with finite, ordered event times or is refused with the
// line and the problem, never a crash.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input/ScriptedInput.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ScriptedInput script;
    const engine::ScriptedInput::LoadResult result = script.LoadText(text, "input.txt");
    if (!result) {
        if (result.problem.empty() || result.line < 1) std::abort();
        return 0;
    }
    double last = -INFINITY;
    for (const engine::InputEvent& e : script.Events()) {
        if (!std::isfinite(e.time) || e.time < last) std::abort();
        last = e.time;
    }
    return 0;
}
