#pragma once
// A content file with one level that asks for everything the limits allow at once: the heaviest
// obstacle a file may hold at several stops, and every route list full. Shared by the limit tests
// and the benchmark that times its frames.

#include <nlohmann/json.hpp>

namespace ContentTest {

/// The level on route `kRoute` (level kRoute + 1).
inline constexpr int kLimitsRoute = 2;

/// `shipped` (the parsed levels.json) with route kLimitsRoute replaced by the level at the limits.
nlohmann::json AtTheLimits(nlohmann::json shipped);

}  // namespace ContentTest
