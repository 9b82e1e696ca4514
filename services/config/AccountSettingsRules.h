#pragma once
// The shapes account values must have. Each check returns nothing for a good value, or what is
// wrong with it in words that are safe to log: the value itself is never repeated, since most of
// these are secrets.

#include <optional>
#include <string>
#include <string_view>

namespace services::config {

class AccountSettingsRules {
public:
    /// 32 lowercase hexadecimal characters.
    static std::optional<std::string> CheckAnalyticsApiKey(std::string_view key);
    /// 86 characters, each a letter, a digit or a hyphen.
    static std::optional<std::string> CheckAdsSdkKey(std::string_view key);
    /// 16 lowercase hexadecimal characters.
    static std::optional<std::string> CheckAdUnitId(std::string_view id);
    /// An absolute http(s) URL with a host, no user name or password in it, and printable ASCII
    /// only. Plain http is accepted for a loopback host only: anywhere else the API key would
    /// cross the network in clear.
    static std::optional<std::string> CheckEndpointUrl(std::string_view url);
};

}  // namespace services::config
