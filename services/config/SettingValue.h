#pragma once
// One setting on its way from the configuration file or the environment to the settings. Every
// setting `key` of section `section` has a variable, SLOWSHOT_<SECTION>_<KEY> (upper case, dots
// as underscores: [ads.local] fill_rate is SLOWSHOT_ADS_LOCAL_FILL_RATE), and the variable wins
// over the file. Where the value came from is kept, so a complaint names the file and the key, or
// the variable; the value itself is never put in a message.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace services::config {

class SettingValue {
public:
    /// Looks up one environment variable; an unset or empty variable reads as nothing.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    /// A typed reading: a value, nothing (the setting is absent), or a problem in safe words.
    template <typename T>
    struct Reading {
        std::optional<T> value;
        std::optional<std::string> problem;
    };

    /// The variable of a setting: VariableFor("ads.local", "fill_rate") is
    /// "SLOWSHOT_ADS_LOCAL_FILL_RATE".
    static std::string VariableFor(std::string_view section, std::string_view key);

    /// The setting `key` of `section` (`table` may be null: no such section in the file, or no
    /// file). `source` names the file in messages (empty when there is none).
    static SettingValue Find(const toml::table* table, const std::string& source, const std::string& section,
                             const std::string& key, const Environment& environment);

    /// True when the file or the environment gives the setting.
    bool Present() const { return m_node || m_environmentText; }
    /// "<file>: [section] key" or "environment variable SLOWSHOT_...".
    const std::string& Origin() const { return m_origin; }
    /// The variable that would override the file.
    const std::string& Variable() const { return m_variable; }

    /// A string (any variable's text is a string).
    Reading<std::string> Text() const;
    /// A TOML float or integer, or a variable holding a decimal number; NaN and infinities are
    /// refused.
    Reading<double> Number() const;
    /// A TOML boolean, or a variable holding true/false, 1/0, yes/no or on/off.
    Reading<bool> Flag() const;

private:
    const toml::node* m_node = nullptr;
    std::optional<std::string> m_environmentText;
    std::string m_origin;
    std::string m_variable;
};

}  // namespace services::config
