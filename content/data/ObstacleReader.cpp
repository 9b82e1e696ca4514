/*
 * Turns one entry of the obstacle list into an ObstacleDef: it is built up in a local and moved
 * into `data.obstacles` at the end. Nested readers append enemies, props and cover to that local
 * first; the clear is read after them because it is checked against the enemies and props found.
 * Problems go to the JsonReader and reading carries on, so an entry with bad members is still
 * appended, while a value that is no object adds nothing. Enemy and prop defaults are copied from
 * the tuning, which therefore has to be read before any obstacle.
 */
#include "content/data/ObstacleReader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/core/PrintableText.h"

namespace content {

using nlohmann::json;

namespace {

/// The digits of "enemy N", or nothing when `s` is not of that form. Read by hand: a regular
/// expression recurses once a character, and the file may hold a string of megabytes.
std::optional<std::string_view> EnemyDigits(std::string_view s) {
    // "enemy 12" gives "12"; "enemy ", "enemy -1" and "enemy 1a" give nothing. The result is a
    // view into the caller's string, so it must not outlive it.
    constexpr std::string_view kPrefix = "enemy ";
    if (!s.starts_with(kPrefix) || s.size() == kPrefix.size()) return std::nullopt;
    const std::string_view digits = s.substr(kPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits;
}

}  // namespace

void ReadCover(JsonReader& r, const json& v, const std::string& p, std::vector<CoverDef>& out) {
    const auto members = r.Object(v, p);
    if (!members) return;
    CoverDef c;
    const int kind = r.Choice(v, p, "kind", {"crate", "block", "car", "wall", "balcony"}, true);
    // The position in the list becomes the CoverKind value ("car" gives 2), so the names have to
    // stay in the order of the enumerators.
    if (kind >= 0) c.kind = static_cast<CoverKind>(kind);
    r.Vec3(v, p, "at", c.at, true);
    if (r.Vec3(v, p, "size", c.size, true, 60.0f)) {
        // The limit of Vec3 bounds the distance from zero on both sides, so a negative size gets
        // through it and is caught here, as zero is.
        if (c.size.x < 0.1f || c.size.y < 0.1f || c.size.z < 0.1f)
            r.Fail(JsonReader::Key(p, "size"),
                   "has a side under 0.1; a piece needs some bulk to stop a bullet");
    }
    r.Float(v, p, "yaw", c.yaw, -360.0f, 360.0f);
    out.push_back(c);
}

namespace {

void ReadEnemy(JsonReader& r, const json& v, const std::string& p, const EnemyValues& defaults,
               std::vector<EnemyDef>& out) {
    const auto members = r.Object(v, p);
    if (!members) return;
    EnemyDef e;
    // Copied before the reads below, so that a member the file leaves out keeps the tuning's
    // value.
    e.headBonus = defaults.headBonus;
    e.bodyBonus = defaults.bodyBonus;
    e.speed = defaults.speed;
    r.Vec3(v, p, "at", e.at, true, 30.0f);
    r.Float(v, p, "yaw", e.yaw, -360.0f, 360.0f);
    std::size_t walkCount = 0;
    r.List(
        v, p, "walk", false,
        [&](const json& w, const std::string& wp) {
            engine::Vector3 point;
            if (r.Vec3Value(w, wp, point, 30.0f)) e.walk.push_back(point);
        },
        &walkCount);
    // Tests the number of elements in the list, not `e.walk`, which lacks the points that failed.
    // With two points of which one is malformed, `e.walk` holds one but the count is 2, so the bad
    // point is the only problem reported.
    if (walkCount == 1)
        r.Fail(JsonReader::Key(p, "walk"), "has one point; a patrol needs two or more (or none)");
    r.Section(v, p, "cover", [&](const json& c, const std::string& cp) {
        // The presence of the section decides this, even if its points turn out to be bad; the
        // check against patrolling below relies on it.
        e.covered = true;
        r.Vec3(c, cp, "point", e.coverPoint, true, 30.0f);
        r.Vec3(c, cp, "point2", e.coverPoint2, true, 30.0f);
    });
    if (e.covered && !e.walk.empty()) r.Fail(p, "is both covered and patrolling; pick one");
    r.Int(v, p, "headBonus", e.headBonus, 0, 10000);
    r.Int(v, p, "bodyBonus", e.bodyBonus, 0, 10000);
    r.Float(v, p, "speed", e.speed, 0.1f, 20.0f);
    out.push_back(e);
}

void ReadProp(JsonReader& r, const json& v, const std::string& p, const ExplosionValues& defaults,
              std::vector<PropDef>& out) {
    const auto members = r.Object(v, p);
    if (!members) return;
    PropDef prop;
    prop.strong = defaults.strong;
    prop.timeToUnActive = defaults.timeToUnActive;
    prop.blastRadius = defaults.blastRadius;
    // The index is not needed with a single kind, but the call still marks "kind" as read and
    // reports a missing or unknown one.
    r.Choice(v, p, "kind", {"barrel"}, true);
    r.Vec3(v, p, "at", prop.at, true, 30.0f);
    r.Float(v, p, "strong", prop.strong, 0.0f, 100000.0f);
    r.Float(v, p, "timeToUnActive", prop.timeToUnActive, 0.1f, 10.0f);
    r.Float(v, p, "blastRadius", prop.blastRadius, 0.5f, 10.0f);
    out.push_back(prop);
}

// Takes the whole obstacle because the clear refers to its other parts: `o.enemies` and `o.props`
// must be filled before this is called.
void ReadClear(JsonReader& r, const json& v, const std::string& p, ObstacleDef& o) {
    const auto members = r.Object(v, p);
    if (!members) return;
    const int how = r.Choice(v, p, "how", {"line", "prop", "steer"}, true);
    // As with cover, the order of the names is the order of the ClearKind values. On a bad name
    // the kind keeps its default, and the checks at the end use that.
    if (how >= 0) o.clear.kind = static_cast<ClearKind>(how);
    r.String(v, p, "note", o.clear.note);
    std::size_t written = 0;
    r.List(
        v, p, "path", false,
        [&](const json& item, const std::string& ip) {
            PathPoint point;
            if (item.is_string()) {
                // "enemy N": the chest of enemy N where it stands at that moment.
                const std::string& s = item.get_ref<const std::string&>();
                const std::optional<std::string_view> digits = EnemyDigits(s);
                if (!digits) {
                    r.Fail(ip, Quote(s) + " is neither a point [x, y, z] nor \"enemy N\"");
                    return;
                }
                int enemy = -1;
                const auto [end, error] =
                    std::from_chars(digits->data(), digits->data() + digits->size(), enemy);
                // Enemies count from 0: with two of them "enemy 1" is accepted and "enemy 2" is
                // not. The text is digits only, so no sign can appear, but a number too large for
                // an int makes from_chars return an error and is reported the same way.
                if (error != std::errc() || end != digits->data() + digits->size() ||
                    enemy >= static_cast<int>(o.enemies.size())) {
                    r.Fail(ip, "names enemy " + engine::PrintableText(*digits, engine::kQuotedValueMaxBytes) +
                                   " of an obstacle with " + std::to_string(o.enemies.size()) + " enemies");
                    return;
                }
                point.enemy = enemy;
            } else {
                engine::Vector3 at;
                if (!r.Vec3Value(item, ip, at, 30.0f)) return;
                point.point = at;
            }
            o.clear.path.push_back(point);
        },
        &written);
    if (o.clear.kind == ClearKind::Prop && o.props.empty())
        r.Fail(JsonReader::Key(p, "how"), "is \"prop\" but the obstacle has no prop");
    // Counts the elements as written, so a path whose points were all rejected is not called empty
    // as well. A path left out does count as empty.
    if (o.clear.kind == ClearKind::Steer && written == 0)
        r.Fail(JsonReader::Key(p, "path"), "is empty; a steered clear says where the bullet goes");
}

}  // namespace

void ReadObstacle(JsonReader& r, const json& v, const std::string& p, const Tuning& t, ContentData& data) {
    const auto members = r.Object(v, p);
    if (!members) return;
    ObstacleDef o;
    if (r.String(v, p, "name", o.name, true) && o.name.empty())
        r.Fail(JsonReader::Key(p, "name"), "is empty");
    // The obstacle is not in `data` yet, so it cannot match itself. An empty name was reported
    // above and is skipped here.
    if (!o.name.empty() && data.FindObstacle(o.name) >= 0)
        r.Fail(JsonReader::Key(p, "name"), Quote(o.name) + " is used by an earlier obstacle");
    r.Bool(v, p, "isNeedToRotate", o.isNeedToRotate);
    r.Float(v, p, "timeToKill", o.timeToKill, 0.0f, 10.0f, true);
    r.Vec3(v, p, "shotPoint", o.shotPoint, true, 30.0f);
    if (const json* view = r.Member(v, p, "view", true)) {
        const std::string vp = JsonReader::Key(p, "view");
        // The inner handle closes at the end of this block, so unread members of "view" are
        // reported before the enemies are read.
        if (const auto viewMembers = r.Object(*view, vp)) {
            r.Vec3(*view, vp, "at", o.viewAt, true, 40.0f);
            r.Vec3(*view, vp, "lookAt", o.viewLookAt, true, 40.0f);
            // Compares the squared distance: 0.01 stands for points 0.1 apart. Closer than that,
            // they give no usable direction to look in.
            if ((o.viewAt - o.viewLookAt).SqrMagnitude() < 0.01f) r.Fail(vp, "looks at its own position");
        }
    }
    std::size_t enemies = 0;
    r.List(
        v, p, "enemies", true,
        [&](const json& e, const std::string& ep) { ReadEnemy(r, e, ep, t.enemy, o.enemies); }, &enemies);
    // A missing list was already reported by List, so this asks for the member as optional and
    // adds a problem only when it is there but empty.
    if (r.Member(v, p, "enemies", false) && enemies == 0)
        r.Fail(JsonReader::Key(p, "enemies"),
               "is empty; an obstacle holds the player only while it has enemies");
    r.List(v, p, "props", false,
           [&](const json& e, const std::string& ep) { ReadProp(r, e, ep, t.explosion, o.props); });
    r.List(v, p, "cover", false, [&](const json& e, const std::string& ep) { ReadCover(r, e, ep, o.cover); });
    // Has to follow the enemies and props: "enemy N" is checked against the number of enemies
    // read, and a "prop" clear against the props.
    if (const json* c = r.Member(v, p, "clear", true)) ReadClear(r, *c, JsonReader::Key(p, "clear"), o);
    data.obstacles.push_back(std::move(o));
}

}  // namespace content
