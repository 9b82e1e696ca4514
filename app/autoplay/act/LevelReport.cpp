/*
 * Turns the results of one level into a difficulty score, a JSON object and a line of text, and
 * reads the JSON back. ToJson and FromJson share their key names, so a key must be renamed in
 * both. Difficulty is worked out on demand: Line prints it, while the JSON leaves it out.
 */
#include "app/autoplay/act/LevelReport.h"

#include <cstdio>

namespace app::autoplay {

double LevelReport::Difficulty() const {
    constexpr double kPerEnemy = 1.0, kPerStop = 1.0, kPerProp = 0.5, kDegreesPerPoint = 30.0,
                     kFailingShare = 4.0;
    // A negative share means no shot was planned; taken as 1 it adds nothing, where -1 would add 8
    // points.
    const double share = clearShare < 0.0 ? 1.0 : clearShare;
    // With 5 enemies, 3 stops, 1 prop, a 24 degree turn and a share of 0.75: 5 + 3 + 0.5 + 0.8 + 1
    // = 10.3.
    return kPerEnemy * enemies + kPerStop * stops + kPerProp * props + maxTurn / kDegreesPerPoint +
           kFailingShare * (1.0 - share);
}

nlohmann::ordered_json LevelReport::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["seed"] = seed;
    j["random_seed"] = randomSeed;
    j["layout"] = layout;
    j["cleared"] = cleared;
    j["won"] = won;
    j["losses"] = losses;
    j["continues"] = continues;
    j["restarts"] = restarts;
    j["shots"] = shots;
    j["stops"] = stops;
    j["enemies"] = enemies;
    j["props"] = props;
    j["max_turn"] = maxTurn;
    j["clear_share"] = clearShare;
    j["game_s"] = gameSeconds;
    j["wall_ms"] = wallMilliseconds;
    j["cpu_ms"] = cpuMilliseconds;
    j["note"] = note;
    return j;
}

bool LevelReport::FromJson(const nlohmann::json& j, LevelReport& out, std::string* error) {
    try {
        // Filled apart from `out`, so a throw halfway leaves the caller's report untouched.
        LevelReport r;
        r.level = j.at("level").get<int>();
        r.seed = j.at("seed").get<std::uint64_t>();
        // value() accepts a missing key and uses the default; at() throws, which rejects the whole
        // record.
        r.randomSeed = j.value("random_seed", std::uint64_t(0));
        r.layout = j.value("layout", std::string());
        r.cleared = j.at("cleared").get<bool>();
        r.won = j.at("won").get<bool>();
        r.losses = j.at("losses").get<int>();
        r.continues = j.at("continues").get<int>();
        r.restarts = j.at("restarts").get<int>();
        r.shots = j.at("shots").get<int>();
        r.stops = j.at("stops").get<int>();
        r.enemies = j.at("enemies").get<int>();
        r.props = j.at("props").get<int>();
        r.maxTurn = j.at("max_turn").get<double>();
        r.clearShare = j.value("clear_share", -1.0);
        r.gameSeconds = j.at("game_s").get<double>();
        r.wallMilliseconds = j.at("wall_ms").get<double>();
        r.cpuMilliseconds = j.value("cpu_ms", 0.0);
        r.note = j.at("note").get<std::string>();
        out = r;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

std::string LevelReport::Line() const {
    char share[16] = "-";
    if (clearShare >= 0.0) std::snprintf(share, sizeof share, "%.2f", clearShare);
    char buffer[320];
    // The casts match %llu whatever type std::uint64_t is on the platform, and snprintf cuts the
    // text at 319 characters.
    std::snprintf(
        buffer, sizeof buffer,
        "level %d seed %llu: %-11s difficulty %.1f shots %d stops %d enemies %d props %d turn %.1f deg "
        "share %s game %.1f s wall %.0f ms random seed %llu",
        level, static_cast<unsigned long long>(seed), cleared ? "cleared" : "NOT CLEARED", Difficulty(),
        shots, stops, enemies, props, maxTurn, share, gameSeconds, wallMilliseconds,
        static_cast<unsigned long long>(randomSeed));
    // The note is joined as a string, so the buffer does not limit its length.
    std::string line = buffer;
    if (!note.empty()) line += "  (" + note + ")";
    return line;
}

}  // namespace app::autoplay
