/*
 * Converts a recorded level run to JSON text and back, checking what it reads against fixed
 * limits. ToText writes a LevelReplay section by section; FromText parses the text, then passes
 * each section to a helper that copies checked values into one LevelReplay. The helpers share a
 * Reader, which writes the reason for a failure into the caller's problem string. Order matters in
 * one place: frames are read before events, because an event's frame number is checked against the
 * frame count. One table of key rules serves loading, LevelReplayKeyAccepts and
 * LevelReplayKeyNames, so the three agree on the names.
 */
#include "app/LevelReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/PrintableText.h"
#include "engine/input/ScriptedInput.h"

namespace app {
namespace {

using nlohmann::json;

// FromText refuses a document whose 'format' differs from this, so changing it makes existing
// files unreadable.
constexpr const char* kFormatName = "slowshot-level-replay";
// ToText writes this number and FromText accepts 1 up to it. After a raise, files with a lower
// number still pass the version check, so the readers must go on taking their layout.
constexpr int kFormatVersion = 1;
// A saved layout is a few kilobytes; far more is no layout the game wrote.
constexpr std::size_t kMostStringBytes = std::size_t{1} << 20;
constexpr float kMostPixels = LevelReplay::kMostPixels;
constexpr double kLongestFrame = LevelReplay::kLongestFrame;

// One stored key's rule: what a value the game writes looks like.
struct KeyRule {
    const char* name;
    enum class Kind { Int, Float, String } kind;
    // Both bounds are inclusive and unused for String rows. A double holds each 32-bit integer
    // exactly, so one pair of fields serves Int and Float.
    double lo, hi;
};

// A file that holds a key not listed here fails to load. Int bounds must stay within 32 bits,
// because ReadKeys casts to int32_t after checking them.
constexpr KeyRule kKeyRules[] = {
    {"Level", KeyRule::Kind::Int, 1, 1000000},
    {"Ids", KeyRule::Kind::String, 0, 0},
    {"Coins", KeyRule::Kind::Int, 0, 2147483647.0},
    {"LevelEnd", KeyRule::Kind::Int, 0, 1},
    {"IsContinue", KeyRule::Kind::Int, 0, 1},
    {"FirstSession", KeyRule::Kind::Int, -2147483648.0, 2147483647.0},
    {"AudioVolume", KeyRule::Kind::Float, 0, 1},
    {"VibrationIs", KeyRule::Kind::Int, 0, 1},
};

// Returns a pointer into the constant table, or null for a name that has no row; callers must test
// for null.
const KeyRule* RuleFor(const std::string& name) {
    for (const KeyRule& rule : kKeyRules)
        if (name == rule.name) return &rule;
    return nullptr;
}

std::string Shown(const std::string& s) {
    return "'" + engine::PrintableText(s, engine::kQuotedValueMaxBytes) + "'";
}

// The event's script line without its time: "down 360 900".
std::string EventText(const engine::InputEvent& e) {
    // Zeroing the time on a copy leaves the recorded event untouched. The text up to the first
    // space is the time, and ReadEvents puts a "0 " back in its place before parsing.
    engine::InputEvent timeless = e;
    timeless.time = 0;
    const std::string line = timeless.ToScriptLine();
    const std::size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

// Reads the fields of a parsed document; each failure names its field.
class Reader {
public:
    // Keeps a reference, so the string must outlive the Reader.
    explicit Reader(std::string& problem) : m_problem(problem) {}

    // Returns false so that a check can end with `return r.Fail(...)`. A later failure replaces
    // the text of an earlier one.
    bool Fail(const std::string& why) {
        m_problem = why;
        return false;
    }

    // `kind` number_float takes any number, number_integer any whole one.
    const json* Member(const json& object, const char* name, json::value_t kind, const char* what) {
        // On a value that is not an object, find gives end(), so the member counts as missing.
        const auto it = object.find(name);
        bool ok = it != object.end();
        // Numbers need their own tests because the parser stores 5 as unsigned, -5 as signed and
        // 5.0 as floating. Comparing types exactly would refuse a time written as 5;
        // is_number_integer takes 5 and -5 but not 5.0.
        if (ok && kind == json::value_t::number_float)
            ok = it->is_number();
        else if (ok && kind == json::value_t::number_integer)
            ok = it->is_number_integer();
        else if (ok)
            ok = it->type() == kind;
        if (!ok) {
            Fail(std::string("'") + name + "' is missing or not " + what);
            return nullptr;
        }
        // The pointer refers into the parsed document and is valid only while that document lives.
        return &*it;
    }

    bool Number(const json& object, const char* name, double lo, double hi, double& out) {
        const json* v = Member(object, name, json::value_t::number_float, "a number");
        if (!v) return false;
        // `out` is written before the range check, so after a false return it may hold a refused
        // value.
        out = v->get<double>();
        if (!std::isfinite(out) || out < lo || out > hi) {
            char range[96];
            std::snprintf(range, sizeof range, "' must lie from %g to %g", lo, hi);
            return Fail(std::string("'") + name + range);
        }
        return true;
    }

    bool Whole(const json& object, const char* name, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
        const json* v = Member(object, name, json::value_t::number_integer, "a whole number");
        if (!v) return false;
        // The parser keeps whole numbers up to 2^64 - 1 as unsigned. Read directly as int64_t,
        // 18446744073709551615 would become -1 and could pass a range that allows negatives, so
        // values above INT64_MAX are refused here.
        const bool fits =
            v->is_number_unsigned() ? v->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) : true;
        out = fits ? v->get<std::int64_t>() : INT64_MAX;
        if (!fits || out < lo || out > hi)
            return Fail(std::string("'") + name + "' must lie from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        return true;
    }

    // `most` counts bytes, not characters, and a text of exactly that length passes.
    bool Text(const json& object, const char* name, std::size_t most, std::string& out) {
        const json* v = Member(object, name, json::value_t::string, "text");
        if (!v) return false;
        out = v->get<std::string>();
        if (out.size() > most) return Fail(std::string("'") + name + "' is longer than it can be");
        return true;
    }

private:
    std::string& m_problem;
};

// Optional (files of earlier builds have none): seconds within a year either side of the start;
// the system clock may be set back while a level plays.
bool ReadWallClock(Reader& r, const json& ads, LevelReplay& out) {
    const auto it = ads.find("wall_clock_readings");
    if (it == ads.end()) return true;
    // The length is checked before reserve, so an overlong list is refused without allocating room
    // for it.
    if (!it->is_array() || it->size() > std::size_t(LevelReplay::kMostFrames))
        return r.Fail("'wall_clock_readings' is not a list of at most one reading a frame");
    out.wallClockReadings.reserve(it->size());
    for (const json& reading : *it) {
        // An entry that is not a number becomes NAN, so the one finiteness test below refuses it
        // too. Negative readings pass: -3600 is a clock set back by an hour.
        const double seconds = reading.is_number() ? reading.get<double>() : NAN;
        if (!std::isfinite(seconds) || std::fabs(seconds) > 3.2e7)
            return r.Fail("'wall_clock_readings' holds a reading that is no number of seconds within a year");
        out.wallClockReadings.push_back(seconds);
    }
    return true;
}

// The optional seed and draw count: two whole numbers from 0 to 2^64 - 1.
bool ReadOrigin(Reader& r, const json& doc, LevelReplay& out) {
    const auto it = doc.find("random_origin");
    if (it == doc.end()) return true;
    // Gives null both when 'random_origin' is not an object and when the member is absent, so one
    // message covers both cases.
    auto member = [&](const char* name) -> const json* {
        if (!it->is_object()) return nullptr;
        const auto found = it->find(name);
        return found == it->end() ? nullptr : &*found;
    };
    const json* seed = member("seed");
    const json* draws = member("draws");
    // Only unsigned values pass, which keeps the full 64-bit range and refuses -1 and 3.0.
    if (!seed || !draws || !seed->is_number_unsigned() || !draws->is_number_unsigned())
        return r.Fail("'random_origin' is not a seed and a count of draws, two whole numbers of 0 or more");
    out.randomOrigin = engine::RandomOrigin{seed->get<std::uint64_t>(), draws->get<std::uint64_t>()};
    return true;
}

bool ReadKeys(Reader& r, const json& keys, LevelReplay& out) {
    if (!keys.is_object()) return r.Fail("'keys' is not an object of stored keys");
    // The parsed object is sorted by name, so out.keys ends up in that order, not the file's. A
    // key the file leaves out is no error; it is just absent from out.keys.
    for (const auto& [name, value] : keys.items()) {
        const KeyRule* rule = RuleFor(name);
        if (!rule) return r.Fail("'keys' holds " + Shown(name) + ", which the game does not keep");
        const std::string where = "the stored key '" + name + "' ";
        switch (rule->kind) {
            case KeyRule::Kind::String:
                // The type test must come first: get_ref throws when the value is not a string. It
                // also lets the size be checked before the text is copied.
                if (!value.is_string() || value.get_ref<const std::string&>().size() > kMostStringBytes)
                    return r.Fail(where + "is not text of at most 1 MiB");
                out.keys.emplace_back(name, value.get<std::string>());
                break;
            case KeyRule::Kind::Int: {
                if (!value.is_number_integer()) return r.Fail(where + "is not a whole number");
                // Reading each value by its own signedness keeps 2^64 - 1 a huge number that fails
                // the upper bound. Read as signed it would be -1, which the FirstSession row
                // allows.
                const double v = value.is_number_unsigned() ? double(value.get<std::uint64_t>())
                                                            : double(value.get<std::int64_t>());
                if (v < rule->lo || v > rule->hi)
                    return r.Fail(where + "holds a value the game never writes");
                // The row's bounds lie within 32 bits, so this cast cannot overflow.
                out.keys.emplace_back(name, static_cast<std::int32_t>(v));
                break;
            }
            case KeyRule::Kind::Float: {
                if (!value.is_number()) return r.Fail(where + "is not a number");
                const double v = value.get<double>();
                // Written as "not inside" so that a NaN, for which both comparisons are false, is
                // refused. A whole number such as 1 is accepted here and stored as a float.
                if (!(v >= rule->lo && v <= rule->hi))
                    return r.Fail(where + "holds a value the game never writes");
                out.keys.emplace_back(name, static_cast<float>(v));
                break;
            }
        }
    }
    return true;
}

bool ReadClocks(Reader& r, const json& clocks, engine::Time::Clocks& out) {
    if (!clocks.is_object()) return r.Fail("'clocks' is not an object");
    // A year of play is far more than any run; the fixed-step clock trails game time by less
    // than a step.
    constexpr double kYear = 3.2e7;
    // Values go into locals of the types Reader fills and reach `out` only once the whole section
    // has passed.
    double time = 0, unscaled = 0, fixed = 0, scale = 0, step = 0, delta = 0, unscaledDelta = 0, backlog = 0;
    std::int64_t frames = 0;
    // The chain stops at the first failure, so the message names that field. The limit on
    // delta_time is 100 times that on unscaled_delta_time, matching the highest time_scale; the
    // step's lower limit keeps it above zero.
    if (!r.Number(clocks, "time", 0, kYear, time) || !r.Number(clocks, "unscaled_time", 0, kYear, unscaled) ||
        !r.Number(clocks, "fixed_time", 0, kYear, fixed) || !r.Number(clocks, "time_scale", 0, 100, scale) ||
        !r.Number(clocks, "fixed_delta_time", 1e-4, 1, step) ||
        !r.Whole(clocks, "frame_count", 0, INT64_C(1) << 40, frames) ||
        !r.Number(clocks, "delta_time", 0, kLongestFrame * 100, delta) ||
        !r.Number(clocks, "unscaled_delta_time", 0, kLongestFrame, unscaledDelta) ||
        !r.Number(clocks, "fixed_step_backlog", 0, 1, backlog))
        return false;
    // The values are matched to the members of Clocks by position. Several neighbours are doubles,
    // so a swapped pair would still compile.
    out = {time, unscaled, fixed, float(scale), float(step), frames, float(delta), unscaledDelta, backlog};
    return true;
}

bool ReadScreen(Reader& r, const json& screen, LevelReplay::ScreenShape& out) {
    if (!screen.is_object()) return r.Fail("'screen' is not an object");
    std::int64_t width = 0, height = 0;
    double scale = 0;
    // The bounds the command line puts on --window-size, --point-scale and --safe-insets.
    if (!r.Whole(screen, "width", 1, 16384, width) || !r.Whole(screen, "height", 1, 16384, height) ||
        !r.Number(screen, "point_scale", 0.01, 16, scale))
        return false;
    const auto insets = screen.find("safe_insets");
    if (insets == screen.end() || !insets->is_array() || insets->size() != 4)
        return r.Fail("'safe_insets' is not four distances in pixels");
    for (std::size_t i = 0; i < 4; ++i) {
        const json& v = (*insets)[i];
        // The distance must be a number before get is called, and the negated range also refuses a
        // NaN.
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 4096))
            return r.Fail("'safe_insets' holds a distance that is not 0 to 4096 pixels");
        out.safeInsets[i] = v.get<float>();
    }
    // Both sizes were limited to 16384 above, so narrowing to int loses nothing.
    out.width = int(width);
    out.height = int(height);
    out.pointScale = float(scale);
    return true;
}

// Frames are stored as runs of equal length: [[3, 0.016], [1, 0.02]] is four frames. An empty list
// is refused, so a loaded replay has at least one frame.
bool ReadFrames(Reader& r, const json& runs, LevelReplay& out) {
    if (!runs.is_array() || runs.empty()) return r.Fail("'frame_seconds' is not a list of [count, seconds]");
    std::int64_t total = 0;
    for (const json& run : runs) {
        if (!run.is_array() || run.size() != 2 || !run[0].is_number_integer() || !run[1].is_number())
            return r.Fail("'frame_seconds' holds an entry that is not [count, seconds]");
        // A count too large for int64_t becomes -1, which the `count < 1` test below refuses.
        const std::int64_t count = run[0].is_number_unsigned() && run[0].get<std::uint64_t>() > INT64_MAX
                                       ? -1
                                       : run[0].get<std::int64_t>();
        const double seconds = run[1].get<double>();
        // Comparing with the room left, not with total + count, avoids overflow for a huge count.
        // With a limit of 100 and 90 frames so far, 10 more pass and 11 fail.
        if (count < 1 || count > LevelReplay::kMostFrames - total)
            return r.Fail("'frame_seconds' counts more frames than a replay holds (at most " +
                          std::to_string(LevelReplay::kMostFrames) + ") or a run of none");
        if (!(seconds >= 0 && seconds <= kLongestFrame))
            return r.Fail("'frame_seconds' holds a frame that is not 0 to 10 seconds long");
        total += count;
        out.frameRuns.emplace_back(count, seconds);
    }
    return true;
}

bool ReadEvents(Reader& r, const json& events, LevelReplay& out) {
    if (!events.is_array()) return r.Fail("'events' is not a list of [frame, event]");
    // Needs out.frameRuns already filled; with no runs the count is 0 and each event would be
    // refused.
    const std::int64_t frames = out.FrameCount();
    std::int64_t last = 0;
    std::size_t index = 0;
    for (const json& entry : events) {
        const std::string where = "'events' entry " + std::to_string(index++) + " ";
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() || !entry[1].is_string())
            return r.Fail(where + "is not [frame, event]");
        const std::int64_t frame = entry[0].is_number_unsigned() && entry[0].get<std::uint64_t>() > INT64_MAX
                                       ? -1
                                       : entry[0].get<std::int64_t>();
        // Frames count from 0, so in a replay of 10 frames the last allowed is 9. Several events
        // may share a frame and keep their list order. `last` starts at 0, so the -1 given to an
        // oversized number fails here as well.
        if (frame < last || frame >= frames)
            return r.Fail(where + "is on a frame before the one before it or after the last");
        last = frame;
        const std::string& text = entry[1].get_ref<const std::string&>();
        // Refusing these characters and long texts keeps each entry to one short script line.
        if (text.size() > 64 || text.find_first_of("#\n") != std::string::npos)
            return r.Fail(where + "is no event");
        engine::InputEvent event;
        bool hasEvent = false;
        std::string why;
        // ParseLine expects a time first, so "down 360 900" is parsed as "0 down 360 900"; the
        // frame number carries the real timing. A line that parses but holds no event is refused
        // too.
        if (!engine::ScriptedInput::ParseLine("0 " + text, event, hasEvent, why) || !hasEvent)
            return r.Fail(where + (why.empty() ? std::string("is no event") : why));
        // Coordinates are checked only when the event has a position; the negated form also
        // refuses a NaN.
        if (event.hasPosition && !(std::fabs(event.x) <= kMostPixels && std::fabs(event.y) <= kMostPixels))
            return r.Fail(where + "lies far outside any window");
        out.events.emplace_back(frame, event);
    }
    return true;
}

}  // namespace

// Stricter about types than ReadKeys: get_if gives null when the variant holds another type, so
// AudioVolume accepts the float 1 but refuses the int32_t 1. Unknown names are refused.
bool LevelReplayKeyAccepts(const std::string& name, const LevelReplay::StoredValue& value) {
    const KeyRule* rule = RuleFor(name);
    if (!rule) return false;
    switch (rule->kind) {
        case KeyRule::Kind::String: {
            const auto* text = std::get_if<std::string>(&value);
            return text && text->size() <= kMostStringBytes;
        }
        case KeyRule::Kind::Int: {
            const auto* whole = std::get_if<std::int32_t>(&value);
            return whole && *whole >= rule->lo && *whole <= rule->hi;
        }
        case KeyRule::Kind::Float: {
            const auto* number = std::get_if<float>(&value);
            return number && *number >= rule->lo && *number <= rule->hi;
        }
    }
    // Each kind returns inside the switch; this covers a value outside the enumeration.
    return false;
}

const std::vector<std::string>& LevelReplayKeyNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The names are in table order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const KeyRule& rule : kKeyRules) out.emplace_back(rule.name);
        return out;
    }();
    return names;
}

std::string ContentHash(std::string_view bytes) {
    // Empty input skips the loop, so its hash is this starting value.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
        // change the upper bits, giving another hash than on a platform with unsigned char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator. The zero padding makes each result 24 characters long,
    // within the 64 bytes FromText allows for 'content_hash'.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("fnv1a64:") + hex;
}

std::string BuildVersion() {
    return SLOWSHOT_VERSION;
}

// Put together from macros the compiler predefines, so it describes the build, not the machine it
// runs on. A GCC build on 64-bit Linux gives "x86_64 linux gcc", the major version, then
// "libstdc++". Parts that match no branch are left out.
std::string ReplayPlatform() {
#if defined(__EMSCRIPTEN__)
    std::string out = "wasm32 emscripten";
#elif defined(__x86_64__)
    std::string out = "x86_64";
#elif defined(__aarch64__)
    std::string out = "aarch64";
#else
    std::string out = "other-cpu";
#endif
#if defined(__linux__)
    out += " linux";
#elif defined(__APPLE__)
    out += " apple";
#elif defined(_WIN32)
    out += " windows";
#endif
#if defined(__clang__)
    // Clang is tested before GCC because it defines __GNUC__ as well.
    out += " clang " + std::to_string(__clang_major__);
#elif defined(__GNUC__)
    out += " gcc " + std::to_string(__GNUC__);
#endif
#if defined(_LIBCPP_VERSION)
    // The library is named because the text form of the random generator's state depends on it.
    out += " libc++";
#elif defined(__GLIBCXX__)
    out += " libstdc++";
#endif
    return out;
}

// Adds up the run counts, so the cost grows with the number of runs, not of frames.
std::int64_t LevelReplay::FrameCount() const {
    std::int64_t total = 0;
    for (const auto& [count, seconds] : frameRuns) total += count;
    return total;
}

void LevelReplay::AddFrame(double seconds) {
    // The comparison is exact, so merging loses nothing: 60 frames of one length become a single
    // run of 60, while the smallest difference starts a new run.
    if (!frameRuns.empty() && frameRuns.back().second == seconds)
        ++frameRuns.back().first;
    else
        frameRuns.emplace_back(1, seconds);
}

LevelReplay LevelReplay::FirstFrames(std::int64_t frames) const {
    // Keys, clocks, random state and wall-clock readings are copied whole; only frames and events
    // are cut.
    LevelReplay out = *this;
    out.frameRuns.clear();
    out.events.clear();
    std::int64_t left = frames;
    for (const auto& [count, seconds] : frameRuns) {
        if (left <= 0) break;
        // With runs of 5 and 5 and `frames` 7, the first gives 5 and leaves 2, the second gives 2
        // and leaves -3, which ends the loop. Zero or less gives no frames; more than there are
        // gives them all.
        out.frameRuns.emplace_back(std::min(count, left), seconds);
        left -= count;
    }
    for (const auto& entry : events)
        if (entry.first < frames) out.events.push_back(entry);
    return out;
}

std::string LevelReplay::ToText() const {
    // The ordered type keeps members in the order they are added, so the file reads top to bottom
    // as written here.
    nlohmann::ordered_json doc;
    doc["format"] = kFormatName;
    doc["format_version"] = kFormatVersion;
    doc["build"] = build;
    doc["content_hash"] = contentHash;
    doc["platform"] = platform;
    doc["clocks"] = {{"time", clocks.time},
                     {"unscaled_time", clocks.unscaledTime},
                     {"fixed_time", clocks.fixedTime},
                     {"time_scale", clocks.timeScale},
                     {"fixed_delta_time", clocks.fixedDeltaTime},
                     {"frame_count", clocks.frameCount},
                     {"delta_time", clocks.deltaTime},
                     {"unscaled_delta_time", clocks.unscaledDeltaSeconds},
                     {"fixed_step_backlog", clocks.fixedStepBacklog}};
    doc["screen"] = {{"width", screen.width},
                     {"height", screen.height},
                     {"point_scale", screen.pointScale},
                     {"safe_insets", screen.safeInsets}};
    // Created as an object so that a replay without keys writes {} and not null, which FromText
    // would refuse. The two arrays below start as arrays for the same reason.
    nlohmann::ordered_json keyObject = nlohmann::ordered_json::object();
    // A pair, not a structured binding: the web build's compiler cannot capture a binding.
    for (const auto& key : keys) std::visit([&](const auto& v) { keyObject[key.first] = v; }, key.second);
    doc["keys"] = keyObject;
    // An unset value is written as null, which FromText reads back as unset; leaving the member
    // out would make the file fail to load.
    doc["ads"] = {{"seconds_since_interstitial", secondsSinceInterstitial
                                                     ? nlohmann::ordered_json(*secondsSinceInterstitial)
                                                     : nlohmann::ordered_json(nullptr)},
                  {"wall_clock_readings", wallClockReadings}};
    doc["random_state"] = randomState;
    // Left out when unset, which ReadOrigin accepts.
    if (randomOrigin) doc["random_origin"] = {{"seed", randomOrigin->seed}, {"draws", randomOrigin->draws}};
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const auto& [count, seconds] : frameRuns) runs.push_back({count, seconds});
    doc["frame_seconds"] = runs;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [frame, event] : events) list.push_back({frame, EventText(event)});
    doc["events"] = list;
    // Numbers are written with enough digits to read back as the same double. dump throws if a
    // string is not valid UTF-8.
    return doc.dump(1) + "\n";
}

// On failure returns nullopt with `problem` holding a phrase such as "is not a JSON object" or one
// that names a field. On success `problem` is left as it was.
std::optional<LevelReplay> LevelReplay::FromText(std::string_view text, std::string& problem) {
    // Checked before parsing, so the limit also bounds the parser's work.
    if (text.size() > kMaxFileBytes) {
        problem = "is larger than a replay can be";
        return std::nullopt;
    }
    // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problem = "is not a JSON object";
        return std::nullopt;
    }
    Reader r(problem);
    LevelReplay out;
    std::string format;
    std::int64_t version = 0;
    // The format is checked before the other fields, so some other JSON file is reported as not a
    // replay and not as one with a missing field.
    if (!r.Text(doc, "format", 64, format)) return std::nullopt;
    if (format != kFormatName) {
        problem = "is not a Slowshot level replay ('format' is " + Shown(format) + ")";
        return std::nullopt;
    }
    if (!r.Whole(doc, "format_version", 1, kFormatVersion, version) || !r.Text(doc, "build", 64, out.build) ||
        !r.Text(doc, "content_hash", 64, out.contentHash) || !r.Text(doc, "platform", 64, out.platform) ||
        !r.Text(doc, "random_state", 64 * 1024, out.randomState))
        return std::nullopt;
    // The six sections are looked up before the results are tested, so with several missing the
    // message names the last: without 'clocks' and 'ads' it names 'ads'.
    const json* clocks = r.Member(doc, "clocks", json::value_t::object, "an object");
    const json* keys = r.Member(doc, "keys", json::value_t::object, "an object");
    const json* screen = r.Member(doc, "screen", json::value_t::object, "an object");
    const json* frames = r.Member(doc, "frame_seconds", json::value_t::array, "a list");
    const json* events = r.Member(doc, "events", json::value_t::array, "a list");
    const json* ads = r.Member(doc, "ads", json::value_t::object, "an object");
    if (!clocks || !keys || !screen || !ads || !frames || !events) return std::nullopt;
    // Null leaves the value unset. A missing member goes on to Number, which fails and names it.
    if (const auto since = ads->find("seconds_since_interstitial");
        since == ads->end() || !since->is_null()) {
        double seconds = 0;
        if (!r.Number(*ads, "seconds_since_interstitial", 0, 3.2e7, seconds)) return std::nullopt;
        out.secondsSinceInterstitial = seconds;
    }
    if (!ReadWallClock(r, *ads, out)) return std::nullopt;
    // ReadFrames must stay before ReadEvents, which takes the frame count from `out`.
    if (!ReadClocks(r, *clocks, out.clocks) || !ReadScreen(r, *screen, out.screen) ||
        !ReadKeys(r, *keys, out) || !ReadFrames(r, *frames, out) || !ReadEvents(r, *events, out))
        return std::nullopt;
    if (!ReadOrigin(r, doc, out)) return std::nullopt;
    // Another standard library writes the generator's text otherwise; the origin stands for it then.
    if (out.randomOrigin) return out;
    // The generator's own reader takes the state whole or not at all.
    std::istringstream state(out.randomState);
    // Used only to test the text: the generator is thrown away and out.randomState keeps the
    // string.
    std::mt19937_64 probe;
    state >> probe;
    // After the state only white space may follow, so a valid state with extra text behind it is
    // refused. The end is tested with eof() because reading the last number may already have
    // reached it.
    if (state.fail() || !(state >> std::ws).eof()) {
        problem = "'random_state' is not the state of the random source";
        return std::nullopt;
    }
    return out;
}

}  // namespace app
