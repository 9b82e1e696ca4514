/*
 * Builds each random UUID from two 64-bit draws, and checks the shape of UUID text.
 */
#include "services/analytics/UuidGenerator.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace services::analytics {

UuidGenerator::UuidGenerator() {
    std::random_device device;
    // Eight values feed the seed; a single 32-bit one would allow only about four billion
    // different sequences.
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    m_engine.seed(seed);
}

std::string UuidGenerator::Next() {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = m_engine();
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = std::uint8_t(word >> (8 * j));
    }
    // The high four bits are replaced and the low four kept: 0xab becomes 0x4b.
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, the ones IsUuid
        // tests.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0f]);
    }
    return out;
}

// Checks length, dashes and hex digits only; the version and variant bits are not looked at.
bool UuidGenerator::IsUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace services::analytics
