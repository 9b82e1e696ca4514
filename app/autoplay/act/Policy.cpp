/*
 * Converts policies to and from their words. Matching is exact, so "Clear" gives nullopt, and a
 * new policy needs an entry in both functions.
 */
#include "app/autoplay/act/Policy.h"

namespace app::autoplay {

std::optional<Policy> ParsePolicy(const std::string& text) {
    if (text == "clear") return Policy::Clear;
    if (text == "miss") return Policy::Miss;
    if (text == "continue") return Policy::Continue;
    if (text == "restart") return Policy::Restart;
    return std::nullopt;
}

const char* PolicyName(Policy policy) {
    switch (policy) {
        case Policy::Clear:
            return "clear";
        case Policy::Miss:
            return "miss";
        case Policy::Continue:
            return "continue";
        case Policy::Restart:
            return "restart";
    }
    // Reached only by a value outside the enumerators, such as one from a cast.
    return "clear";
}

}  // namespace app::autoplay
