// The designers' file as any bytes at all: the loader answers with data or with problems, each
// one line, and never throws, crashes or trips a sanitizer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/data/ContentLoader.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const content::LoadResult result = content::ContentLoader::LoadText(text, "levels.json");
    if (result.Ok() != result.problems.empty()) std::abort();
    for (const content::ContentProblem& p : result.problems) {
        if (p.problem.empty()) std::abort();
    }
    if (!result.Ok()) {
        // One line per problem, whatever the file held.
        const std::string message = result.Message();
        std::size_t lines = 1;
        for (char c : message) lines += c == '\n' ? 1 : 0;
        if (lines != std::min<std::size_t>(result.problems.size(), 21)) std::abort();
    }
    return 0;
}
