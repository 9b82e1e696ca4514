// The account settings file (TOML) as any bytes, with an empty environment: settings come back
// (services offline where a value is unusable) and nothing throws or crashes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/config/AccountSettingsLoader.h"
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto noEnvironment = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    services::config::AccountSettingsLoader::Parse(text, "slowshot.toml", noEnvironment);
    return 0;
}
