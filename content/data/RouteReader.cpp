/*
 * Turns the scenery sets and routes of the designers' JSON into entries of ContentData, replacing
 * names by indices on the way. Wall colours, obstacles and scenery sets must already be in `data`
 * when something refers to them, so the order of reading matters. After a complaint the readers
 * carry on with the next member instead of returning, which lets one pass report several mistakes.
 * A faulty set, route or stop is therefore still appended, and the result is fit for use only when
 * `r` has no failures.
 */
#include "content/data/RouteReader.h"

#include <algorithm>
#include <sstream>

#include "content/data/ObstacleReader.h"

namespace content {

using nlohmann::json;

void ReadScenerySet(JsonReader& r, const json& v, const std::string& p, ContentData& data) {
    const auto members = r.Object(v, p);
    if (!members) return;
    ScenerySetDef set;
    if (r.String(v, p, "name", set.name, true) && set.name.empty())
        r.Fail(JsonReader::Key(p, "name"), "is empty");
    // Routes pick a set by name and take the first match, so a second set of the same name could
    // never be reached. Empty names are skipped here because they were reported above.
    for (const auto& other : data.scenerySets) {
        if (!set.name.empty() && other.name == set.name)
            r.Fail(JsonReader::Key(p, "name"), Quote(set.name) + " is used by an earlier set");
    }
    std::size_t count = 0;
    r.List(
        v, p, "variants", true,
        [&](const json& item, const std::string& ip) {
            const auto variantMembers = r.Object(item, ip);
            if (!variantMembers) return;
            SceneryVariantDef variant;
            // The position of the word becomes the enum value, so this list must keep the order of
            // SceneryKind: "trees" is 2. A negative result leaves the default kind.
            const int kind = r.Choice(item, ip, "kind", {"building", "kiosk", "trees", "tank"});
            if (kind >= 0) variant.kind = static_cast<SceneryKind>(kind);
            if (r.Vec3(item, ip, "size", variant.size, true, 200.0f)) {
                if (variant.size.x < 0.5f || variant.size.y < 0.5f || variant.size.z < 0.5f)
                    r.Fail(JsonReader::Key(ip, "size"), "has a side under 0.5");
            }
            // The upper bound is the last index of wallColors: with 8 colours the range is 0 to 7.
            // The size is cast before the subtraction so that an empty list gives -1 and not a
            // huge unsigned number.
            r.Int(item, ip, "color", variant.color, 0, static_cast<int>(data.wallColors.size()) - 1);
            const int roof = r.Choice(item, ip, "roof", {"none", "rim", "tank", "antenna", "sign"});
            // Only a matched word gets here, so the member exists and is a string; operator[] on a
            // const json must not be given a missing key.
            if (roof >= 0) variant.roof = item["roof"].get<std::string>();
            r.Float(item, ip, "base", variant.base, 0.0f, 100.0f);
            set.variants.push_back(variant);
        },
        &count);
    // Tests the count given by List, since set.variants lacks the items that were not objects.
    if (count < 2 || count > 4)
        r.Fail(JsonReader::Key(p, "variants"),
               "has " + std::to_string(count) + " variants; a slot offers 2 to 4");
    data.scenerySets.push_back(std::move(set));
}

namespace {

// A missing or unknown side comes back as Left, so the caller still gets a valid value to go on
// with.
Side ReadSide(JsonReader& r, const json& v, const std::string& p) {
    return r.Choice(v, p, "side", {"left", "right"}, true) == 1 ? Side::Right : Side::Left;
}

void ReadStop(JsonReader& r, const json& v, const std::string& p, const ContentData& data, RouteDef& route) {
    const auto members = r.Object(v, p);
    if (!members) return;
    StopDef s;
    r.FloorPoint(v, p, "at", s.at, true);
    const bool hasLook = r.FloorPoint(v, p, "lookAt", s.lookAt);
    // Without a usable lookAt the stop faces 5 units along +z: a stop at (1, 0, 10) looks at (1,
    // 0, 15).
    if (!hasLook) s.lookAt = s.at + engine::Vector3{0.0f, 0.0f, 5.0f};
    r.Bool(v, p, "generate", s.generate);
    r.Bool(v, p, "isUp", s.isUp);
    std::string name;
    if (r.String(v, p, "obstacle", name)) {
        const int index = data.FindObstacle(name);
        if (index < 0)
            r.Fail(JsonReader::Key(p, "obstacle"), "names " + Quote(name) + ", which no obstacle is called");
        else
            s.obstacle = index;
    }
    // The obstacle's position is demanded only of a stop that will hold one. An unknown name
    // leaves s.obstacle empty, so a misspelt obstacle does not also bring a complaint about
    // obstacleAt.
    const bool holds = s.obstacle.has_value() || s.generate;
    const bool hasPoint = r.FloorPoint(v, p, "obstacleAt", s.obstacleAt, holds);
    // The height is the y of obstacleAt and so counts in the distance below: from a stop at y 0,
    // an obstacle 6 along the floor and 8 up is 10 away.
    r.Float(v, p, "height", s.obstacleAt.y, 0.0f, 10.0f);
    if (hasPoint && holds) {
        const float d = engine::Vector3::Distance(s.at, s.obstacleAt);
        if (d < 6.0f || d > 16.0f) {
            std::ostringstream msg;
            msg << "stands " << d
                << " from the stop; obstacles stand 6 to 16 away (a shot needs room to steer)";
            r.Fail(JsonReader::Key(p, "obstacleAt"), msg.str());
        }
    }
    if (s.obstacle && s.generate)
        r.Fail(p, "has a placed obstacle and is a generation stop; a stop holds one");
    if (s.isUp && !s.generate)
        r.Fail(JsonReader::Key(p, "isUp"), "is set on a stop the generator never fills");
    route.stops.push_back(s);
}

}  // namespace

void ReadRoute(JsonReader& r, const json& v, const std::string& p, ContentData& data) {
    const auto members = r.Object(v, p);
    if (!members) return;
    RouteDef route;
    r.String(v, p, "name", route.name, true);
    // As with a variant's kind, the words must stay in the order of the Theme enum.
    const int theme = r.Choice(v, p, "theme", {"street", "rooftop"});
    if (theme >= 0) route.theme = static_cast<Theme>(theme);
    r.Float(v, p, "halfWidth", route.halfWidth, 3.0f, 40.0f);
    r.Float(v, p, "length", route.length, 0.0f, 200.0f);
    std::size_t stops = 0;
    r.List(
        v, p, "stops", true, [&](const json& s, const std::string& sp) { ReadStop(r, s, sp, data, route); },
        &stops);
    // Looks for the member again so that only a list that is there is called empty; a missing one
    // is left to the List call above.
    if (r.Member(v, p, "stops", false) && stops == 0) r.Fail(JsonReader::Key(p, "stops"), "is empty");
    r.List(v, p, "scenery", false, [&](const json& s, const std::string& sp) {
        const auto slotMembers = r.Object(s, sp);
        if (!slotMembers) return;
        ScenerySlotDef slot;
        std::string set;
        if (r.String(s, sp, "set", set, true)) {
            auto it = std::find_if(data.scenerySets.begin(), data.scenerySets.end(),
                                   [&](const ScenerySetDef& d) { return d.name == set; });
            // An unknown set leaves slot.set at its default, and the slot is still appended below.
            if (it == data.scenerySets.end())
                r.Fail(JsonReader::Key(sp, "set"), "names " + Quote(set) + ", which no set is called");
            else
                slot.set = static_cast<int>(it - data.scenerySets.begin());
        }
        slot.side = ReadSide(r, s, sp);
        r.Float(s, sp, "z", slot.z, -100.0f, 2000.0f, true);
        route.scenery.push_back(slot);
    });
    r.List(v, p, "windows", false, [&](const json& s, const std::string& sp) {
        const auto windowMembers = r.Object(s, sp);
        if (!windowMembers) return;
        WindowDef w;
        w.side = ReadSide(r, s, sp);
        r.Float(s, sp, "z", w.z, -100.0f, 2000.0f, true);
        r.Float(s, sp, "y", w.y, 0.5f, 60.0f);
        route.windows.push_back(w);
    });
    r.List(v, p, "decor", false,
           [&](const json& s, const std::string& sp) { ReadCover(r, s, sp, route.decor); });
    data.routes.push_back(std::move(route));
}

}  // namespace content
