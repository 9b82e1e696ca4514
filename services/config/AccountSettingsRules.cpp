/*
 * Checks the form of account values and answers with nothing or with a sentence that completes
 * "<setting> ...". The two hexadecimal checks share one helper that differs by length, while the
 * SDK key has its own alphabet. The URL check peels off scheme, authority and port in turn, then
 * tests the remaining host, and the scheme decides last whether that host must be loopback.
 */
#include "services/config/AccountSettingsRules.h"

#include <charconv>

namespace services::config {

namespace {

constexpr std::size_t kAnalyticsKeyLength = 32;
constexpr std::size_t kSdkKeyLength = 86;
constexpr std::size_t kAdUnitIdLength = 16;

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
// Compares ranges directly, so the result does not depend on the locale as std::isalnum does.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length is tested first so the message can give the count: 31 characters where 32 are due ends in
// "(it has 31)". Uppercase digits are refused.
std::optional<std::string> CheckLowerHex(std::string_view value, std::size_t length) {
    std::string expected = std::to_string(length) + " lowercase hexadecimal characters";
    if (value.size() != length)
        return "must be " + expected + " (it has " + std::to_string(value.size()) + ")";
    for (char c : value)
        if (!IsLowerHex(c)) return "must be " + expected + " (it has other characters)";
    return std::nullopt;
}

// Expects the host without its port and with the brackets of an IPv6 address still on.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as a dotted quad.
    if (host.substr(0, 4) != "127.") return false;
    int parts = 0;
    std::size_t start = 0;
    // The bound includes size() so that a trailing dot is seen: "127.0.0." yields a fourth, empty
    // part and is refused.
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Short and long forms fail here: "127.1" has two parts, "127.0.0.1.5" has five.
    return parts == 4;
}

bool IsHostName(std::string_view host) {
    // The empty test has to come first, as front() and back() are undefined on an empty view.
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!IsAsciiAlnum(c) && c != '-' && c != '.') return false;
    return host.find("..") == std::string_view::npos;
}

bool IsBracketedIpv6(std::string_view host) {
    // Four is the length of the shortest form, "[::]".
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!IsLowerHex(c) && !(c >= 'A' && c <= 'F') && c != ':' && c != '.') return false;
    return true;
}

}  // namespace

std::optional<std::string> AccountSettingsRules::CheckAnalyticsApiKey(std::string_view key) {
    return CheckLowerHex(key, kAnalyticsKeyLength);
}

std::optional<std::string> AccountSettingsRules::CheckAdsSdkKey(std::string_view key) {
    std::string expected = std::to_string(kSdkKeyLength) + " letters, digits or hyphens";
    if (key.size() != kSdkKeyLength)
        return "must be " + expected + " (it has " + std::to_string(key.size()) + " characters)";
    for (char c : key)
        if (!IsAsciiAlnum(c) && c != '-') return "must be " + expected + " (it has other characters)";
    return std::nullopt;
}

std::optional<std::string> AccountSettingsRules::CheckAdUnitId(std::string_view id) {
    return CheckLowerHex(id, kAdUnitIdLength);
}

std::optional<std::string> AccountSettingsRules::CheckEndpointUrl(std::string_view url) {
    bool https = false;
    std::string_view rest;
    if (url.substr(0, 8) == "https://") {
        https = true;
        rest = url.substr(8);
    } else if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else {
        return std::string("must start with https:// (or http:// for a loopback host)");
    }
    // Bytes above ASCII are refused whether char is signed or not: they are negative and fall
    // under the first test, or large and fall under the second.
    for (char c : rest)
        if (c <= ' ' || c > '~') return std::string("must hold printable ASCII characters only, no spaces");

    // The user name test covers the authority only, so an '@' later in the path or query is
    // accepted. With no delimiter, substr takes the whole rest.
    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    if (authority.find('@') != std::string_view::npos)
        return std::string("must not carry a user name or password");

    std::string_view host = authority;
    std::size_t colon = authority.rfind(':');
    // A ']' after the last colon means the colon belongs to an IPv6 address: "[::1]" has no port,
    // while "[::1]:8080" splits into "[::1]" and 8080.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // A colon with nothing after it, trailing letters, 0 and 65536 are all refused; a number
        // too big for `value` shows up in `ec`.
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 ||
            value > 65535)
            return std::string("has a bad port number");
    }
    if (!IsHostName(host) && !IsBracketedIpv6(host)) return std::string("has no valid host name");
    if (!https && !IsLoopbackHost(host))
        return std::string(
            "must use https:// unless the host is loopback (the API key would travel in clear)");
    return std::nullopt;
}

}  // namespace services::config
