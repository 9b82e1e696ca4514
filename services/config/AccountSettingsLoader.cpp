#include "services/config/AccountSettingsLoader.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <toml++/toml.h>

#include "engine/core/Log.h"
#include "services/config/AccountSettingsRules.h"

namespace services::config {

namespace {

using Check = std::optional<std::string> (*)(std::string_view);

// One account value on its way from the file or the environment to the settings: where it came
// from is kept so that a complaint can name the file and the key, or the variable.
struct SourcedValue {
    std::optional<std::string> value;
    std::string origin;
    std::optional<std::string> problem;  // set when the file holds something other than a string
};

// Collects the first reason a service goes offline; later problems are logged but the first one
// is the one the settings report.
struct ServiceState {
    const char* name;
    std::optional<std::string> reason;
    std::vector<std::string> missing;  // said in one line once the whole file is read

    void Offline(std::string why) {
        if (!reason) reason = std::move(why);
    }
};

class Reader {
public:
    Reader(std::string source, const AccountSettingsLoader::Environment& environment)
        : m_source(std::move(source)), m_environment(environment) {}

    AccountSettings Read(const toml::table* root) {
        AccountSettings settings;
        ServiceState analytics{"analytics", std::nullopt, {}};
        ServiceState ads{"ads", std::nullopt, {}};

        const toml::table* analyticsTable = root ? Section(*root, "analytics", analytics) : nullptr;
        const toml::table* adsTable = root ? Section(*root, "ads", ads) : nullptr;
        const toml::table* localTable = adsTable ? Section(*adsTable, "local", ads, "ads.") : nullptr;
        if (root) WarnUnknown(*root, "", {"analytics", "ads"});
        if (analyticsTable) WarnUnknown(*analyticsTable, "analytics", {"api_key", "endpoint"});
        if (adsTable)
            WarnUnknown(*adsTable, "ads",
                        {"sdk_key", "banner_id", "interstitial_id", "rewarded_id", "banner_id_ios",
                         "interstitial_id_ios", "rewarded_id_ios", "local"});
        if (localTable)
            WarnUnknown(
                *localTable, "ads.local",
                {"fill_rate", "load_latency_s", "interstitial_countdown_s", "rewarded_countdown_s", "fail"});

        // [analytics]
        SourcedValue apiKey = Text(analyticsTable, "analytics", "api_key");
        SourcedValue endpoint = Text(analyticsTable, "analytics", "endpoint");
        Override(apiKey, AccountSettingsLoader::kApiKeyVariable);
        Override(endpoint, AccountSettingsLoader::kEndpointVariable);
        settings.analytics.apiKey = Required(apiKey, "API key", AccountSettingsRules::CheckAnalyticsApiKey,
                                             analytics, AccountSettingsLoader::kApiKeyVariable);
        settings.analytics.endpoint = Required(endpoint, "endpoint", AccountSettingsRules::CheckEndpointUrl,
                                               analytics, AccountSettingsLoader::kEndpointVariable);

        // [ads]
        SourcedValue sdkKey = Text(adsTable, "ads", "sdk_key");
        Override(sdkKey, AccountSettingsLoader::kSdkKeyVariable);
        AdsSettings& a = settings.ads;
        a.sdkKey = Required(sdkKey, "SDK key", AccountSettingsRules::CheckAdsSdkKey, ads,
                            AccountSettingsLoader::kSdkKeyVariable);
        Check unitId = AccountSettingsRules::CheckAdUnitId;
        a.bannerId = Required(Text(adsTable, "ads", "banner_id"), "banner unit id", unitId, ads);
        a.interstitialId =
            Required(Text(adsTable, "ads", "interstitial_id"), "interstitial unit id", unitId, ads);
        a.rewardedId = Required(Text(adsTable, "ads", "rewarded_id"), "rewarded unit id", unitId, ads);
        a.bannerIdIos = Optional(Text(adsTable, "ads", "banner_id_ios"), unitId, ads);
        a.interstitialIdIos = Optional(Text(adsTable, "ads", "interstitial_id_ios"), unitId, ads);
        a.rewardedIdIos = Optional(Text(adsTable, "ads", "rewarded_id_ios"), unitId, ads);

        // [ads.local]
        LocalAdSettings& local = a.local;
        const auto anyNonNegative = [](double v) { return v >= 0.0; };
        Number(
            localTable, "fill_rate", local.fillRate, [](double v) { return v >= 0.0 && v <= 1.0; },
            "must be a number from 0 to 1", ads);
        Number(localTable, "load_latency_s", local.loadLatencySeconds, anyNonNegative,
               "must be a number of seconds, 0 or more", ads);
        Number(localTable, "interstitial_countdown_s", local.interstitialCountdownSeconds, anyNonNegative,
               "must be a number of seconds, 0 or more", ads);
        Number(localTable, "rewarded_countdown_s", local.rewardedCountdownSeconds, anyNonNegative,
               "must be a number of seconds, 0 or more", ads);
        Failure(localTable, local.fail, ads);

        Finish(analytics, settings.analytics.online, settings.analytics.offlineReason);
        Finish(ads, a.online, a.offlineReason);
        return settings;
    }

private:
    std::string m_source;
    const AccountSettingsLoader::Environment& m_environment;

    std::string Place(const std::string& section, const std::string& key) const {
        std::string place = "[" + section + "] " + key;
        return m_source.empty() ? place : m_source + ": " + place;
    }

    void Bad(ServiceState& service, const std::string& where, const std::string& problem) {
        engine::Log::Error("{} {}; {} is offline", where, problem, service.name);
        service.Offline(where + " " + problem);
    }

    const toml::table* Section(const toml::table& parent, const char* key, ServiceState& service,
                               const char* prefix = "") {
        const toml::node* node = parent.get(key);
        if (!node) return nullptr;
        if (const toml::table* table = node->as_table()) return table;
        std::string where = m_source + ": [" + prefix + key + "]";
        Bad(service, where, "must be a table");
        return nullptr;
    }

    void WarnUnknown(const toml::table& table, const std::string& section, std::set<std::string> known) {
        for (const auto& [key, node] : table) {
            (void)node;
            std::string name(key.str());
            if (known.count(name)) continue;
            if (section.empty())
                engine::Log::Warning("{}: unknown section or key '{}' is ignored", m_source, name);
            else
                engine::Log::Warning("{}: unknown key '{}' is ignored", Place(section, name), name);
        }
    }

    SourcedValue Text(const toml::table* table, const char* section, const char* key) const {
        SourcedValue out{std::nullopt, Place(section, key), std::nullopt};
        if (!table) return out;
        const toml::node* node = table->get(key);
        if (!node) return out;
        if (const auto* text = node->as_string())
            out.value = text->get();
        else
            out.problem = "must be a string";
        return out;
    }

    void Override(SourcedValue& value, const char* variable) {
        if (std::optional<std::string> fromEnv = m_environment(variable)) {
            value.value = std::move(fromEnv);
            value.origin = std::string("environment variable ") + variable;
            value.problem.reset();
        }
    }

    std::string Required(const SourcedValue& value, const char* what, Check check, ServiceState& service,
                         const char* variable = nullptr) {
        if (value.problem) {
            Bad(service, value.origin, *value.problem);
            return {};
        }
        if (!value.value) {
            std::string why = std::string("no ") + what + " configured (" + value.origin +
                              (variable ? std::string(" or ") + variable : std::string()) + ")";
            service.missing.push_back(why);
            service.Offline(why);
            return {};
        }
        return Validated(value, check, service);
    }

    std::string Optional(const SourcedValue& value, Check check, ServiceState& service) {
        if (value.problem) {
            Bad(service, value.origin, *value.problem);
            return {};
        }
        return value.value ? Validated(value, check, service) : std::string();
    }

    std::string Validated(const SourcedValue& value, Check check, ServiceState& service) {
        if (std::optional<std::string> problem = check(*value.value)) {
            Bad(service, value.origin, *problem);
            return {};
        }
        return *value.value;
    }

    template <typename Valid>
    void Number(const toml::table* table, const char* key, double& target, Valid valid, const char* expected,
                ServiceState& service) {
        if (!table) return;
        const toml::node* node = table->get(key);
        if (!node) return;
        std::optional<double> value;
        if (const auto* f = node->as_floating_point()) value = f->get();
        if (const auto* i = node->as_integer()) value = double(i->get());
        if (!value || !std::isfinite(*value) || !valid(*value)) {
            Bad(service, Place("ads.local", key), std::string(expected) + "; the default is used");
            return;
        }
        target = *value;
    }

    void Failure(const toml::table* table, LocalAdFailure& target, ServiceState& service) {
        if (!table) return;
        const toml::node* node = table->get("fail");
        if (!node) return;
        const auto* text = node->as_string();
        std::string value = text ? text->get() : std::string();
        if (value == "none")
            target = LocalAdFailure::None;
        else if (value == "load")
            target = LocalAdFailure::Load;
        else if (value == "display")
            target = LocalAdFailure::Display;
        else
            Bad(service, Place("ads.local", "fail"),
                "must be \"none\", \"load\" or \"display\"; the default is used");
    }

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
    if (configFile) {
        path = *configFile;
    } else {
        std::error_code ec;
        path = dataDir / kDefaultFileName;
        if (!std::filesystem::is_regular_file(path, ec)) {
            engine::Log::Info(
                "config: no {} in the data directory; account settings come from the environment",
                kDefaultFileName);
            return FromEnvironment(environment);
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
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
