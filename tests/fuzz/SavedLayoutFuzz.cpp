// The saved layout under "Ids" as any text: it reads back as a layout or as nothing with a
// reason, and a layout that reads back is written out and read again unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/Levels/LevelGenerator.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(const std::uint8_t* data, std::size_t size) {
    using Ids = Levels::LevelGenerator::LevelIds;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<Ids> ids = Ids::FromJson(text, &why);
    if (!ids) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::optional<Ids> again = Ids::FromJson(ids->ToJson());
    if (!again || !(*again == *ids)) std::abort();
    return 0;
}
