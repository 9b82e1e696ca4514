#pragma once
// Reads the account settings from a TOML file and the environment (docs/slowshot.example.toml
// lists and explains every setting):
//
//   [analytics]  api_key, endpoint
//   [ads]        enabled, sdk_key, banner_id, interstitial_id, rewarded_id,
//                banner_id_ios, interstitial_id_ios, rewarded_id_ios
//   [ads.local]  fill_rate, load_latency_s, interstitial_countdown_s, rewarded_countdown_s, fail
//
// Every setting has a variable that overrides the file: SLOWSHOT_<SECTION>_<KEY>, e.g.
// SLOWSHOT_ADS_SDK_KEY, SLOWSHOT_ADS_LOCAL_FILL_RATE (SettingValue::VariableFor).
//
// Ads: with no account key in [ads] nor in its variable, the local network serves its house ads
// (AdsSource::House), so a fresh checkout plays the whole ad loop; any account key switches to the
// configured account (AdsSource::Account); `enabled = false` turns ads off (AdsSource::Off).
//
// Nothing here stops the game. A bad account value takes its service offline with a log line that
// names the file and the key, or the variable (never a secret's value); a bad [ads.local] value or
// a bad `enabled` is refused with one line and its default is kept; a malformed file takes every
// service offline.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/config/AccountSettings.h"
#include "services/config/SettingValue.h"

namespace services::config {

class AccountSettingsLoader {
public:
    /// Looks up one environment variable; an unset or empty variable reads as nothing.
    using Environment = SettingValue::Environment;

    static constexpr const char* kDefaultFileName = "slowshot.toml";
    static constexpr const char* kApiKeyVariable = "SLOWSHOT_ANALYTICS_API_KEY";
    static constexpr const char* kEndpointVariable = "SLOWSHOT_ANALYTICS_ENDPOINT";
    static constexpr const char* kSdkKeyVariable = "SLOWSHOT_ADS_SDK_KEY";
    static constexpr const char* kAdsEnabledVariable = "SLOWSHOT_ADS_ENABLED";

    /// The process environment (getenv); empty values read as unset.
    static std::optional<std::string> ProcessEnvironment(const std::string& name);

    /// Reads `configFile` when given (the --config flag; a file that cannot be read takes every
    /// service offline), otherwise `dataDir`/slowshot.toml when it exists, otherwise only the
    /// environment. Never throws.
    static AccountSettings Load(const std::optional<std::filesystem::path>& configFile,
                                const std::filesystem::path& dataDir,
                                const Environment& environment = ProcessEnvironment);

    /// Reads TOML `text`; `sourceName` (usually the file path) names it in every log line.
    /// Never throws.
    static AccountSettings Parse(std::string_view text, const std::string& sourceName,
                                 const Environment& environment = ProcessEnvironment);

    /// No file at all: the environment alone decides.
    static AccountSettings FromEnvironment(const Environment& environment = ProcessEnvironment);
};

}  // namespace services::config
