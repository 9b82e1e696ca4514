/*
 * Checks how account settings for analytics and ads are built from TOML text, a file on disk and
 * environment variables. A test feeds text to Parse, a path to Load or just variables to
 * FromEnvironment, with a map-backed lookup standing in for the process environment, then inspects
 * the returned AccountSettings. A log capture has to be constructed before the call it observes,
 * since the messages are part of what is checked: they name the place of a bad value and leave the
 * value out. The recurring rule is that a bad account value takes its own service offline, while a
 * bad local tuning value falls back to its default.
 */
#include "services/config/AccountSettingsLoader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/config/HouseAdUnits.h"
#include "services/config/LocalAdSettings.h"
#include "services/config/SettingValue.h"

namespace services::config {
namespace {

// Thirty-two lowercase hex digits, the shape the loader accepts; the cases below break it by one
// character, by letter case or by type.
const std::string kApiKey = "0123456789abcdef0123456789abcdef";
// The length adds up as 40 + 1 + 44 + 1 = 86. Dropping the first character with substr(1)
// therefore gives the 85-character case, and adding an underscore to that restores the length so
// that only the character set is wrong.
const std::string kSdkKey = std::string(40, 'A') + "-" + std::string(44, 'z') + "9";  // 86 characters
// Sixteen lowercase hex digits, shared by all the unit ids in the valid file. Tests that must tell
// a variable from the file use a different value.
const std::string kUnit = "0123456789abcdef";

// Map-backed replacement for the process environment, so a test sees just the variables it sets,
// whatever the machine running it has defined.
struct FakeEnvironment {
    std::map<std::string, std::string> values;
    // The returned function captures this and reads the map at call time, so the FakeEnvironment
    // must outlive it. An empty string is turned into nullopt here, which makes a variable set to
    // "" look the same to the loader as one that was never set.
    AccountSettingsLoader::Environment Lookup() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = values.find(name);
            if (it == values.end() || it->second.empty()) return std::nullopt;
            return it->second;
        };
    }
};

// A complete, valid file with one line replaced (or removed when `line` is empty).
std::string ValidToml(const std::string& key = "", const std::string& line = "") {
    // Each entry holds a whole line, not just a value, so a case can change the type as well as
    // the content, for example api_key = 5 without quotes. The iOS banner and interstitial ids are
    // left out on purpose of the valid file, being optional.
    std::map<std::string, std::string> lines = {
        {"api_key", "api_key = \"" + kApiKey + "\""},
        {"endpoint", "endpoint = \"https://collect.example.com/batch\""},
        {"sdk_key", "sdk_key = \"" + kSdkKey + "\""},
        {"banner_id", "banner_id = \"" + kUnit + "\""},
        {"interstitial_id", "interstitial_id = \"" + kUnit + "\""},
        {"rewarded_id", "rewarded_id = \"" + kUnit + "\""},
        {"rewarded_id_ios", "rewarded_id_ios = \"" + kUnit + "\""},
        {"fill_rate", "fill_rate = 0.25"},
        {"fail", "fail = \"display\""},
    };
    // An empty line overwrites the entry and leaves a blank line in the text, which is how a key
    // is removed. The key must be one that the return statement below emits; another name would
    // enter the map and never reach the text.
    if (!key.empty()) lines[key] = line;
    // The text is assembled by hand because a map iterates in key order, and each setting has to
    // follow the header of its own TOML section.
    return "[analytics]\n" + lines["api_key"] + "\n" + lines["endpoint"] + "\n" + "[ads]\n" +
           lines["sdk_key"] + "\n" + lines["banner_id"] + "\n" + lines["interstitial_id"] + "\n" +
           lines["rewarded_id"] + "\n" + lines["rewarded_id_ios"] + "\n" + "[ads.local]\n" +
           lines["fill_rate"] + "\n" + lines["fail"] + "\n";
}

// Baseline for the tests that alter one line: if this fails, their results say little. It covers
// values copied from the file as well as defaults for keys the file doesn't contain.
TEST(AccountSettingsLoader, ValidFileBringsBothServicesOnline) {
    FakeEnvironment env;
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_TRUE(s.analytics.online) << s.analytics.offlineReason;
    EXPECT_TRUE(s.ads.online) << s.ads.offlineReason;
    EXPECT_EQ(s.analytics.apiKey, kApiKey);
    EXPECT_EQ(s.analytics.endpoint, "https://collect.example.com/batch");
    EXPECT_EQ(s.ads.sdkKey, kSdkKey);
    EXPECT_EQ(s.ads.rewardedIdIos, kUnit);
    // The file has no iOS banner id. The field stays empty and the ads are online all the same,
    // unlike a missing rewarded_id, which takes them offline.
    EXPECT_EQ(s.ads.bannerIdIos, "");
    EXPECT_DOUBLE_EQ(s.ads.local.fillRate, 0.25);
    // This and the two countdowns are absent from the file, so the numbers are the defaults. A
    // change of default has to be made here too.
    EXPECT_DOUBLE_EQ(s.ads.local.loadLatencySeconds, 0.5);
    EXPECT_DOUBLE_EQ(s.ads.local.interstitialCountdownSeconds, 5.0);
    EXPECT_DOUBLE_EQ(s.ads.local.rewardedCountdownSeconds, 15.0);
    EXPECT_EQ(s.ads.local.fail, LocalAdFailure::Display);
}

// One altered line of the valid file and the state expected of both services afterwards.
struct ValueCase {
    const char* key;
    std::string line;
    // Both flags are stated in every case, so a bad analytics value that also took the ads down,
    // or the reverse, would be caught.
    bool analyticsOnline;
    bool adsOnline;
};

TEST(AccountSettingsLoader, EachValueIsCheckedAndOnlyItsServiceGoesOffline) {
    const std::vector<ValueCase> cases = {
        {"api_key", "api_key = \"0123456789ABCDEF0123456789abcdef\"", false, true},  // uppercase
        {"api_key", "api_key = \"0123456789abcdef0123456789abcde\"", false, true},   // 31 characters
        {"api_key", "api_key = \"0123456789abcdef0123456789abcdeg\"", false, true},  // not hex
        {"api_key", "api_key = 12345", false, true},                                 // not a string
        {"api_key", "", false, true},                                                // missing
        {"endpoint", "endpoint = \"ftp://collect.example.com\"", false, true},
        {"endpoint", "endpoint = \"http://collect.example.com/batch\"", false, true},  // clear text off-host
        {"endpoint", "endpoint = \"http://127.0.0.1:8080/batch\"", true, true},
        {"endpoint", "endpoint = \"http://localhost:8080\"", true, true},
        {"endpoint", "endpoint = \"https://[2001:db8::1]:443/batch\"", true, true},
        {"endpoint", "endpoint = \"https://user:pw@collect.example.com\"", false, true},
        {"endpoint", "endpoint = \"https://collect.example.com:99999\"", false, true},
        {"endpoint", "endpoint = \"https:///batch\"", false, true},
        {"endpoint", "endpoint = \"https://collect example.com\"", false, true},
        {"sdk_key", "sdk_key = \"" + kSdkKey.substr(1) + "\"", true, false},   // 85 characters
        {"sdk_key", "sdk_key = \"" + kSdkKey.substr(1) + "_\"", true, false},  // underscore
        {"banner_id", "banner_id = \"0123456789abcde\"", true, false},
        {"rewarded_id", "rewarded_id = \"0123456789ABCDEF\"", true, false},
        {"rewarded_id", "", true, false},                               // missing
        {"rewarded_id_ios", "rewarded_id_ios = \"xyz\"", true, false},  // optional but bad
        {"rewarded_id_ios", "", true, true},                            // optional, absent
        // A bad tuning value of the local network keeps its default; the ads stay on.
        {"fill_rate", "fill_rate = 1.5", true, true},
        {"fill_rate", "fill_rate = -0.1", true, true},
        {"fill_rate", "fill_rate = nan", true, true},
        {"fill_rate", "fill_rate = 1", true, true},  // integer is a number
        {"fill_rate", "fill_rate = \"half\"", true, true},
        {"fail", "fail = \"sometimes\"", true, true},
        {"fail", "fail = \"load\"", true, true},
    };
    for (const ValueCase& c : cases) {
        // Many cases share a key, so the trace carries the full line to identify the one that
        // failed.
        SCOPED_TRACE(std::string(c.key) + ": " + c.line);
        FakeEnvironment env;
        AccountSettings s = AccountSettingsLoader::Parse(ValidToml(c.key, c.line), "test.toml", env.Lookup());
        EXPECT_EQ(s.analytics.online, c.analyticsOnline) << s.analytics.offlineReason;
        EXPECT_EQ(s.ads.online, c.adsOnline) << s.ads.offlineReason;
        // The reason is filled exactly when the service is offline. An online service with a
        // leftover reason fails here, as does an offline one that gives none.
        EXPECT_EQ(s.analytics.offlineReason.empty(), c.analyticsOnline);
        EXPECT_EQ(s.ads.offlineReason.empty(), c.adsOnline);
    }
}

// The key has the right length and only its uppercase tail is wrong, so it is refused for its
// content. The message must still lead a user to the file, section and key.
TEST(AccountSettingsLoader, BadValueLogNamesFileAndKeyButNeverTheSecret) {
    const std::string badKey = "0123456789abcdef0123456789ABCDEF";
    engine::LogCapture log;
    FakeEnvironment env;
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml("api_key", "api_key = \"" + badKey + "\""),
                                                     "conf/slowshot.toml", env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_EQ(s.analytics.apiKey, "") << "a refused key must not reach the client";
    EXPECT_TRUE(log.Contains("conf/slowshot.toml: [analytics] api_key")) << log.Text();
    EXPECT_FALSE(log.Contains(badKey)) << log.Text();
    // Looks for the offending tail by itself, since a message quoting just the bad characters
    // would pass the check for the whole key.
    EXPECT_FALSE(log.Contains("ABCDEF")) << log.Text();
    // The offline reason is a second way out for the text, separate from the log, so it is
    // searched as well.
    EXPECT_EQ(s.analytics.offlineReason.find(badKey), std::string::npos);
}

// 7 lies outside 0 to 1, so the rate returns to 1 instead of being clamped or switching the ads
// off. The capture must see exactly one mention of the key, which rules out a value being reported
// twice.
TEST(AccountSettingsLoader, ABadLocalValueIsRefusedInOneLineAndItsDefaultKept) {
    FakeEnvironment env;
    engine::LogCapture log;
    AccountSettings s =
        AccountSettingsLoader::Parse(ValidToml("fill_rate", "fill_rate = 7"), "test.toml", env.Lookup());
    EXPECT_DOUBLE_EQ(s.ads.local.fillRate, 1.0);
    EXPECT_TRUE(s.ads.online) << s.ads.offlineReason;
    EXPECT_EQ(log.Count("fill_rate"), 1) << log.Text();
    EXPECT_TRUE(
        log.Contains("test.toml: [ads.local] fill_rate must be a number from 0 to 1; the default 1 is used"))
        << log.Text();
}

// Every number of [ads.local] has a range: its ends are taken, anything past them is refused like
// any bad value (one line naming the place, never the value) and the default is kept, from the
// file and from the variable alike.
TEST(AccountSettingsLoader, EveryLocalNumberIsHeldToItsRange) {
    // The cases are derived from the loader's own table of numbers, so a number added there is
    // tested without a change here.
    for (const LocalAdNumber& number : kLocalAdNumbers) {
        // number.field is a pointer to a member, applied to a freshly built LocalAdSettings to
        // read the default. The same pointer later picks the field out of the parsed settings.
        const double fallback = LocalAdSettings{}.*number.field;
        // Scales the probes to each range. For 0 to 1 the span is 1, giving 0, 1 and 0.25 as
        // accepted values and 1.01 and -0.01 as the ones just outside.
        const double span = number.max - number.min;
        struct Case {
            std::string text;
            bool accepted;
            double value;
        };
        // The huge values have to lie beyond the range of every number in the table; a range
        // reaching 1e9 would turn that case into an accepted one.
        const std::vector<Case> cases = {
            {fmt::format("{}", number.min), true, number.min},
            {fmt::format("{}", number.max), true, number.max},
            {fmt::format("{}", number.min + span / 4), true, number.min + span / 4},
            {fmt::format("{}", number.max + span / 100), false, fallback},
            {fmt::format("{}", number.min - span / 100), false, fallback},
            {"1e9", false, fallback},
            {"1e308", false, fallback},
            {"-1e308", false, fallback},
        };
        for (const Case& c : cases) {
            // The same text takes two routes: unquoted in the file it is a typed TOML number,
            // while in a variable it is a string the loader must convert. Both have to give the
            // same verdict.
            for (bool fromFile : {true, false}) {
                SCOPED_TRACE(std::string(number.key) + " = " + c.text +
                             (fromFile ? " in the file" : " in a variable"));
                FakeEnvironment env;
                std::string file;
                if (fromFile)
                    file = "[ads.local]\n" + std::string(number.key) + " = " + c.text + "\n";
                else
                    env.values[SettingValue::VariableFor("ads.local", number.key)] = c.text;
                engine::LogCapture log;
                AccountSettings s = AccountSettingsLoader::Parse(file, "conf.toml", env.Lookup());
                EXPECT_DOUBLE_EQ(s.ads.local.*number.field, c.value);
                // Holds for refused values too. With no account value in the [ads] section, the
                // house ads serve and need nothing else.
                EXPECT_TRUE(s.ads.online);
                // The place as the log is expected to name it: file, section and key for the file,
                // the bare variable name for the environment.
                const std::string origin = fromFile ? "conf.toml: [ads.local] " + std::string(number.key)
                                                    : SettingValue::VariableFor("ads.local", number.key);
                // An accepted value is silent and a refused one is reported once, so both missing
                // and repeated messages fail.
                EXPECT_EQ(log.Count(origin), c.accepted ? 0 : 1) << log.Text();
                if (c.accepted) continue;
                EXPECT_TRUE(log.Contains(origin + " must be " + number.expected)) << log.Text();
                EXPECT_FALSE(log.Contains(c.text)) << log.Text();
            }
        }
    }
}

// Where the ads come from: the house ads unless an account is configured, nothing when turned
// off. `file` is the whole configuration ("" for no file at all).
TEST(AccountSettingsLoader, AdsComeFromTheHouseUnlessAnAccountIsConfiguredOrTheyAreOff) {
    // Ends inside the [ads] table with a newline, which lets a case append enabled = false and
    // have it land in that section. The iOS ids are left out, so this is also the smallest
    // complete account.
    const std::string account = "[ads]\nsdk_key = \"" + kSdkKey + "\"\nbanner_id = \"" + kUnit +
                                "\"\ninterstitial_id = \"" + kUnit + "\"\nrewarded_id = \"" + kUnit + "\"\n";
    // The same four values as the account text, to show that an account can be configured with no
    // file at all.
    const std::map<std::string, std::string> accountVariables = {{"SLOWSHOT_ADS_SDK_KEY", kSdkKey},
                                                                 {"SLOWSHOT_ADS_BANNER_ID", kUnit},
                                                                 {"SLOWSHOT_ADS_INTERSTITIAL_ID", kUnit},
                                                                 {"SLOWSHOT_ADS_REWARDED_ID", kUnit}};
    // One configuration, from file text, variables or both, with the expected source and state of
    // the ads.
    struct Case {
        const char* name;
        std::string file;
        std::map<std::string, std::string> variables;
        AdsSource source;
        bool online;
        const char* logged;  // a line that must be in the log ("" for none)
    };
    // A single account value is enough to leave the house ads, so a half-filled account goes
    // offline and says what is missing instead of quietly serving house ads. The same goes for ads
    // = 3, which isn't a table. In contrast, an invalid or misspelt enabled changes nothing and
    // only leaves a message.
    const std::vector<Case> cases = {
        {"no file", "", {}, AdsSource::House, true, "the local house ads are served"},
        {"analytics only", "[analytics]\napi_key = \"" + kApiKey + "\"\n", {}, AdsSource::House, true, ""},
        {"an empty [ads]", "[ads]\n", {}, AdsSource::House, true, ""},
        {"[ads.local] only tunes the house ads",
         "[ads.local]\nfill_rate = 0.5\n",
         {},
         AdsSource::House,
         true,
         ""},
        {"enabled = true alone", "[ads]\nenabled = true\n", {}, AdsSource::House, true, ""},
        {"an account in the file", account, {}, AdsSource::Account, true, ""},
        {"an account in the environment", "", accountVariables, AdsSource::Account, true, ""},
        {"one account value switches to the account",
         "[ads]\nbanner_id = \"" + kUnit + "\"\n",
         {},
         AdsSource::Account,
         false,
         "no SDK key configured"},
        {"only the SDK key variable",
         "",
         {{"SLOWSHOT_ADS_SDK_KEY", kSdkKey}},
         AdsSource::Account,
         false,
         "no banner unit id configured"},
        {"enabled = false",
         account + "enabled = false\n",
         {},
         AdsSource::Off,
         false,
         "ads are off (turned off by test.toml: [ads] enabled = false)"},
        {"SLOWSHOT_ADS_ENABLED=no",
         account,
         {{"SLOWSHOT_ADS_ENABLED", "no"}},
         AdsSource::Off,
         false,
         "ads are off (turned off by environment variable SLOWSHOT_ADS_ENABLED = false)"},
        {"the variable wins over the file",
         "[ads]\nenabled = false\n",
         {{"SLOWSHOT_ADS_ENABLED", "TRUE"}},
         AdsSource::House,
         true,
         ""},
        {"enabled as a string is refused",
         "[ads]\nenabled = \"no\"\n",
         {},
         AdsSource::House,
         true,
         "test.toml: [ads] enabled must be true or false; ads stay on"},
        {"a bad variable is refused",
         "",
         {{"SLOWSHOT_ADS_ENABLED", "maybe"}},
         AdsSource::House,
         true,
         "environment variable SLOWSHOT_ADS_ENABLED must be true or false; ads stay on"},
        {"a misspelt key is named and ignored",
         "[ads]\nenable = false\n",
         {},
         AdsSource::House,
         true,
         "test.toml: [ads] unknown key 'enable' is ignored"},
        {"[ads] that is no table",
         "ads = 3\n",
         {},
         AdsSource::Account,
         false,
         "test.toml: [ads] must be a table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        env.values = c.variables;
        engine::LogCapture log;
        // Empty text stands for no file and goes through FromEnvironment, not through Parse with
        // an empty string.
        AccountSettings s = c.file.empty() ? AccountSettingsLoader::FromEnvironment(env.Lookup())
                                           : AccountSettingsLoader::Parse(c.file, "test.toml", env.Lookup());
        const AdsSettings& a = s.ads;
        EXPECT_EQ(a.source, c.source) << AdsSourceName(a.source);
        EXPECT_EQ(a.online, c.online) << a.offlineReason;
        EXPECT_EQ(a.offlineReason.empty(), c.online) << a.offlineReason;
        // Tests the first character: "" starts with the terminator, so the case has no required
        // message.
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        // Branches on the expected source, so the fields are checked against what the case demands
        // even if the loader chose another.
        switch (c.source) {
            case AdsSource::House:
                EXPECT_EQ(a.sdkKey, "") << "house ads need no key";
                EXPECT_EQ(a.bannerId, HouseAdUnits::kBanner);
                EXPECT_EQ(a.interstitialId, HouseAdUnits::kInterstitial);
                EXPECT_EQ(a.rewardedId, HouseAdUnits::kRewarded);
                break;
            case AdsSource::Off:
                // The joined string is empty only if all four parts are. In the cases that switch
                // a full account off, this shows that its values are dropped and not merely marked
                // as unused.
                EXPECT_EQ(a.bannerId + a.interstitialId + a.rewardedId + a.sdkKey, "");
                break;
            case AdsSource::Account:
                // Offline accounts are left out because their cases differ in which values they
                // supply; the reason and the log cover them.
                if (c.online) {
                    EXPECT_EQ(a.sdkKey, kSdkKey);
                }
                break;
        }
        // Applies to every case, the successful ones included: the key stays out of the log even
        // when nothing is wrong with it.
        EXPECT_FALSE(log.Contains(kSdkKey)) << log.Text();
    }
}

// Every setting has its SLOWSHOT_<SECTION>_<KEY> variable, and the variable wins over the file.
TEST(AccountSettingsLoader, EverySettingHasAVariableThatWinsOverTheFile) {
    // Differs from the unit id in the file, so an id taken from the file can't pass for one taken
    // from a variable.
    const std::string other = "fedcba9876543210";
    FakeEnvironment env;
    // Wherever the valid file has a value of its own, the variable holds a different one, for
    // example 0.75 against 0.25 and load against display. The iOS banner id, the latency and the
    // countdowns are among those the file lacks, which shows that a variable also works without a
    // file entry.
    env.values = {{"SLOWSHOT_ANALYTICS_API_KEY", std::string(32, 'e')},
                  {"SLOWSHOT_ANALYTICS_ENDPOINT", "https://env.example.com/"},
                  {"SLOWSHOT_ADS_SDK_KEY", std::string(86, 'k')},
                  {"SLOWSHOT_ADS_BANNER_ID", other},
                  {"SLOWSHOT_ADS_INTERSTITIAL_ID", other},
                  {"SLOWSHOT_ADS_REWARDED_ID", other},
                  {"SLOWSHOT_ADS_BANNER_ID_IOS", other},
                  {"SLOWSHOT_ADS_INTERSTITIAL_ID_IOS", other},
                  {"SLOWSHOT_ADS_REWARDED_ID_IOS", other},
                  {"SLOWSHOT_ADS_LOCAL_FILL_RATE", "0.75"},
                  {"SLOWSHOT_ADS_LOCAL_LOAD_LATENCY_S", "2"},
                  {"SLOWSHOT_ADS_LOCAL_INTERSTITIAL_COUNTDOWN_S", "1.5"},
                  {"SLOWSHOT_ADS_LOCAL_REWARDED_COUNTDOWN_S", "0"},
                  {"SLOWSHOT_ADS_LOCAL_FAIL", "load"},
                  {"SLOWSHOT_ADS_ENABLED", "true"}};
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_TRUE(s.analytics.online && s.ads.online) << s.analytics.offlineReason << s.ads.offlineReason;
    EXPECT_EQ(s.analytics.apiKey, std::string(32, 'e'));
    EXPECT_EQ(s.analytics.endpoint, "https://env.example.com/");
    EXPECT_EQ(s.ads.sdkKey, std::string(86, 'k'));
    for (const std::string* id : {&s.ads.bannerId, &s.ads.interstitialId, &s.ads.rewardedId,
                                  &s.ads.bannerIdIos, &s.ads.interstitialIdIos, &s.ads.rewardedIdIos})
        EXPECT_EQ(*id, other);
    EXPECT_DOUBLE_EQ(s.ads.local.fillRate, 0.75);
    EXPECT_DOUBLE_EQ(s.ads.local.loadLatencySeconds, 2.0);
    EXPECT_DOUBLE_EQ(s.ads.local.interstitialCountdownSeconds, 1.5);
    EXPECT_DOUBLE_EQ(s.ads.local.rewardedCountdownSeconds, 0.0);
    EXPECT_EQ(s.ads.local.fail, LocalAdFailure::Load);
    // Spells out the naming rule: the dot in ads.local becomes an underscore, the parts are joined
    // by underscores, the whole is uppercased and SLOWSHOT_ goes in front.
    EXPECT_EQ(SettingValue::VariableFor("ads.local", "rewarded_countdown_s"),
              "SLOWSHOT_ADS_LOCAL_REWARDED_COUNTDOWN_S");

    // Bad variables: each refused in one line that names it, and its default is kept.
    for (const auto& [variable, value] : std::vector<std::pair<std::string, std::string>>{
             {"SLOWSHOT_ADS_LOCAL_FILL_RATE", "most"},
             {"SLOWSHOT_ADS_LOCAL_LOAD_LATENCY_S", "-1"},
             {"SLOWSHOT_ADS_LOCAL_INTERSTITIAL_COUNTDOWN_S", "5s"},
             {"SLOWSHOT_ADS_LOCAL_REWARDED_COUNTDOWN_S", "inf"},
             {"SLOWSHOT_ADS_LOCAL_FAIL", "always"}}) {
        SCOPED_TRACE(variable + "=" + value);
        FakeEnvironment bad;
        // One bad variable at a time. 5s starts with a number but is refused as a whole, and inf
        // is refused although it can be read as a floating-point value.
        bad.values = {{variable, value}};
        engine::LogCapture log;
        AccountSettings b = AccountSettingsLoader::FromEnvironment(bad.Lookup());
        EXPECT_EQ(log.Count("environment variable " + variable), 1) << log.Text();
        EXPECT_TRUE(b.ads.online);
        EXPECT_EQ(b.ads.source, AdsSource::House);
        // Compares all five fields with a default-built object, so a bad value that disturbed a
        // neighbouring setting would show.
        const LocalAdSettings defaults;
        EXPECT_DOUBLE_EQ(b.ads.local.fillRate, defaults.fillRate);
        EXPECT_DOUBLE_EQ(b.ads.local.loadLatencySeconds, defaults.loadLatencySeconds);
        EXPECT_DOUBLE_EQ(b.ads.local.interstitialCountdownSeconds, defaults.interstitialCountdownSeconds);
        EXPECT_DOUBLE_EQ(b.ads.local.rewardedCountdownSeconds, defaults.rewardedCountdownSeconds);
        EXPECT_EQ(b.ads.local.fail, defaults.fail);
    }
}

// Covers precedence when the file itself is faulty, then a faulty variable, then an empty one,
// reusing a single environment between the steps.
TEST(AccountSettingsLoader, EnvironmentOverridesTheFile) {
    const std::string envKey = "ffffffffffffffffffffffffffffffff";
    const std::string envSdk = std::string(86, 'k');
    FakeEnvironment env;
    // Uses the loader's public name constants as keys, whereas the log check further down spells
    // the API key variable out, tying the constant to its literal name.
    env.values = {{AccountSettingsLoader::kApiKeyVariable, envKey},
                  {AccountSettingsLoader::kEndpointVariable, "https://env.example.com/"},
                  {AccountSettingsLoader::kSdkKeyVariable, envSdk}};
    // The file's key is badly typed, but the environment replaces it, so analytics stays online.
    AccountSettings s =
        AccountSettingsLoader::Parse(ValidToml("api_key", "api_key = 5"), "test.toml", env.Lookup());
    EXPECT_TRUE(s.analytics.online) << s.analytics.offlineReason;
    EXPECT_EQ(s.analytics.apiKey, envKey);
    EXPECT_EQ(s.analytics.endpoint, "https://env.example.com/");
    EXPECT_EQ(s.ads.sdkKey, envSdk);

    // A bad value from the environment is named by its variable.
    engine::LogCapture log;
    // The file still holds a valid key here, yet analytics must go offline: a bad variable is not
    // skipped in favour of the file.
    env.values[AccountSettingsLoader::kApiKeyVariable] = "short";
    s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_TRUE(log.Contains("environment variable SLOWSHOT_ANALYTICS_API_KEY")) << log.Text();
    EXPECT_FALSE(log.Contains("short")) << log.Text();

    // An empty variable counts as unset.
    env.values[AccountSettingsLoader::kApiKeyVariable] = "";
    // With the variable empty, the key from the file comes back into use, unlike the step before.
    s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_EQ(s.analytics.apiKey, kApiKey);
}

// The lookup argument is omitted, so the loader has to read the real process environment. The
// variable is taken away again before the check, because it would otherwise remain visible to
// later code in this process.
TEST(AccountSettingsLoader, ProcessEnvironmentIsTheDefaultLookup) {
    ::setenv("SLOWSHOT_ADS_SDK_KEY", std::string(86, 'q').c_str(), 1);
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml(), "test.toml");
    ::unsetenv("SLOWSHOT_ADS_SDK_KEY");
    EXPECT_EQ(s.ads.sdkKey, std::string(86, 'q'));
}

// Gives each test its own directory on disk for the cases that go through Load, and removes it
// afterwards.
class AccountSettingsFileTest : public ::testing::Test {
protected:
    // The process id and the test name keep parallel runs apart. Removing the directory first
    // clears what an interrupted run may have left under the same name, so no old slowshot.toml
    // can be picked up as the default file.
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("slowshot-config-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The stream is a temporary that is destroyed at the end of its statement, which flushes and
    // closes the file before the path is returned and a test loads it.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = m_dir / name;
        std::ofstream(p) << text;
        return p;
    }
    std::filesystem::path m_dir;
    FakeEnvironment m_env;
};

// The error sits on the third line, after a complete and valid api_key. Nothing from the readable
// part may be used, and the ads go offline too instead of turning to the house ads as they do with
// no file.
TEST_F(AccountSettingsFileTest, MalformedFileLogsLineAndTakesEveryServiceOffline) {
    std::filesystem::path p =
        Write("broken.toml", "[analytics]\napi_key = \"" + kApiKey + "\"\nendpoint = = 3\n");
    engine::LogCapture log;
    AccountSettings s = AccountSettingsLoader::Load(p, m_dir, m_env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_FALSE(s.ads.online);
    EXPECT_EQ(s.analytics.apiKey, "");
    EXPECT_DOUBLE_EQ(s.ads.local.rewardedCountdownSeconds, 15.0);
    EXPECT_TRUE(log.Contains(p.string() + ":3:")) << log.Text();
    EXPECT_FALSE(log.Contains(kApiKey));
}

// Makes the same call twice with no path given, first on an empty directory and then with
// slowshot.toml in it, so the file is the only thing that can explain the change.
TEST_F(AccountSettingsFileTest, DefaultFileInDataDirIsUsedWhenNoneIsGiven) {
    AccountSettings none = AccountSettingsLoader::Load(std::nullopt, m_dir, m_env.Lookup());
    EXPECT_FALSE(none.analytics.online);
    EXPECT_NE(none.analytics.offlineReason.find("no API key"), std::string::npos)
        << none.analytics.offlineReason;

    Write("slowshot.toml", ValidToml());
    AccountSettings s = AccountSettingsLoader::Load(std::nullopt, m_dir, m_env.Lookup());
    EXPECT_TRUE(s.analytics.online) << s.analytics.offlineReason;
    EXPECT_TRUE(s.ads.online) << s.ads.offlineReason;
}

// The variables alone would be enough for analytics, but a path that was asked for and isn't there
// still takes both services offline. Continuing on the environment would hide a mistyped path.
TEST_F(AccountSettingsFileTest, MissingGivenFileTakesEveryServiceOffline) {
    engine::LogCapture log;
    m_env.values = {{AccountSettingsLoader::kApiKeyVariable, kApiKey},
                    {AccountSettingsLoader::kEndpointVariable, "https://env.example.com/"}};
    AccountSettings s = AccountSettingsLoader::Load(m_dir / "nope.toml", m_dir, m_env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_FALSE(s.ads.online);
    EXPECT_TRUE(log.Contains("nope.toml")) << log.Text();
}

// The shipped example: as it stands (all commented) it means the defaults; with every setting
// uncommented it names each setting the loader knows and nothing else.
TEST(AccountSettingsLoader, TheExampleFileListsEverySettingAndChangesNothingAsShipped) {
    std::ifstream in(SLOWSHOT_EXAMPLE_CONFIG);
    // Stops the test at once, since an unopened file would leave both texts empty and make the
    // later failures misleading.
    ASSERT_TRUE(in) << SLOWSHOT_EXAMPLE_CONFIG;
    // The first text keeps the file as it is; the second collects only section headers and
    // settings with their leading "# " removed.
    std::string shipped, uncommented;
    for (std::string line; std::getline(in, line);) {
        shipped += line + "\n";
        // "# key = value" is a setting; prose comments have no " = ".
        if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos &&
            line.find("->") == std::string::npos)
            uncommented += line.substr(2) + "\n";
        else if (line.rfind("[", 0) == 0)
            uncommented += line + "\n";
    }
    FakeEnvironment env;
    engine::LogCapture log;
    AccountSettings s = AccountSettingsLoader::Parse(shipped, "example.toml", env.Lookup());
    EXPECT_EQ(s.ads.source, AdsSource::House);
    EXPECT_TRUE(s.ads.online);
    EXPECT_FALSE(s.analytics.online);
    // Relies on the log levels being ordered by severity: information is allowed for the shipped
    // file, a warning or anything above it is not.
    for (const auto& line : log.Lines())
        EXPECT_LT(int(line.level), int(engine::Log::Level::Warning)) << line.text;

    // A separate capture, so the search for unknown keys covers the parse of the uncommented text.
    // The returned settings are ignored because the example values need not be valid, only their
    // keys known.
    engine::LogCapture all;
    AccountSettingsLoader::Parse(uncommented, "example.toml", env.Lookup());
    EXPECT_FALSE(all.Contains("unknown")) << all.Text();
    // The newline in front and the " = " behind match the whole key, so banner_id isn't satisfied
    // by the banner_id_ios line. A setting added to the loader has to be added to this list by
    // hand.
    for (const char* key :
         {"api_key", "endpoint", "enabled", "sdk_key", "banner_id", "interstitial_id", "rewarded_id",
          "banner_id_ios", "interstitial_id_ios", "rewarded_id_ios", "fill_rate", "load_latency_s",
          "interstitial_countdown_s", "rewarded_countdown_s", "fail"})
        EXPECT_NE(uncommented.find(std::string("\n") + key + " = "), std::string::npos) << key;

    // Each number's comment, just above its line, states the range the loader holds it to.
    for (const LocalAdNumber& number : kLocalAdNumbers) {
        // Searches the shipped text, because the explanatory comments were dropped from the
        // uncommented one. The position found is the newline before the setting's line.
        const std::size_t setting = shipped.find("\n# " + std::string(number.key) + " = ");
        ASSERT_NE(setting, std::string::npos) << number.key;
        // Searches backwards for the nearest blank line, so the slice is the block of comments
        // directly above the setting. The example file must keep a blank line before each such
        // block, and the range must stand in the same block as its setting.
        const std::size_t comment = shipped.rfind("\n\n", setting);
        const std::string above = shipped.substr(comment, setting - comment);
        // Formats the bounds straight from the table, so 0 and 1 require the words "Range 0 to 1."
        // and a changed limit fails until the example is updated.
        EXPECT_NE(above.find(fmt::format("Range {} to {}.", number.min, number.max)), std::string::npos)
            << number.key << ":" << above;
    }
}

}  // namespace
}  // namespace services::config
