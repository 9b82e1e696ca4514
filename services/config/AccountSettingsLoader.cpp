/*
 * Builds the analytics and ads account settings from an optional TOML file combined with
 * environment variables. Load picks the source, Parse turns its text into a table, and a
 * short-lived Reader walks that table, looking up each setting through SettingValue. Problems
 * found on the way collect in one ServiceState per service, which Finish turns into the online
 * flag and the offline reason, so one service can fail without the other. With no file the same
 * Reader runs on null tables, and the environment alone supplies values. A file that cannot be
 * read or parsed skips the Reader, and both services come back offline.
 */
#include "services/config/AccountSettingsLoader.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <toml++/toml.h>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "services/config/AccountSettingsRules.h"
#include "services/config/HouseAdUnits.h"
#include "services/config/LocalAdSettings.h"
#include "services/config/SettingValue.h"

namespace services::config {

namespace {

using Check = std::optional<std::string> (*)(std::string_view);

// Collects the first reason a service goes offline; later problems are logged but the first one
// is the one the settings report.
struct ServiceState {
    const char* name;
    // Empty as long as nothing has gone wrong; Finish reads an empty reason as online.
    std::optional<std::string> reason;
    std::vector<std::string> missing;  // said in one line once the whole file is read

    void Offline(std::string why) {
        if (!reason) reason = std::move(why);
    }
};

// Serves one Read call. It keeps a reference to the caller's environment lookup, so use it as a
// temporary inside the function that received that lookup and do not store it.
class Reader {
public:
    Reader(std::string source, const AccountSettingsLoader::Environment& environment)
        : m_source(std::move(source)), m_environment(environment) {}

    // A null root means there is no file: every section pointer is then null and Find is left with
    // the environment. Sections are resolved before any value is read, because ReadAds checks
    // whether ads already has a reason.
    AccountSettings Read(const toml::table* root) {
        AccountSettings settings;
        ServiceState analytics{"analytics", std::nullopt, {}};
        ServiceState ads{"ads", std::nullopt, {}};

        const toml::table* analyticsTable = root ? Section(*root, "analytics", analytics) : nullptr;
        const toml::table* adsTable = root ? Section(*root, "ads", ads) : nullptr;
        const toml::table* localTable = adsTable ? Section(*adsTable, "local", ads, "ads.") : nullptr;
        if (root) WarnUnknown(*root, "", {"analytics", "ads"});
        if (analyticsTable) WarnUnknown(*analyticsTable, "analytics", {"api_key", "endpoint"});
        if (adsTable) {
            // Built from the same array that decides on account mode, so a key added there is
            // accepted here without a second edit.
            std::set<std::string> known(std::begin(kAccountKeys), std::end(kAccountKeys));
            known.insert({"enabled", "local"});
            WarnUnknown(*adsTable, "ads", known);
        }
        if (localTable) {
            // Numeric keys come from the kLocalAdNumbers table; "fail" is added by hand because it
            // holds a word and is read by Failure.
            std::set<std::string> known = {"fail"};
            for (const LocalAdNumber& number : kLocalAdNumbers) known.insert(number.key);
            WarnUnknown(*localTable, "ads.local", known);
        }

        ReadAnalytics(analyticsTable, settings.analytics, analytics);
        ReadAds(adsTable, localTable, settings.ads, ads);
        return settings;
    }

private:
    // The keys of [ads] that name an ads account; any of them (in the file or its variable)
    // switches from the house ads to the configured account.
    static constexpr const char* kAccountKeys[] = {"sdk_key",        "banner_id",     "interstitial_id",
                                                   "rewarded_id",    "banner_id_ios", "interstitial_id_ios",
                                                   "rewarded_id_ios"};

    std::string m_source;
    const AccountSettingsLoader::Environment& m_environment;

    SettingValue Find(const toml::table* table, const char* section, const char* key) const {
        return SettingValue::Find(table, m_source, section, key, m_environment);
    }

    // Both values are read even if the first is bad, so a single run reports every problem. Finish
    // has to come last, since it judges what the reads collected.
    void ReadAnalytics(const toml::table* table, AnalyticsSettings& settings, ServiceState& analytics) {
        settings.apiKey = Required(Find(table, "analytics", "api_key"), "API key",
                                   AccountSettingsRules::CheckAnalyticsApiKey, analytics);
        settings.endpoint = Required(Find(table, "analytics", "endpoint"), "endpoint",
                                     AccountSettingsRules::CheckEndpointUrl, analytics);
        Finish(analytics, settings.online, settings.offlineReason);
    }

    // Ends in one of three sources: Off, House or Account. Only the Account path goes through
    // Finish; the other two set the online flag and the reason themselves.
    void ReadAds(const toml::table* adsTable, const toml::table* localTable, AdsSettings& a,
                 ServiceState& ads) {
        const SettingValue enabled = Find(adsTable, "ads", "enabled");
        const SettingValue::Reading<bool> on = enabled.Flag();
        if (on.problem) Refuse(enabled, *on.problem + "; ads stay on");
        // An empty optional does not equal false, so an absent setting leaves ads on and only a
        // value that reads as false turns them off. The return also skips validation of the
        // account keys.
        if (on.value == false) {
            a.source = AdsSource::Off;
            a.online = false;
            a.offlineReason = "turned off by " + enabled.Origin() + " = false";
            engine::Log::Info("ads are off ({})", a.offlineReason);
            return;
        }
        // Read before choosing between house ads and an account, so the tuning is filled in for
        // both.
        ReadLocal(localTable, a.local);

        bool account = ads.reason.has_value();  // a broken [ads] section was meant to configure something
        // One key is enough. With only banner_id_ios set, account becomes true, the required
        // sdk_key is then found missing, and ads go offline instead of falling back to house ads.
        for (const char* key : kAccountKeys) account = account || Find(adsTable, "ads", key).Present();
        if (!account) {
            a.source = AdsSource::House;
            a.bannerId = HouseAdUnits::kBanner;
            a.interstitialId = HouseAdUnits::kInterstitial;
            a.rewardedId = HouseAdUnits::kRewarded;
            a.online = true;
            a.offlineReason.clear();
            engine::Log::Info(
                "ads: no ads account configured ([ads] sdk_key and unit ids, or "
                "SLOWSHOT_ADS_*); the local house ads are served");
            return;
        }

        // Stays Account even if a check below takes ads offline, so source tells what was
        // configured and online tells whether it is usable.
        a.source = AdsSource::Account;
        a.sdkKey =
            Required(Find(adsTable, "ads", "sdk_key"), "SDK key", AccountSettingsRules::CheckAdsSdkKey, ads);
        Check unitId = AccountSettingsRules::CheckAdUnitId;
        a.bannerId = Required(Find(adsTable, "ads", "banner_id"), "banner unit id", unitId, ads);
        a.interstitialId =
            Required(Find(adsTable, "ads", "interstitial_id"), "interstitial unit id", unitId, ads);
        a.rewardedId = Required(Find(adsTable, "ads", "rewarded_id"), "rewarded unit id", unitId, ads);
        // The iOS ids may be absent and are then empty strings, but one that is present and fails
        // its check takes ads offline as a whole.
        a.bannerIdIos = Optional(Find(adsTable, "ads", "banner_id_ios"), unitId, ads);
        a.interstitialIdIos = Optional(Find(adsTable, "ads", "interstitial_id_ios"), unitId, ads);
        a.rewardedIdIos = Optional(Find(adsTable, "ads", "rewarded_id_ios"), unitId, ads);
        Finish(ads, a.online, a.offlineReason);
    }

    // Tuning of the local network: a bad value keeps its default and leaves the ads on.
    void ReadLocal(const toml::table* table, LocalAdSettings& local) {
        for (const LocalAdNumber& number : kLocalAdNumbers)
            Number(Find(table, "ads.local", number.key), number, local);
        Failure(Find(table, "ads.local", "fail"), local.fail);
    }

    // Logs every problem, while Offline keeps just the first. The two texts are joined into a
    // sentence, so a problem must start with its verb: "slowshot.toml: [ads]" and "must be a
    // table" give "slowshot.toml: [ads] must be a table; ads is offline".
    void Bad(ServiceState& service, const std::string& where, const std::string& problem) {
        engine::Log::Error("{} {}; {} is offline", where, problem, service.name);
        service.Offline(where + " " + problem);
    }

    // Takes no ServiceState on purpose of its callers' rule: a refused setting is only warned
    // about and cannot take a service offline.
    static void Refuse(const SettingValue& value, const std::string& problem) {
        engine::Log::Warning("{} {}", value.Origin(), problem);
    }

    // An absent section is normal and gives null silently. A key of that name holding something
    // other than a table also gives null, but marks the service offline first. The prefix only
    // completes the name in the message, as in [ads.local].
    const toml::table* Section(const toml::table& parent, const char* key, ServiceState& service,
                               const char* prefix = "") {
        const toml::node* node = parent.get(key);
        if (!node) return nullptr;
        if (const toml::table* table = node->as_table()) return table;
        std::string where = m_source + ": [" + prefix + key + "]";
        Bad(service, where, "must be a table");
        return nullptr;
    }

    // Makes a misspelled key visible without affecting any service. Only the key's name is logged,
    // not its value. An empty section name stands for the top level of the file.
    void WarnUnknown(const toml::table& table, const std::string& section,
                     const std::set<std::string>& known) {
        for (const auto& [key, node] : table) {
            (void)node;
            std::string name(key.str());
            if (known.count(name)) continue;
            if (section.empty())
                engine::Log::Warning("{}: unknown section or key '{}' is ignored", m_source, name);
            else
                engine::Log::Warning("{}: [{}] unknown key '{}' is ignored", m_source, section, name);
        }
    }

    // Returns the checked text, or an empty string once the service has been marked offline. An
    // unreadable or invalid value is logged at once through Bad; a missing one is saved so that
    // Finish can name all missing values in one line.
    std::string Required(const SettingValue& value, const char* what, Check check, ServiceState& service) {
        const SettingValue::Reading<std::string> text = value.Text();
        if (text.problem) {
            Bad(service, value.Origin(), *text.problem);
            return {};
        }
        if (!text.value) {
            std::string why = std::string("no ") + what + " configured (" + value.Origin() + " or " +
                              value.Variable() + ")";
            service.missing.push_back(why);
            service.Offline(why);
            return {};
        }
        return Validated(value, *text.value, check, service);
    }

    // Differs from Required only when the value is absent: that gives an empty string and leaves
    // the service's state alone.
    std::string Optional(const SettingValue& value, Check check, ServiceState& service) {
        const SettingValue::Reading<std::string> text = value.Text();
        if (text.problem) {
            Bad(service, value.Origin(), *text.problem);
            return {};
        }
        return text.value ? Validated(value, *text.value, check, service) : std::string();
    }

    // The check returns a problem, or nothing if the text is acceptable. Its wording goes into the
    // log and the offline reason, so a check on a key must not quote the text.
    std::string Validated(const SettingValue& value, const std::string& text, Check check,
                          ServiceState& service) {
        if (std::optional<std::string> problem = check(text)) {
            Bad(service, value.Origin(), *problem);
            return {};
        }
        return text;
    }

    // The member pointer in each table row selects the field to fill, so one function serves all
    // the numbers. The target still holds its default when a value is refused, which is why the
    // warning can print it.
    static void Number(const SettingValue& value, const LocalAdNumber& number, LocalAdSettings& local) {
        if (!value.Present()) return;
        double& target = local.*number.field;
        const SettingValue::Reading<double> reading = value.Number();
        if (!reading.value || !number.Accepts(*reading.value)) {
            Refuse(value, fmt::format("must be {}; the default {} is used", number.expected, target));
            return;
        }
        target = *reading.value;
    }

    static void Failure(const SettingValue& value, LocalAdFailure& target) {
        if (!value.Present()) return;
        // A value that cannot be read as text becomes an empty string, matches none of the words
        // below and is refused like any other wrong word.
        const std::string text = value.Text().value.value_or(std::string());
        if (text == "none")
            target = LocalAdFailure::None;
        else if (text == "load")
            target = LocalAdFailure::Load;
        else if (text == "display")
            target = LocalAdFailure::Display;
        else
            Refuse(value, "must be \"none\", \"load\" or \"display\"; the default is used");
    }

    // With neither analytics value set, missing holds two entries and both appear in the log line,
    // but the reason is the API key's alone because it was recorded first. Invalid values were
    // already logged by Bad and are not repeated here.
    static void Finish(const ServiceState& service, bool& online, std::string& reason) {
        if (!service.missing.empty()) {
            std::string all;
            for (const std::string& m : service.missing) all += (all.empty() ? "" : ", ") + m;
            engine::Log::Info("{} is offline: {}", service.name, all);
        }
        online = !service.reason.has_value();
        reason = service.reason.value_or(std::string());
    }
};

// For a file that exists or was asked for but is unusable. Environment variables are not
// consulted, so they cannot bring a service online in that case. Callers log the cause themselves.
AccountSettings AllOffline(const std::string& reason) {
    AccountSettings settings;
    settings.analytics.online = false;
    settings.analytics.offlineReason = reason;
    settings.ads.online = false;
    settings.ads.offlineReason = reason;
    return settings;
}

}  // namespace

std::optional<std::string> AccountSettingsLoader::ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    // Copied because the buffer behind getenv may change when the environment is modified.
    return std::string(value);
}

AccountSettings AccountSettingsLoader::Parse(std::string_view text, const std::string& sourceName,
                                             const Environment& environment) {
    toml::table root;
    try {
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        const toml::source_position& at = e.source().begin;
        engine::Log::Error("{}:{}:{}: {}; analytics and ads are offline, defaults are used", sourceName,
                           at.line, at.column, e.description());
        return AllOffline(sourceName + " is malformed (line " + std::to_string(at.line) + ")");
    }
    return Reader(sourceName, environment).Read(&root);
}

AccountSettings AccountSettingsLoader::FromEnvironment(const Environment& environment) {
    return Reader("", environment).Read(nullptr);
}

AccountSettings AccountSettingsLoader::Load(const std::optional<std::filesystem::path>& configFile,
                                            const std::filesystem::path& dataDir,
                                            const Environment& environment) {
    std::filesystem::path path;
    // A file named explicitly gets no fallback: if it is missing, the open below fails and both
    // services go offline. Only the default file may be absent.
    if (configFile) {
        path = *configFile;
    } else {
        std::error_code ec;
        path = dataDir / kDefaultFileName;
        // The error_code overload does not throw on a file system error; such an error counts as
        // no file.
        if (!std::filesystem::is_regular_file(path, ec)) {
            engine::Log::Info(
                "config: no {} in the data directory; account settings come from the environment",
                kDefaultFileName);
            return FromEnvironment(environment);
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory opens without error and fails only when read. Without this
    // test it would pass for an empty file, and an empty file is a valid configuration that can
    // lead to house ads.
    if (!in || std::filesystem::is_directory(path, ec)) {
        engine::Log::Error("{}: cannot read the configuration file; analytics and ads are offline",
                           path.string());
        return AllOffline(path.string() + " cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string(), environment);
}

}  // namespace services::config
