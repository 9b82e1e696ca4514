#include "services/config/AccountSettingsLoader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/config/MaskSecret.h"

namespace services::config {
namespace {

const std::string kApiKey = "0123456789abcdef0123456789abcdef";
const std::string kSdkKey = std::string(40, 'A') + "-" + std::string(44, 'z') + "9";  // 86 characters
const std::string kUnit = "0123456789abcdef";

struct FakeEnvironment {
    std::map<std::string, std::string> values;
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
    if (!key.empty()) lines[key] = line;
    return "[analytics]\n" + lines["api_key"] + "\n" + lines["endpoint"] + "\n" + "[ads]\n" +
           lines["sdk_key"] + "\n" + lines["banner_id"] + "\n" + lines["interstitial_id"] + "\n" +
           lines["rewarded_id"] + "\n" + lines["rewarded_id_ios"] + "\n" + "[ads.local]\n" +
           lines["fill_rate"] + "\n" + lines["fail"] + "\n";
}

TEST(AccountSettingsLoader, ValidFileBringsBothServicesOnline) {
    FakeEnvironment env;
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_TRUE(s.analytics.online) << s.analytics.offlineReason;
    EXPECT_TRUE(s.ads.online) << s.ads.offlineReason;
    EXPECT_EQ(s.analytics.apiKey, kApiKey);
    EXPECT_EQ(s.analytics.endpoint, "https://collect.example.com/batch");
    EXPECT_EQ(s.ads.sdkKey, kSdkKey);
    EXPECT_EQ(s.ads.rewardedIdIos, kUnit);
    EXPECT_EQ(s.ads.bannerIdIos, "");
    EXPECT_DOUBLE_EQ(s.ads.local.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(s.ads.local.loadLatencySeconds, 0.5);
    EXPECT_DOUBLE_EQ(s.ads.local.interstitialCountdownSeconds, 5.0);
    EXPECT_DOUBLE_EQ(s.ads.local.rewardedCountdownSeconds, 15.0);
    EXPECT_EQ(s.ads.local.fail, LocalAdFailure::Display);
}

struct ValueCase {
    const char* key;
    std::string line;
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
        {"fill_rate", "fill_rate = 1.5", true, false},
        {"fill_rate", "fill_rate = -0.1", true, false},
        {"fill_rate", "fill_rate = nan", true, false},
        {"fill_rate", "fill_rate = 1", true, true},  // integer is a number
        {"fill_rate", "fill_rate = \"half\"", true, false},
        {"fail", "fail = \"sometimes\"", true, false},
        {"fail", "fail = \"load\"", true, true},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.line);
        FakeEnvironment env;
        AccountSettings s = AccountSettingsLoader::Parse(ValidToml(c.key, c.line), "test.toml", env.Lookup());
        EXPECT_EQ(s.analytics.online, c.analyticsOnline) << s.analytics.offlineReason;
        EXPECT_EQ(s.ads.online, c.adsOnline) << s.ads.offlineReason;
        EXPECT_EQ(s.analytics.offlineReason.empty(), c.analyticsOnline);
        EXPECT_EQ(s.ads.offlineReason.empty(), c.adsOnline);
    }
}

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
    EXPECT_FALSE(log.Contains("ABCDEF")) << log.Text();
    EXPECT_EQ(s.analytics.offlineReason.find(badKey), std::string::npos);
}

TEST(AccountSettingsLoader, LocalAdDefaultSurvivesABadValue) {
    FakeEnvironment env;
    AccountSettings s =
        AccountSettingsLoader::Parse(ValidToml("fill_rate", "fill_rate = 7"), "test.toml", env.Lookup());
    EXPECT_DOUBLE_EQ(s.ads.local.fillRate, 1.0);
    EXPECT_FALSE(s.ads.online);
}

TEST(AccountSettingsLoader, EnvironmentOverridesTheFile) {
    const std::string envKey = "ffffffffffffffffffffffffffffffff";
    const std::string envSdk = std::string(86, 'k');
    FakeEnvironment env;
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
    env.values[AccountSettingsLoader::kApiKeyVariable] = "short";
    s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_TRUE(log.Contains("environment variable SLOWSHOT_ANALYTICS_API_KEY")) << log.Text();
    EXPECT_FALSE(log.Contains("short")) << log.Text();

    // An empty variable counts as unset.
    env.values[AccountSettingsLoader::kApiKeyVariable] = "";
    s = AccountSettingsLoader::Parse(ValidToml(), "test.toml", env.Lookup());
    EXPECT_EQ(s.analytics.apiKey, kApiKey);
}

TEST(AccountSettingsLoader, ProcessEnvironmentIsTheDefaultLookup) {
    ::setenv("SLOWSHOT_ADS_SDK_KEY", std::string(86, 'q').c_str(), 1);
    AccountSettings s = AccountSettingsLoader::Parse(ValidToml(), "test.toml");
    ::unsetenv("SLOWSHOT_ADS_SDK_KEY");
    EXPECT_EQ(s.ads.sdkKey, std::string(86, 'q'));
}

class AccountSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("slowshot-config-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = m_dir / name;
        std::ofstream(p) << text;
        return p;
    }
    std::filesystem::path m_dir;
    FakeEnvironment m_env;
};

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

TEST_F(AccountSettingsFileTest, MissingGivenFileTakesEveryServiceOffline) {
    engine::LogCapture log;
    m_env.values = {{AccountSettingsLoader::kApiKeyVariable, kApiKey},
                    {AccountSettingsLoader::kEndpointVariable, "https://env.example.com/"}};
    AccountSettings s = AccountSettingsLoader::Load(m_dir / "nope.toml", m_dir, m_env.Lookup());
    EXPECT_FALSE(s.analytics.online);
    EXPECT_FALSE(s.ads.online);
    EXPECT_TRUE(log.Contains("nope.toml")) << log.Text();
}

TEST(MaskSecret, KeepsOnlyTheLastFourOfALongSecret) {
    EXPECT_EQ(MaskSecret("0123456789abcdef0123456789abcdef"), std::string(28, '*') + "cdef");
    EXPECT_EQ(MaskSecret("12345678"), "****5678");
    EXPECT_EQ(MaskSecret("1234567"), "*******");
    EXPECT_EQ(MaskSecret(""), "");
}

}  // namespace
}  // namespace services::config
