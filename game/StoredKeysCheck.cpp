#include "game/StoredKeysCheck.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrintableText.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBatch.h"
#include "game/Constants.h"

namespace {

using Kind = engine::PrefsStore::Kind;
using Prefs = Constants::Prefs;

constexpr std::size_t kStrangersShown = 10;

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Int:
            return "a whole number";
        case Kind::Float:
            return "a decimal number";
        case Kind::String:
            return "text";
    }
    return "?";
}

/// The stored value as the log shows it, short.
std::string Shown(engine::PrefsStore& store, const char* key) {
    switch (store.KindOf(key).value_or(Kind::Int)) {
        case Kind::Int:
            return std::to_string(store.GetInt(key));
        case Kind::Float:
            return std::to_string(store.GetFloat(key));
        case Kind::String:
            // Anything may have been written into the file: one short, printable line always.
            return "\"" + engine::PrintableText(store.GetString(key), engine::kQuotedValueMaxBytes) + "\"";
    }
    return {};
}

class Checker {
public:
    explicit Checker(engine::PrefsStore& store) : m_store(store) {}
    int problems = 0;

    /// True when `key` is present and of `kind`; a present key of another kind is reported and
    /// gets `fallback` (written by `repair`), described as `meaning`.
    template <typename Repair>
    bool KindIs(const char* key, Kind kind, const std::string& meaning, Repair&& repair) {
        const auto stored = m_store.KindOf(key);
        // An absent key returns false without a report or a repair, and a key of the right kind
        // returns true. Callers can therefore stop on false in both remaining cases: there is
        // nothing to read, or the repair has already put in a sane value.
        if (!stored || *stored == kind) return stored.has_value();
        // The log line comes before the repair because Shown reads the store again; after the
        // repair it would show the replacement instead of the bad value.
        engine::Log::Warning("prefs: \"{}\" holds {} ({}), not {}; {}", key, KindName(*stored),
                             Shown(m_store, key), KindName(kind), meaning);
        ++problems;
        repair();
        return false;
    }

    /// An int key whose value must lie in [lo, hi]; outside, it is clamped (reported).
    void IntInRange(const char* key, std::int32_t lo, std::int32_t hi, std::int32_t ifWrongKind,
                    const char* reads) {
        if (!KindIs(key, Kind::Int, std::string(reads) + " " + std::to_string(ifWrongKind),
                    [&] { m_store.SetInt(key, ifWrongKind); }))
            return;
        const std::int32_t v = m_store.GetInt(key);
        if (v >= lo && v <= hi) return;
        // With the level range 1 to 1,000,000, a stored 0 becomes 1 and a stored 5,000,000 becomes
        // 1,000,000. This keeps the nearest bound, whereas a value of the wrong kind gets
        // ifWrongKind.
        const std::int32_t sane = std::clamp(v, lo, hi);
        engine::Log::Warning("prefs: \"{}\" holds {}, outside what the game reaches ({} to {}); {} {}", key,
                             v, lo, hi, reads, sane);
        ++problems;
        m_store.SetInt(key, sane);
    }

    /// An int flag: 0 or 1. Its readers ask only whether it is 1, so anything else (another
    /// number, another kind) already reads as 0: it becomes 0 (reported), which keeps what the
    /// game would have done with it.
    void Flag(const char* key, const char* meaning) {
        constexpr std::int32_t sane = Constants::Number::FALSE;
        const std::string because = std::string("it reads as ") + std::to_string(sane) + " (" + meaning + ")";
        if (!KindIs(key, Kind::Int, because, [&] { m_store.SetInt(key, sane); })) return;
        const std::int32_t v = m_store.GetInt(key);
        if (v == Constants::Number::TRUE || v == Constants::Number::FALSE) return;
        engine::Log::Warning("prefs: \"{}\" holds {}, not 0 or 1; {}", key, v, because);
        ++problems;
        m_store.SetInt(key, sane);
    }

    void Volume() {
        const char* key = Prefs::AUDIO_VOLUME;
        if (!KindIs(key, Kind::Float, "it reads as 1.0 (sound on)",
                    [&] { m_store.SetFloat(key, Constants::Number::AUDIO_ON); }))
            return;
        const float v = m_store.GetFloat(key);
        if (v >= Constants::Number::AUDIO_OFF && v <= Constants::Number::AUDIO_ON) return;
        // A value below the range becomes AUDIO_OFF, and everything else that failed the test
        // above becomes AUDIO_ON. That includes NaN: it fails both range comparisons and also this
        // one, so the sound ends up on.
        const float sane =
            v < Constants::Number::AUDIO_OFF ? Constants::Number::AUDIO_OFF : Constants::Number::AUDIO_ON;
        engine::Log::Warning("prefs: \"{}\" holds {}, outside 0 to 1; it reads as {:.1f}", key, v, sane);
        ++problems;
        m_store.SetFloat(key, sane);
    }

    /// Keys every launch writes: once the store holds one of them, a missing other is damage.
    void NoneMissing() {
        // COINS and IDS are left out of this list, so their absence is not reported here.
        static constexpr const char* kEveryLaunch[] = {Prefs::LEVEL,        Prefs::LEVEL_IS_END,
                                                       Prefs::IS_CONTINUE,  Prefs::AUDIO_VOLUME,
                                                       Prefs::VIBRATION_IS, Prefs::FIRST_SESSION};
        const bool written = std::any_of(std::begin(kEveryLaunch), std::end(kEveryLaunch),
                                         [&](const char* key) { return m_store.HasKey(key); });
        if (!written) return;  // a first launch
        // Reports and counts each absent key but writes nothing, so a problem count above zero
        // does not mean that the store was changed.
        for (const char* key : kEveryLaunch) {
            if (m_store.HasKey(key)) continue;
            engine::Log::Warning(
                "prefs: \"{}\" is missing from a store the game has written before; it starts "
                "again from its first-launch value",
                key);
            ++problems;
        }
    }

    void NoStrangers() {
        static constexpr const char* kKnown[] = {
            Prefs::FIRST_SESSION, Prefs::LEVEL_IS_END, Prefs::LEVEL, Prefs::COINS,
            Prefs::AUDIO_VOLUME,  Prefs::VIBRATION_IS, Prefs::IDS,   Prefs::IS_CONTINUE};
        std::vector<std::string> strangers;
        for (const std::string& key : m_store.Keys()) {
            if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return key == k; }))
                strangers.push_back(key);
        }
        if (strangers.empty()) return;
        std::sort(strangers.begin(), strangers.end());
        // The keys are outside text too: each shown short and printable, and only the first few.
        std::string list;
        for (std::size_t i = 0; i < strangers.size() && i < kStrangersShown; ++i)
            list += (list.empty() ? "\"" : ", \"") +
                    engine::PrintableText(strangers[i], engine::kQuotedValueMaxBytes) + "\"";
        if (strangers.size() > kStrangersShown)
            list += " and " + std::to_string(strangers.size() - kStrangersShown) + " more";
        engine::Log::Warning(
            "prefs: the store holds key(s) the game does not keep ({}); they are left as they are", list);
        ++problems;
    }

private:
    engine::PrefsStore& m_store;
};

}  // namespace

int StoredKeysCheck::Run() {
    engine::PrefsStore& store = engine::PlayerPrefs::Store();
    engine::PrefsBatch repairs(store);
    Checker check(store);
    check.NoneMissing();
    check.IntInRange(Prefs::LEVEL, 1, kHighestLevel, 1, "it reads as level");
    check.IntInRange(Prefs::COINS, 0, INT32_MAX, 0, "it reads as");
    check.Flag(Prefs::LEVEL_IS_END, "the saved layout is played");
    check.Flag(Prefs::IS_CONTINUE, "the level waits on the start screen");
    check.Flag(Prefs::VIBRATION_IS, "vibration off");
    check.Volume();
    // Only its presence matters; another kind still says "not the first session".
    check.KindIs(Prefs::FIRST_SESSION, Kind::Int, "it still counts as present", [] {});
    // The layout's content is checked where it is built (LevelGenerator), which makes a new one
    // when it cannot be used.
    check.KindIs(Prefs::IDS, Kind::String, "a new layout is made when the level needs one", [] {});
    check.NoStrangers();
    return check.problems;
}
