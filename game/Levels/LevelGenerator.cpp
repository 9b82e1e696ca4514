/*
 * Decides what a level consists of (route, obstacle per stop, scenery variants, shown windows) and
 * sets it up in the scene. Awake does this in one go: it takes the stored layout back or draws and
 * stores a new one, and either way the ids end up in _ids, from which BuildLevel works. The
 * finished flag chooses between the two: a new draw clears it and a win sets it, so an unfinished
 * level comes back with the same layout. During play the same object supplies bullets and keeps
 * the count of enemies left, which enemyCheck waits on.
 */
#include "game/Levels/LevelGenerator.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsBatch.h"
#include "game/Constants.h"
#include "game/Levels/Environment.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/LevelRules.h"
#include "game/Levels/Obstacle.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"

namespace Levels {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Reads a whole number that fits an int and leaves `out` alone otherwise; 2.0 is refused because
// JSON holds it as a float. The unsigned case must come first, as is_number_integer is true for
// unsigned values too: 18446744073709551615 fetched as a signed 64-bit number would turn into -1
// and pass the range test.
bool ReadInt(const nlohmann::json& value, int& out) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// One bad item refuses the whole list. The items are gathered in a local list first, so `out`
// keeps its old content on failure; an empty array is accepted.
bool ReadIntList(const nlohmann::json& value, std::vector<int>& out) {
    if (!value.is_array()) return false;
    std::vector<int> list;
    list.reserve(value.size());
    for (const auto& item : value) {
        int v = 0;
        if (!ReadInt(item, v)) return false;
        list.push_back(v);
    }
    out = std::move(list);
    return true;
}

// Takes JSON true and false only, so a list written with 0 and 1 is refused. As in ReadIntList,
// `out` changes only on success.
bool ReadBoolList(const nlohmann::json& value, std::vector<bool>& out) {
    if (!value.is_array()) return false;
    std::vector<bool> list;
    list.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_boolean()) return false;
        list.push_back(item.get<bool>());
    }
    out = std::move(list);
    return true;
}

}  // namespace

// ---- LevelIds ----

std::string LevelGenerator::LevelIds::ToJson() const {
    // The ordered type keeps the keys in the order written here, where the plain json type would
    // sort them by name.
    OrderedJson j = OrderedJson::object();
    j["WayId"] = WayId;
    // Set to an array before anything is added, so that an empty list is written as [] and not as
    // null.
    j["ObstacleIds"] = OrderedJson::array();
    for (int id : ObstacleIds) j["ObstacleIds"].push_back(id);
    j["EnvironmentIds"] = OrderedJson::array();
    for (int id : EnvironmentIds) j["EnvironmentIds"].push_back(id);
    j["WindowIds"] = OrderedJson::array();
    for (bool shown : WindowIds) j["WindowIds"].push_back(shown);
    j["Format"] = Format;
    return j.dump();
}

// A missing key keeps the member's default, while a key with the wrong kind of value fails the
// whole text. The reason is worded as the end of a sentence because LoadLevel puts it after the
// name of the preference; `error` may be null.
std::optional<LevelGenerator::LevelIds> LevelGenerator::LevelIds::FromJson(const std::string& text,
                                                                           std::string* error) {
    auto fail = [error](std::string why) -> std::optional<LevelIds> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("is not valid JSON");
    if (!j.is_object()) return fail("is not a JSON object");
    LevelIds ids;
    if (auto it = j.find("WayId"); it != j.end() && !ReadInt(*it, ids.WayId))
        return fail("has a \"WayId\" that is not a whole number");
    if (auto it = j.find("ObstacleIds"); it != j.end() && !ReadIntList(*it, ids.ObstacleIds))
        return fail("has an \"ObstacleIds\" that is not a list of whole numbers");
    if (auto it = j.find("EnvironmentIds"); it != j.end() && !ReadIntList(*it, ids.EnvironmentIds))
        return fail("has an \"EnvironmentIds\" that is not a list of whole numbers");
    if (auto it = j.find("WindowIds"); it != j.end() && !ReadBoolList(*it, ids.WindowIds))
        return fail("has a \"WindowIds\" that is not a list of true/false");
    // Text without a "Format" key counts as written with band-relative ids, so the band format is
    // set before the key is looked up. LoadLevel then translates such ids.
    ids.Format = kBandListsFormat;
    if (auto it = j.find("Format"); it != j.end() && !ReadInt(*it, ids.Format))
        return fail("has a \"Format\" that is not a whole number");
    return ids;
}

// ---- creation ----

void LevelGenerator::Awake() {
    // A second generator leaves before it touches the preferences or builds anything, so the first
    // one's layout stays as it is.
    if (Instance) {
        Destroy(&gameObject());
        return;
    }
    Instance = this;
    // The level number, the finished flag and the new layout land together: a kill between
    // "LevelEnd" = 0 and "Ids" would replay the last level's layout as this one.
    engine::PrefsBatch batch;
    // With no flag stored yet there is no layout to resume, and TRUE sends InitLevel straight to
    // generating one.
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::LEVEL_IS_END))
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL_IS_END, Constants::Number::TRUE);
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::LEVEL))
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL, 1);
    SetLevel(engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL));
    InitLevel();
    // Has to follow InitLevel, because the count is taken from the obstacles that building
    // attaches to the stops.
    SetCountEnemy();
}

void LevelGenerator::Start() {
    if (LevelManager::Instance)
        LevelManager::Instance->ChangeGameStatus.Add(this, &LevelGenerator::ChangeGS);
    else
        engine::Log::Warning(
            "LevelGenerator: no LevelManager in the scene; a win will not mark the layout finished");
}

// LoadLevel is tried only when the flag says the last layout is unfinished. If it refuses the
// stored text, the level falls back to a new layout, which is saved before it is built.
void LevelGenerator::InitLevel() {
    const char* source = "loaded";
    if (engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL_IS_END) == Constants::Number::TRUE ||
        !LoadLevel()) {
        GenerateLevel();
        SaveIds();
        source = "generated";
    }
    engine::Trace::Emit("layout", {{"source", source}, {"level", _level}, {"json", _ids.ToJson()}});
    BuildLevel();
}

// The route is drawn first because the obstacles and the scenery are drawn for the route WayNow
// finds through _ids.WayId. Clearing the finished flag at the end makes the next Awake load this
// layout instead of drawing another.
void LevelGenerator::GenerateLevel() {
    _ids = LevelIds{};
    GenerateWayId();
    _ids.ObstacleIds = GenerateObstacles();
    if (Way* way = WayNow()) _ids.EnvironmentIds = way->GenerateEnvironment();
    _ids.WindowIds = GenerateWindowIds();
    engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL_IS_END, Constants::Number::FALSE);
}

void LevelGenerator::SaveIds() {
    engine::PlayerPrefs::SetString(Constants::Prefs::IDS, _ids.ToJson());
}

// Parses, translates, checks and only then adopts the stored layout. On any failure _ids is
// untouched, one warning gives the reason, and the caller generates instead.
bool LevelGenerator::LoadLevel() {
    std::string why;
    std::optional<LevelIds> loaded;
    bool bandIds = false;
    if (!engine::PlayerPrefs::HasKey(Constants::Prefs::IDS)) {
        why = "is missing";
    } else {
        loaded = LevelIds::FromJson(engine::PlayerPrefs::GetString(Constants::Prefs::IDS), &why);
        // Noted before the translation, since ToWholeLists overwrites Format and the need to save
        // again would be lost.
        bandIds = loaded && loaded->Format == LevelIds::kBandListsFormat;
        if (bandIds && !ToWholeLists(*loaded, why)) loaded.reset();
        // Checked after the translation because FitsScene compares against the scene's whole
        // lists; a band-relative id could pass there and mean another route or template.
        if (loaded && !FitsScene(*loaded, why)) loaded.reset();
    }
    if (!loaded) {
        engine::Log::Warning(
            "LevelGenerator: the saved layout under \"{}\" {}; a new layout is generated for level {}",
            Constants::Prefs::IDS, why, _level);
        return false;
    }
    ReportOddEntries(*loaded);
    _ids = std::move(*loaded);
    if (bandIds) {
        // Saved again in whole-list ids at once: from now on no band can change what it means.
        SaveIds();
        engine::Log::Info(
            "LevelGenerator: level {}'s layout, written with its band's ids, is kept in whole-list ids",
            _level);
    }
    return true;
}

// Rewrites band-relative ids in place as indices into _ways and _obstaclesPref. An empty band list
// means the ids already count in the whole list and stay as they are. On failure `ids` may be half
// translated, so the caller has to drop it.
bool LevelGenerator::ToWholeLists(LevelIds& ids, std::string& why) const {
    // The lists the band-relative ids were drawn from: the first six routes, the band's, the
    // last route; the band's templates.
    if (!_drawnWays.empty() && ids.WayId >= LevelRules::kFirstDrawnRoute) {
        // If kFirstDrawnRoute is 6 and the band holds routes {9, 12}, bandEnd is 8: id 6 becomes
        // 9, 7 becomes 12, 8 becomes the scene's last route, and 9 is refused. Ids below 6 mean
        // the same in both lists.
        const int bandEnd = LevelRules::kFirstDrawnRoute + static_cast<int>(_drawnWays.size());
        if (ids.WayId > bandEnd) {
            why = "names route " + std::to_string(ids.WayId) + " of its band's list, which has " +
                  std::to_string(bandEnd + 1) + " routes";
            return false;
        }
        ids.WayId = ids.WayId == bandEnd
                        ? static_cast<int>(_ways.size()) - 1
                        : _drawnWays[static_cast<std::size_t>(ids.WayId - LevelRules::kFirstDrawnRoute)];
    }
    if (!_drawnObstacles.empty()) {
        for (int& id : ids.ObstacleIds) {
            // An entry of -1 stands for a stop left empty and is no index, so it passes through
            // unchanged.
            if (id == -1) continue;
            if (id < 0 || id >= static_cast<int>(_drawnObstacles.size())) {
                why = "names obstacle template " + std::to_string(id) + " of its band's list, which has " +
                      std::to_string(_drawnObstacles.size()) + " templates";
                return false;
            }
            id = _drawnObstacles[static_cast<std::size_t>(id)];
        }
    }
    ids.Format = LevelIds::kWholeListsFormat;
    return true;
}

// Refuses only what would leave the level without its route or an obstacle: an index out of range
// or an empty slot in the scene's list. Scenery and window entries are not judged here;
// ReportOddEntries looks at those.
bool LevelGenerator::FitsScene(const LevelIds& ids, std::string& why) const {
    const int ways = static_cast<int>(_ways.size());
    if (ids.WayId < 0 || ids.WayId >= ways || !_ways[static_cast<std::size_t>(ids.WayId)]) {
        why = "names route " + std::to_string(ids.WayId) + ", which the scene does not have (" +
              std::to_string(ways) + " routes)";
        return false;
    }
    const int templates = static_cast<int>(_obstaclesPref.size());
    for (int id : ids.ObstacleIds) {
        if (id == -1) continue;
        if (id < 0 || id >= templates || !_obstaclesPref[static_cast<std::size_t>(id)]) {
            why = "names obstacle template " + std::to_string(id) + ", which the scene does not have (" +
                  std::to_string(templates) + " templates)";
            return false;
        }
    }
    return true;
}

// Only logs; the layout is not altered. It must be given ids that FitsScene has accepted.
void LevelGenerator::ReportOddEntries(const LevelIds& ids) const {
    // Shorter lists are played as they are (the rest as the scene has it); longer ones, or a
    // variant a slot does not have, mean the text was damaged, as the game never writes them.
    // The layout is still played: the extra entries are passed over, an unknown variant shows
    // the slot's first.
    auto odd = [](const std::string& what) {
        engine::Log::Warning("LevelGenerator: the saved layout under \"{}\" {}; the rest of it is played",
                             Constants::Prefs::IDS, what);
    };
    // A route no generation gives this level: the level number or the layout was changed on its
    // own. The layout is still played until the next win, as after the debug key.
    const int routes = static_cast<int>(_ways.size());
    const bool drawnHere =
        _drawnWays.empty() ? LevelRules::IsDrawnRoute(ids.WayId, routes)
                           : std::find(_drawnWays.begin(), _drawnWays.end(), ids.WayId) != _drawnWays.end();
    const bool ownRoute =
        LevelRules::PlaysOwnRoute(_level) ? ids.WayId == LevelRules::OwnRoute(_level) : drawnHere;
    if (!ownRoute)
        odd("plays route " + std::to_string(ids.WayId) + ", which level " + std::to_string(_level) +
            " is never given");
    // This dereference relies on FitsScene having refused routes that are out of range or empty.
    const Way& way = *_ways[static_cast<std::size_t>(ids.WayId)];
    std::size_t stops = 0;
    for (const auto& ref : way)
        if (ref && ref->IsGenerateObstacle()) ++stops;
    if (ids.ObstacleIds.size() > stops)
        odd("has " + std::to_string(ids.ObstacleIds.size()) + " obstacle entries for the " +
            std::to_string(stops) + " generation stops of route " + std::to_string(ids.WayId));
    if (ids.EnvironmentIds.size() > way._environments.size())
        odd("has " + std::to_string(ids.EnvironmentIds.size()) + " scenery entries for the " +
            std::to_string(way._environments.size()) + " scenery slots of route " +
            std::to_string(ids.WayId));
    // Stops at the shorter of the two lists; surplus entries have already been reported above.
    for (std::size_t i = 0; i < ids.EnvironmentIds.size() && i < way._environments.size(); ++i) {
        const Environment* slot = way._environments[i].Get();
        const int variants = slot ? static_cast<int>(slot->_environments.size()) : 0;
        if (slot && (ids.EnvironmentIds[i] < 0 || ids.EnvironmentIds[i] >= variants))
            odd("names scenery variant " + std::to_string(ids.EnvironmentIds[i]) + " of slot " +
                std::to_string(i) + ", which has " + std::to_string(variants) + " variants");
    }
    if (ids.WindowIds.size() > _windows.size())
        odd("has " + std::to_string(ids.WindowIds.size()) + " window entries for the " +
            std::to_string(_windows.size()) + " windows of the scene");
    if (ids.Format != LevelIds::kWholeListsFormat && ids.Format != LevelIds::kBandListsFormat)
        odd("says \"Format\" " + std::to_string(ids.Format) + ", which the game never writes");
}

// Picks the level's own route if it has one, otherwise draws from the band's routes, or from the
// general range when no band list is set. The result is an index into _ways in each case.
void LevelGenerator::GenerateWayId() {
    const int count = static_cast<int>(_ways.size());
    if (count == 0) {
        engine::Log::Error("LevelGenerator: the scene has no routes; level {} has nothing to play", _level);
        _ids.WayId = 0;
        return;
    }
    int id = 0;
    if (LevelRules::PlaysOwnRoute(_level))
        id = LevelRules::OwnRoute(_level);
    else if (_drawnWays.empty())
        id = engine::Random::Range(LevelRules::kFirstDrawnRoute, LevelRules::DrawnRoutesEnd(count));
    else
        id = _drawnWays[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(_drawnWays.size())))];
    if (id < 0 || id >= count || !_ways[static_cast<std::size_t>(id)]) {
        // Clamps the id into the list, then steps down to the nearest route that exists: with 10
        // routes, id 12 becomes 9, and 8 if slot 9 is empty. The search ends at 0 even when that
        // slot is empty too; WayNow then gives null and nothing is built.
        int fallback = id < 0 ? 0 : (id >= count ? count - 1 : id);
        while (fallback > 0 && !_ways[static_cast<std::size_t>(fallback)]) --fallback;
        engine::Log::Error(
            "LevelGenerator: level {} wants route {}, which the scene ({} routes) cannot give; route {} "
            "is played",
            _level, id, count, fallback);
        id = fallback;
    }
    _ids.WayId = id;
}

// Draws one entry for each stop that asks for an obstacle, in route order, with -1 for an empty
// one; BuildObstacles depends on that order. A level with bounds repeats the whole draw until the
// number placed fits, up to kMaxObstaclePasses times, and then settles for the closest. Other
// levels keep the first pass.
std::vector<int> LevelGenerator::GenerateObstacles() {
    Way* way = WayNow();
    if (!way) return {};
    const int templates =
        static_cast<int>(_drawnObstacles.empty() ? _obstaclesPref.size() : _drawnObstacles.size());
    const bool bounded = LevelRules::IsBoundedDraw(_level, _startLevelCount);
    std::vector<int> best;
    int bestMiss = INT_MAX;
    bool reportedNoTemplates = false;
    for (int pass = 0; pass < kMaxObstaclePasses; ++pass) {
        std::vector<int> list;
        int placed = 0;
        for (const auto& ref : *way) {
            WayPoint* stop = ref.Get();
            if (!stop || !stop->IsGenerateObstacle()) continue;
            // _percentObstacles is a fraction from 0 to 1: at 0.7 a draw of 0.85 leaves the stop
            // empty and a draw of 0.4 goes on to pick a template.
            if (engine::Random::Range(0.0f, 1.0f) > _percentObstacles) {
                list.push_back(-1);
                continue;
            }
            // The draw picks a place in the band's list, or in the whole list without a band, and
            // `c` is the whole-list id. With no templates at all, any value fails the range test
            // below and the stop stays empty.
            const int c = DrawnTemplate(engine::Random::Range(0, templates));
            Obstacle* chosen = c >= 0 && c < static_cast<int>(_obstaclesPref.size())
                                   ? _obstaclesPref[static_cast<std::size_t>(c)].Get()
                                   : nullptr;
            if (!chosen) {
                // Reported once per call, as otherwise each stop of each pass could repeat the
                // message.
                if (!reportedNoTemplates)
                    engine::Log::Error(
                        "LevelGenerator: obstacle template {} is missing ({} templates); the stop stays "
                        "empty",
                        c, templates);
                reportedNoTemplates = true;
                list.push_back(-1);
                continue;
            }
            // The combination is not drawn again; the stop stays empty and does not count as
            // placed, which can push a bounded pass below its minimum.
            if (stop->IsUp && chosen->isNeedToRotate) {
                list.push_back(-1);
                continue;
            }
            list.push_back(c);
            ++placed;
        }
        const int miss = LevelRules::BoundsMiss(placed, _minObstacles, _maxObstacles);
        if (!bounded || miss == 0) return list;
        // The strict comparison keeps the earliest of equally close passes.
        if (miss < bestMiss) {
            bestMiss = miss;
            best = std::move(list);
        }
    }
    engine::Log::Warning(
        "LevelGenerator: no obstacle draw for level {} on route {} fits {} to {} obstacles after {} "
        "passes; the closest one ({} off) is kept",
        _level, _ids.WayId, _minObstacles, _maxObstacles, kMaxObstaclePasses, bestMiss);
    return best;
}

// Maps a place in the band's list to a whole-list id: with a band of {4, 7, 9}, 1 gives 7 and 3
// gives -1, which the caller treats as a missing template. Without a band the number is returned
// as it came.
int LevelGenerator::DrawnTemplate(int c) const {
    if (_drawnObstacles.empty()) return c;
    return c >= 0 && c < static_cast<int>(_drawnObstacles.size())
               ? _drawnObstacles[static_cast<std::size_t>(c)]
               : -1;
}

std::vector<bool> LevelGenerator::GenerateWindowIds() {
    std::vector<bool> ids;
    ids.reserve(_windows.size());
    // Every window gets its own draw, so any mix of shown and hidden ones can come up.
    for (std::size_t i = 0; i < _windows.size(); ++i) ids.push_back(engine::Random::Range(0, 2) == 0);
    return ids;
}

// ---- building ----

void LevelGenerator::BuildLevel() {
    // Without a route nothing is built, the windows included.
    Way* way = WayNow();
    if (!way) return;
    BuildObstacles(_ids.ObstacleIds);
    way->SetEnvironments(_ids.EnvironmentIds);
    BuildWindows(_ids.WindowIds);
    way->ClearPointsFromEndToLastEnemy();
}

// Walks the route in the order GenerateObstacles used and takes one id per stop that asks for an
// obstacle. With {2, -1, 5} the first such stop gets template 2, the second stays empty and the
// third gets template 5.
void LevelGenerator::BuildObstacles(const std::vector<int>& ids) {
    Way* way = WayNow();
    if (!way) return;
    std::size_t i = 0;
    for (const auto& ref : *way) {
        WayPoint* stop = ref.Get();
        if (!stop) continue;
        // A stop that already has an obstacle only has it switched on and uses up no id.
        if (Obstacle* placed = stop->Obstacle()) {
            placed->gameObject().SetActive(true);
            continue;
        }
        if (!stop->IsGenerateObstacle()) continue;
        // A list shorter than the route ends the walk here, and the later stops stay as the scene
        // has them.
        if (i >= ids.size()) break;
        const int e = ids[i++];
        if (e == -1) continue;
        Obstacle* pref = e >= 0 && e < static_cast<int>(_obstaclesPref.size())
                             ? _obstaclesPref[static_cast<std::size_t>(e)].Get()
                             : nullptr;
        if (!pref) {
            engine::Log::Error("LevelGenerator: obstacle template {} is missing; stop '{}' stays empty", e,
                               stop->Name());
            continue;
        }
        engine::Transform* at = stop->GeneratePoint();
        if (!at)
            engine::Log::Error(
                "LevelGenerator: stop '{}' has no generate point; its obstacle stands at the stop",
                stop->Name());
        const engine::Vector3 position = at ? at->Position() : stop->transform().Position();
        engine::GameObject& clone = Instantiate(pref->gameObject(), position, engine::Quaternion::Identity());
        engine::Transform& t = clone.transform();
        // Face the stop's move-to point horizontally; an obstacle that needs rotating faces the
        // stop itself instead.
        engine::Transform* point = stop->Point();
        engine::Vector3 face =
            pref->isNeedToRotate || !point ? stop->transform().Position() : point->Position();
        // Aiming at its own height turns the obstacle around the vertical axis only; a target
        // higher or lower would tilt it. For an obstacle at height 2, the point (5, 0, 3) becomes
        // (5, 2, 3).
        face.y = t.Position().y;
        t.LookAt(face);
        // Templates rest inactive in the scene; a built obstacle takes part in the level.
        clone.SetActive(true);
        Obstacle* built = clone.GetComponent<Obstacle>();
        if (!built) engine::Log::Error("LevelGenerator: a clone of obstacle template {} has no Obstacle", e);
        // The stop is given the clone's component and not the template's, so SetCountEnemy counts
        // the enemies of this copy.
        stop->SetObstacle(built);
    }
}

// Only switches windows on: a false entry, or a window beyond the end of the list, keeps the state
// the scene gave it.
void LevelGenerator::BuildWindows(const std::vector<bool>& ids) {
    for (std::size_t i = 0; i < _windows.size() && i < ids.size(); ++i) {
        if (!ids[i]) continue;
        if (engine::GameObject* window = _windows[i].Get()) window->SetActive(true);
    }
}

// Counts from zero over all stops, so calling it again does not add up.
void LevelGenerator::SetCountEnemy() {
    _enemyCount = 0;
    Way* way = WayNow();
    if (!way) return;
    for (const auto& ref : *way) {
        if (WayPoint* stop = ref.Get(); stop && stop->IsObstacle())
            _enemyCount += static_cast<int>(stop->Obstacle()->Enemies().size());
    }
}

// ---- play ----

Way* LevelGenerator::WayNow() const {
    // Gives null both for an id outside the list and for an empty slot, which is why callers test
    // the result before walking the route.
    if (_ids.WayId < 0 || _ids.WayId >= static_cast<int>(_ways.size())) return nullptr;
    return _ways[static_cast<std::size_t>(_ids.WayId)].Get();
}

Players::Bullet* LevelGenerator::GetNewBullet() {
    Players::Bullet* pref = _bulletPref.Get();
    if (!pref) {
        engine::Log::Error("LevelGenerator: no bullet template in the scene; the gun gets no bullet");
        return nullptr;
    }
    engine::GameObject& clone = Instantiate(pref->gameObject());
    return clone.GetComponent<Players::Bullet>();
}

void LevelGenerator::DecreaseEnemyCount() {
    // Held at zero because enemyCheck waits for exactly 0; a count of -1 would keep it waiting.
    if (_enemyCount > 0) --_enemyCount;
}

// Looks at the count once per frame and runs the action when it reaches 0. The test comes before
// the wait, so with no enemies left the action runs without a frame's delay.
engine::Routine LevelGenerator::enemyCheck(engine::Action _action) {
    // Runs on the caller's component; the generator may go first, so it is read through a Ref.
    engine::Ref<LevelGenerator> self(this);
    while (self && self->_enemyCount != 0) co_await engine::NextFrame{};
    // The loop also ends when the generator is gone, and in that case the action must not run.
    if (self && _action) _action();
}

// Win alone marks the layout finished. After a loss or an exit in mid-level the flag stays FALSE,
// and the next Awake offers the same layout again.
void LevelGenerator::ChangeGS(GameStatusType status) {
    if (status == GameStatusType::Win)
        engine::PlayerPrefs::SetInt(Constants::Prefs::LEVEL_IS_END, Constants::Number::TRUE);
}

}  // namespace Levels
