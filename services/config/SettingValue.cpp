/*
 * Settles once, in Find, where a setting comes from, and converts it later on request. Find leaves
 * either the variable's text or a pointer to the TOML node, and Text, Number and Flag work from
 * whichever is set, asking for the text first. An empty Reading means neither is set; a Reading
 * with a problem means a value was there but has the wrong type.
 */
#include "services/config/SettingValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/CharConv.h"

namespace services::config {

std::string SettingValue::VariableFor(std::string_view section, std::string_view key) {
    std::string name = "SLOWSHOT_";
    for (std::string_view part : {section, std::string_view("_"), key})
        for (char c : part) name += c == '.' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

SettingValue SettingValue::Find(const toml::table* table, const std::string& source,
                                const std::string& section, const std::string& key,
                                const Environment& environment) {
    SettingValue out;
    out.m_variable = VariableFor(section, key);
    if (environment) out.m_environmentText = environment(out.m_variable);
    // Returning here leaves m_node null, so a variable with a malformed value is reported as a
    // problem and does not fall back to the file.
    if (out.m_environmentText) {
        out.m_origin = "environment variable " + out.m_variable;
        return out;
    }
    std::string place = "[" + section + "] " + key;
    out.m_origin = source.empty() ? place : source + ": " + place;
    // The node stays owned by the table, so the table must outlive this object. A missing key
    // gives null, which reads as absent.
    if (table) out.m_node = table->get(key);
    return out;
}

SettingValue::Reading<std::string> SettingValue::Text() const {
    if (m_environmentText) return {*m_environmentText, std::nullopt};
    if (!m_node) return {};
    if (const auto* text = m_node->as_string()) return {text->get(), std::nullopt};
    return {std::nullopt, "must be a string"};
}

SettingValue::Reading<double> SettingValue::Number() const {
    std::optional<double> value;
    if (m_environmentText) {
        const std::string& text = *m_environmentText;
        double parsed = 0;
        auto [end, ec] = engine::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text must be consumed: "0.5s" parses as 0.5 but stops at the "s", so it is
        // refused.
        if (ec == std::errc() && end == text.data() + text.size()) value = parsed;
    } else if (!m_node) {
        return {};
    } else if (const auto* f = m_node->as_floating_point()) {
        value = f->get();
    } else if (const auto* i = m_node->as_integer()) {
        value = double(i->get());
    }
    if (!value || !std::isfinite(*value)) return {std::nullopt, "must be a number"};
    return {value, std::nullopt};
}

SettingValue::Reading<bool> SettingValue::Flag() const {
    if (m_environmentText) {
        std::string word = *m_environmentText;
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (word == "true" || word == "1" || word == "yes" || word == "on") return {true, std::nullopt};
        if (word == "false" || word == "0" || word == "no" || word == "off") return {false, std::nullopt};
        return {std::nullopt, "must be true or false"};
    }
    if (!m_node) return {};
    // Only a real TOML boolean passes: the integer 1 is refused here, although a variable holding
    // "1" is accepted above.
    if (const auto* flag = m_node->as_boolean()) return {flag->get(), std::nullopt};
    return {std::nullopt, "must be true or false"};
}

}  // namespace services::config
