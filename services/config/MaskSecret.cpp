/*
 * Stars out a secret, keeping its length and, in longer ones, a readable tail.
 */
#include "services/config/MaskSecret.h"

namespace services::config {

namespace {
constexpr std::size_t kShownTail = 4;
constexpr std::size_t kShortestWithTail = 8;
}  // namespace

std::string MaskSecret(std::string_view secret) {
    // Also keeps the subtraction below from wrapping around.
    if (secret.size() < kShortestWithTail) return std::string(secret.size(), '*');
    std::string masked(secret.size() - kShownTail, '*');
    masked.append(secret.substr(secret.size() - kShownTail));
    return masked;
}

}  // namespace services::config
