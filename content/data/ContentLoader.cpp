#include "content/data/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>

#include "content/data/ContentLimits.h"
#include "content/data/ContentText.h"
#include "engine/core/Log.h"

#ifndef SLOWSHOT_CONTENT_DIR
#define SLOWSHOT_CONTENT_DIR "content"
#endif

namespace content {

namespace {

using nlohmann::json;

/// Levels 1 to 20 play routes 0 to 19; later levels draw from route 6 up to the second last.
constexpr int kFixedRoutes = 20;
constexpr int kFirstDrawnRoute = 6;
constexpr int kMinRoutes = 24;
constexpr int kMinObstacles = 8;
constexpr std::size_t kMaxShownProblems = 20;

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

std::string TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

/// Walks the document with the JSON pointer of every value at hand, collecting problems.
class Reader {
public:
    explicit Reader(std::vector<ContentProblem>& problems) : m_problems(problems) {}

    void Fail(const std::string& path, std::string problem) {
        m_problems.push_back({path, std::move(problem)});
    }
    bool Clean() const { return m_problems.empty(); }

    static std::string Key(const std::string& path, const std::string& key) { return path + "/" + key; }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "/" + std::to_string(i);
    }

    /// `j` must be an object whose members are all in `allowed` (a typo is a problem, not a silent
    /// default).
    bool Object(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) {
            Fail(path, "should be an object, not " + TypeName(j));
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) Fail(Key(path, it.key()), "is not a member this object knows");
        }
        return true;
    }

    const json* Member(const json& obj, const std::string& path, const char* key, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(Key(path, key), "is missing");
            return nullptr;
        }
        return &*it;
    }

    void Float(const json& obj, const std::string& path, const char* key, float& out, float lo, float hi,
               bool required = false) {
        const json* v = Member(obj, path, key, required);
        if (!v) return;
        if (!v->is_number()) {
            Fail(Key(path, key), "should be a number, not " + TypeName(*v));
            return;
        }
        const double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream s;
            s << "is " << d << ", outside " << lo << " to " << hi;
            Fail(Key(path, key), s.str());
            return;
        }
        out = static_cast<float>(d);
    }

    /// An exclusive upper bound, for values that must stay strictly below it.
    void FloatBelow(const json& obj, const std::string& path, const char* key, float& out, float lo,
                    float below) {
        const json* v = Member(obj, path, key, false);
        if (!v) return;
        if (!v->is_number()) {
            Fail(Key(path, key), "should be a number, not " + TypeName(*v));
            return;
        }
        const double d = v->get<double>();
        // Compared as the float the game holds: 0.3 written in the file is 0.3f in the scene.
        const float f = static_cast<float>(d);
        if (!std::isfinite(d) || f <= lo || f >= below) {
            std::ostringstream s;
            s << "is " << d << ", but must lie above " << lo << " and below " << below;
            Fail(Key(path, key), s.str());
            return;
        }
        out = static_cast<float>(d);
    }

    void Int(const json& obj, const std::string& path, const char* key, int& out, int lo, int hi,
             bool required = false) {
        const json* v = Member(obj, path, key, required);
        if (!v) return;
        if (!v->is_number_integer()) {
            Fail(Key(path, key), "should be a whole number, not " + TypeName(*v));
            return;
        }
        // A whole number beyond what int64 holds is read unsigned: too large whatever the range.
        const bool huge = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX);
        const auto i = huge ? INT64_MAX : v->get<std::int64_t>();
        if (huge || i < lo || i > hi) {
            Fail(Key(path, key), "is " + (huge ? v->dump() : std::to_string(i)) + ", outside " +
                                     std::to_string(lo) + " to " + std::to_string(hi));
            return;
        }
        out = static_cast<int>(i);
    }

    void Bool(const json& obj, const std::string& path, const char* key, bool& out) {
        const json* v = Member(obj, path, key, false);
        if (!v) return;
        if (!v->is_boolean()) {
            Fail(Key(path, key), "should be true or false, not " + TypeName(*v));
            return;
        }
        out = v->get<bool>();
    }

    bool String(const json& obj, const std::string& path, const char* key, std::string& out,
                bool required = false) {
        const json* v = Member(obj, path, key, required);
        if (!v) return false;
        if (!v->is_string()) {
            Fail(Key(path, key), "should be a string, not " + TypeName(*v));
            return false;
        }
        out = v->get<std::string>();
        return true;
    }

    /// One of `names` (written in the file as they stand); returns its index, or -1.
    int Choice(const json& obj, const std::string& path, const char* key,
               std::initializer_list<const char*> names, bool required = false) {
        std::string s;
        if (!String(obj, path, key, s, required)) return -1;
        int i = 0;
        std::string list;
        for (const char* n : names) {
            if (s == n) return i;
            list += (i ? ", " : "") + Quote(n);
            ++i;
        }
        Fail(Key(path, key), Quote(s) + " is not one of " + list);
        return -1;
    }

    /// [x, y, z] with every coordinate within `limit` of zero.
    bool Vec3Value(const json& v, const std::string& path, engine::Vector3& out, float limit = 500.0f) {
        if (!v.is_array() || v.size() != 3) {
            Fail(path, "should be a list of three numbers [x, y, z], not " +
                           (v.is_array() ? "a list of " + std::to_string(v.size()) : TypeName(v)));
            return false;
        }
        float c[3];
        for (std::size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
                std::fabs(v[i].get<double>()) > limit) {
                Fail(Index(path, i),
                     "should be a number within " + std::to_string(static_cast<int>(limit)) + " of zero");
                return false;
            }
            c[i] = v[i].get<float>();
        }
        out = {c[0], c[1], c[2]};
        return true;
    }

    bool Vec3(const json& obj, const std::string& path, const char* key, engine::Vector3& out,
              bool required = false, float limit = 500.0f) {
        const json* v = Member(obj, path, key, required);
        return v && Vec3Value(*v, Key(path, key), out, limit);
    }

    /// [x, z] on the route's floor (y = 0).
    bool FloorPoint(const json& obj, const std::string& path, const char* key, engine::Vector3& out,
                    bool required = false) {
        const json* v = Member(obj, path, key, required);
        if (!v) return false;
        const std::string p = Key(path, key);
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
            Fail(p, "should be a floor point [x, z] of two numbers");
            return false;
        }
        const double x = (*v)[0].get<double>(), z = (*v)[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 500 || std::fabs(z) > 2000) {
            Fail(p, "lies outside the route's frame (|x| up to 500, |z| up to 2000)");
            return false;
        }
        out = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
        return true;
    }

    /// Calls `each` for the elements of the list `key` (a missing list is empty, unless required).
    void List(const json& obj, const std::string& path, const char* key, bool required,
              const std::function<void(const json&, const std::string&)>& each,
              std::size_t* count = nullptr) {
        const json* v = Member(obj, path, key, required);
        if (count) *count = 0;
        if (!v) return;
        if (!v->is_array()) {
            Fail(Key(path, key), "should be a list, not " + TypeName(*v));
            return;
        }
        if (count) *count = v->size();
        for (std::size_t i = 0; i < v->size(); ++i) each((*v)[i], Index(Key(path, key), i));
    }

private:
    std::vector<ContentProblem>& m_problems;
};

// ---- tuning ----

void ReadClips(Reader& r, const json& obj, const std::string& path, engine::HumanoidClipLengths& clips) {
    const json* v = r.Member(obj, path, "clips", false);
    if (!v) return;
    const std::string p = Reader::Key(path, "clips");
    if (!r.Object(*v, p, {"run", "walk", "stay", "fire", "dead", "standUp", "dance"})) return;
    r.Float(*v, p, "run", clips.run, 0.05f, 10.0f);
    r.Float(*v, p, "walk", clips.walk, 0.05f, 10.0f);
    r.Float(*v, p, "stay", clips.stay, 0.05f, 10.0f);
    r.Float(*v, p, "fire", clips.fire, 0.05f, 10.0f);
    r.Float(*v, p, "dead", clips.dead, 0.05f, 10.0f);
    r.Float(*v, p, "standUp", clips.standUp, 0.05f, 10.0f);
    r.Float(*v, p, "dance", clips.dance, 0.05f, 10.0f);
}

/// Runs `read` on the object member `key` when present.
void Section(Reader& r, const json& obj, const std::string& path, const char* key,
             std::initializer_list<const char*> allowed,
             const std::function<void(const json&, const std::string&)>& read) {
    const json* v = r.Member(obj, path, key, false);
    if (!v) return;
    const std::string p = Reader::Key(path, key);
    if (r.Object(*v, p, allowed)) read(*v, p);
}

void ReadTuning(Reader& r, const json& obj, const std::string& path, Tuning& t) {
    if (!r.Object(obj, path,
                  {"slowlyTime", "levelConst", "player", "enemy", "gun", "camera", "bullet", "explosion",
                   "generator", "ads", "bonus", "confetti", "joystick", "tutorial"}))
        return;
    // The runner ends the slow motion on a finger lift only below 0.3.
    r.FloatBelow(obj, path, "slowlyTime", t.slowlyTime, 0.0f, 0.3f);
    Section(r, obj, path, "levelConst",
            {"distToTarget", "minDistToRotate", "minDistToMove", "maxDistToPlayer"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "distToTarget", t.levelConst.distToTarget, 0.05f, 10.0f);
                r.Float(v, p, "minDistToRotate", t.levelConst.minDistToRotate, 0.1f, 45.0f);
                r.Float(v, p, "minDistToMove", t.levelConst.minDistToMove, 0.001f, 1.0f);
                r.Float(v, p, "maxDistToPlayer", t.levelConst.maxDistToPlayer, 0.0f, 20.0f);
            });
    Section(r, obj, path, "player", {"speed", "clips"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "speed", t.player.speed, 0.5f, 30.0f);
        ReadClips(r, v, p, t.player.clips);
    });
    Section(r, obj, path, "enemy", {"speed", "headBonus", "bodyBonus", "timeToFire", "clips"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "speed", t.enemy.speed, 0.1f, 20.0f);
                r.Int(v, p, "headBonus", t.enemy.headBonus, 0, 10000);
                r.Int(v, p, "bodyBonus", t.enemy.bodyBonus, 0, 10000);
                r.Float(v, p, "timeToFire", t.enemy.timeToFire, 0.0f, 5.0f);
                ReadClips(r, v, p, t.enemy.clips);
            });
    Section(r, obj, path, "gun", {"timeToFire"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "timeToFire", t.gunTimeToFire, 0.0f, 2.0f);
    });
    Section(r, obj, path, "camera",
            {"speed", "speedRotation", "fieldOfView", "startAt", "startLookAt", "followAt", "followLookAt",
             "aimAt"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "speed", t.camera.speed, 0.1f, 60.0f);
                r.Float(v, p, "speedRotation", t.camera.speedRotation, 0.1f, 60.0f);
                r.Float(v, p, "fieldOfView", t.camera.fieldOfView, 20.0f, 120.0f);
                r.Vec3(v, p, "startAt", t.camera.startAt, false, 100.0f);
                r.Vec3(v, p, "startLookAt", t.camera.startLookAt, false, 100.0f);
                r.Vec3(v, p, "followAt", t.camera.followAt, false, 30.0f);
                r.Vec3(v, p, "followLookAt", t.camera.followLookAt, false, 30.0f);
                r.Vec3(v, p, "aimAt", t.camera.aimAt, false, 10.0f);
            });
    Section(r, obj, path, "bullet", {"maxDistance", "speedRotationWind"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "maxDistance", t.bullet.maxDistance, 0.0f, 500.0f);
                r.Float(v, p, "speedRotationWind", t.bullet.speedRotationWind, 0.0f, 10000.0f);
            });
    Section(r, obj, path, "explosion", {"strong", "timeToUnActive", "blastRadius"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "strong", t.explosion.strong, 0.0f, 100000.0f);
                r.Float(v, p, "timeToUnActive", t.explosion.timeToUnActive, 0.1f, 10.0f);
                r.Float(v, p, "blastRadius", t.explosion.blastRadius, 0.5f, 10.0f);
            });
    Section(r, obj, path, "generator",
            {"startLevelCount", "percentObstacles", "minObstacles", "maxObstacles", "bands"},
            [&](const json& v, const std::string& p) {
                GeneratorValues& g = t.generator;
                r.Int(v, p, "startLevelCount", g.startLevelCount, 0, 100000);
                r.Float(v, p, "percentObstacles", g.percentObstacles, 0.0f, 1.0f);
                r.Int(v, p, "minObstacles", g.minObstacles, 0, 100);
                r.Int(v, p, "maxObstacles", g.maxObstacles, 0, 100);
                // The routes and obstacles a band names are looked up once they are read.
                r.List(v, p, "bands", false, [&](const json& b, const std::string& bp) {
                    if (!r.Object(b, bp,
                                  {"first", "last", "every", "percentObstacles", "minObstacles",
                                   "maxObstacles", "routes", "obstacles", "note"}))
                        return;
                    GeneratorBand band;
                    band.percentObstacles = g.percentObstacles;
                    band.minObstacles = g.minObstacles;
                    band.maxObstacles = g.maxObstacles;
                    r.Int(b, bp, "first", band.first, 1, 100000, true);
                    r.Int(b, bp, "last", band.last, band.first, 2147483647);
                    r.Int(b, bp, "every", band.every, 1, 1000);
                    r.Float(b, bp, "percentObstacles", band.percentObstacles, 0.0f, 1.0f);
                    r.Int(b, bp, "minObstacles", band.minObstacles, 0, 100);
                    r.Int(b, bp, "maxObstacles", band.maxObstacles, 0, 100);
                    g.bands.push_back(band);
                });
            });
    Section(r, obj, path, "ads", {"minutesToInterstitial"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "minutesToInterstitial", t.minutesToInterstitial, 0.0f, 120.0f);
    });
    Section(r, obj, path, "bonus", {"addPosUp", "timeToAddPos"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "addPosUp", t.bonus.addPosUp, 0.0f, 2000.0f);
        r.Float(v, p, "timeToAddPos", t.bonus.timeToAddPos, 0.05f, 10.0f);
    });
    Section(r, obj, path, "confetti", {"timeToNext"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "timeToNext", t.confettiTimeToNext, 0.05f, 10.0f);
    });
    Section(r, obj, path, "joystick",
            {"handleRange", "deadZone", "axisOptions", "snapX", "snapY", "moveThreshold"},
            [&](const json& v, const std::string& p) {
                r.Float(v, p, "handleRange", t.joystick.handleRange, 0.0f, 10.0f);
                r.Float(v, p, "deadZone", t.joystick.deadZone, 0.0f, 1.0f);
                const int axis = r.Choice(v, p, "axisOptions", {"Both", "Horizontal", "Vertical"});
                if (axis >= 0) t.joystick.axisOptions = v["axisOptions"].get<std::string>();
                r.Bool(v, p, "snapX", t.joystick.snapX);
                r.Bool(v, p, "snapY", t.joystick.snapY);
                r.Float(v, p, "moveThreshold", t.joystick.moveThreshold, 0.0f, 10.0f);
            });
    Section(r, obj, path, "tutorial", {"arrowTime"}, [&](const json& v, const std::string& p) {
        r.Float(v, p, "arrowTime", t.tutorial.arrowTime, 0.1f, 10.0f);
    });
}

// ---- obstacles ----

void ReadCover(Reader& r, const json& v, const std::string& p, std::vector<CoverDef>& out) {
    if (!r.Object(v, p, {"kind", "at", "size", "yaw"})) return;
    CoverDef c;
    const int kind = r.Choice(v, p, "kind", {"crate", "block", "car", "wall", "balcony"}, true);
    if (kind >= 0) c.kind = static_cast<CoverKind>(kind);
    r.Vec3(v, p, "at", c.at, true);
    if (r.Vec3(v, p, "size", c.size, true, 60.0f)) {
        if (c.size.x < 0.1f || c.size.y < 0.1f || c.size.z < 0.1f)
            r.Fail(Reader::Key(p, "size"), "has a side under 0.1; a piece needs some bulk to stop a bullet");
    }
    r.Float(v, p, "yaw", c.yaw, -360.0f, 360.0f);
    out.push_back(c);
}

void ReadEnemy(Reader& r, const json& v, const std::string& p, const EnemyValues& defaults,
               std::vector<EnemyDef>& out) {
    if (!r.Object(v, p, {"at", "yaw", "walk", "cover", "headBonus", "bodyBonus", "speed"})) return;
    EnemyDef e;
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
    if (walkCount == 1) r.Fail(Reader::Key(p, "walk"), "has one point; a patrol needs two or more (or none)");
    if (const json* c = r.Member(v, p, "cover", false)) {
        const std::string cp = Reader::Key(p, "cover");
        if (r.Object(*c, cp, {"point", "point2"})) {
            e.covered = true;
            r.Vec3(*c, cp, "point", e.coverPoint, true, 30.0f);
            r.Vec3(*c, cp, "point2", e.coverPoint2, true, 30.0f);
        }
    }
    if (e.covered && !e.walk.empty()) r.Fail(p, "is both covered and patrolling; pick one");
    r.Int(v, p, "headBonus", e.headBonus, 0, 10000);
    r.Int(v, p, "bodyBonus", e.bodyBonus, 0, 10000);
    r.Float(v, p, "speed", e.speed, 0.1f, 20.0f);
    out.push_back(e);
}

void ReadProp(Reader& r, const json& v, const std::string& p, const ExplosionValues& defaults,
              std::vector<PropDef>& out) {
    if (!r.Object(v, p, {"kind", "at", "strong", "timeToUnActive", "blastRadius"})) return;
    PropDef prop;
    prop.strong = defaults.strong;
    prop.timeToUnActive = defaults.timeToUnActive;
    prop.blastRadius = defaults.blastRadius;
    r.Choice(v, p, "kind", {"barrel"}, true);
    r.Vec3(v, p, "at", prop.at, true, 30.0f);
    r.Float(v, p, "strong", prop.strong, 0.0f, 100000.0f);
    r.Float(v, p, "timeToUnActive", prop.timeToUnActive, 0.1f, 10.0f);
    r.Float(v, p, "blastRadius", prop.blastRadius, 0.5f, 10.0f);
    out.push_back(prop);
}

void ReadClear(Reader& r, const json& v, const std::string& p, ObstacleDef& o) {
    if (!r.Object(v, p, {"how", "path", "note"})) return;
    const int how = r.Choice(v, p, "how", {"line", "prop", "steer"}, true);
    if (how >= 0) o.clear.kind = static_cast<ClearKind>(how);
    r.String(v, p, "note", o.clear.note);
    std::size_t written = 0;
    r.List(
        v, p, "path", false,
        [&](const json& item, const std::string& ip) {
            PathPoint point;
            if (item.is_string()) {
                // "enemy N": the chest of enemy N where it stands at that moment.
                static const std::regex kEnemy(R"(enemy (\d+))");
                std::smatch m;
                const std::string s = item.get<std::string>();
                if (!std::regex_match(s, m, kEnemy)) {
                    r.Fail(ip, Quote(s) + " is neither a point [x, y, z] nor \"enemy N\"");
                    return;
                }
                point.enemy = std::atoi(m[1].str().c_str());
                if (point.enemy >= static_cast<int>(o.enemies.size())) {
                    r.Fail(ip, "names enemy " + m[1].str() + " of an obstacle with " +
                                   std::to_string(o.enemies.size()) + " enemies");
                    return;
                }
            } else {
                engine::Vector3 at;
                if (!r.Vec3Value(item, ip, at, 30.0f)) return;
                point.point = at;
            }
            o.clear.path.push_back(point);
        },
        &written);
    if (o.clear.kind == ClearKind::Prop && o.props.empty())
        r.Fail(Reader::Key(p, "how"), "is \"prop\" but the obstacle has no prop");
    if (o.clear.kind == ClearKind::Steer && written == 0)
        r.Fail(Reader::Key(p, "path"), "is empty; a steered clear says where the bullet goes");
}

void ReadObstacle(Reader& r, const json& v, const std::string& p, const Tuning& t, ContentData& data) {
    if (!r.Object(v, p,
                  {"name", "isNeedToRotate", "timeToKill", "shotPoint", "view", "enemies", "props", "cover",
                   "clear"}))
        return;
    ObstacleDef o;
    if (r.String(v, p, "name", o.name, true) && o.name.empty()) r.Fail(Reader::Key(p, "name"), "is empty");
    if (!o.name.empty() && data.FindObstacle(o.name) >= 0)
        r.Fail(Reader::Key(p, "name"), Quote(o.name) + " is used by an earlier obstacle");
    r.Bool(v, p, "isNeedToRotate", o.isNeedToRotate);
    r.Float(v, p, "timeToKill", o.timeToKill, 0.0f, 10.0f, true);
    r.Vec3(v, p, "shotPoint", o.shotPoint, true, 30.0f);
    if (const json* view = r.Member(v, p, "view", true)) {
        const std::string vp = Reader::Key(p, "view");
        if (r.Object(*view, vp, {"at", "lookAt"})) {
            r.Vec3(*view, vp, "at", o.viewAt, true, 40.0f);
            r.Vec3(*view, vp, "lookAt", o.viewLookAt, true, 40.0f);
            if ((o.viewAt - o.viewLookAt).SqrMagnitude() < 0.01f) r.Fail(vp, "looks at its own position");
        }
    }
    std::size_t enemies = 0;
    r.List(
        v, p, "enemies", true,
        [&](const json& e, const std::string& ep) { ReadEnemy(r, e, ep, t.enemy, o.enemies); }, &enemies);
    if (r.Member(v, p, "enemies", false) && enemies == 0)
        r.Fail(Reader::Key(p, "enemies"), "is empty; an obstacle holds the player only while it has enemies");
    r.List(v, p, "props", false,
           [&](const json& e, const std::string& ep) { ReadProp(r, e, ep, t.explosion, o.props); });
    r.List(v, p, "cover", false, [&](const json& e, const std::string& ep) { ReadCover(r, e, ep, o.cover); });
    if (const json* c = r.Member(v, p, "clear", true)) ReadClear(r, *c, Reader::Key(p, "clear"), o);
    data.obstacles.push_back(std::move(o));
}

// ---- scenery ----

void ReadScenerySet(Reader& r, const json& v, const std::string& p, ContentData& data) {
    if (!r.Object(v, p, {"name", "variants"})) return;
    ScenerySetDef set;
    if (r.String(v, p, "name", set.name, true) && set.name.empty())
        r.Fail(Reader::Key(p, "name"), "is empty");
    for (const auto& other : data.scenerySets) {
        if (!set.name.empty() && other.name == set.name)
            r.Fail(Reader::Key(p, "name"), Quote(set.name) + " is used by an earlier set");
    }
    std::size_t count = 0;
    r.List(
        v, p, "variants", true,
        [&](const json& item, const std::string& ip) {
            if (!r.Object(item, ip, {"kind", "size", "color", "roof", "base"})) return;
            SceneryVariantDef variant;
            const int kind = r.Choice(item, ip, "kind", {"building", "kiosk", "trees", "tank"});
            if (kind >= 0) variant.kind = static_cast<SceneryKind>(kind);
            if (r.Vec3(item, ip, "size", variant.size, true, 200.0f)) {
                if (variant.size.x < 0.5f || variant.size.y < 0.5f || variant.size.z < 0.5f)
                    r.Fail(Reader::Key(ip, "size"), "has a side under 0.5");
            }
            r.Int(item, ip, "color", variant.color, 0, static_cast<int>(data.wallColors.size()) - 1);
            const int roof = r.Choice(item, ip, "roof", {"none", "rim", "tank", "antenna", "sign"});
            if (roof >= 0) variant.roof = item["roof"].get<std::string>();
            r.Float(item, ip, "base", variant.base, 0.0f, 100.0f);
            set.variants.push_back(variant);
        },
        &count);
    if (count < 2 || count > 4)
        r.Fail(Reader::Key(p, "variants"),
               "has " + std::to_string(count) + " variants; a slot offers 2 to 4");
    data.scenerySets.push_back(std::move(set));
}

Side ReadSide(Reader& r, const json& v, const std::string& p) {
    return r.Choice(v, p, "side", {"left", "right"}, true) == 1 ? Side::Right : Side::Left;
}

// ---- routes ----

void ReadStop(Reader& r, const json& v, const std::string& p, const ContentData& data, RouteDef& route) {
    if (!r.Object(v, p, {"at", "lookAt", "obstacleAt", "height", "obstacle", "generate", "isUp"})) return;
    StopDef s;
    r.FloorPoint(v, p, "at", s.at, true);
    const bool hasLook = r.FloorPoint(v, p, "lookAt", s.lookAt);
    if (!hasLook) s.lookAt = s.at + engine::Vector3{0.0f, 0.0f, 5.0f};
    r.Bool(v, p, "generate", s.generate);
    r.Bool(v, p, "isUp", s.isUp);
    std::string name;
    if (r.String(v, p, "obstacle", name)) {
        const int index = data.FindObstacle(name);
        if (index < 0)
            r.Fail(Reader::Key(p, "obstacle"), "names " + Quote(name) + ", which no obstacle is called");
        else
            s.obstacle = index;
    }
    const bool holds = s.obstacle.has_value() || s.generate;
    const bool hasPoint = r.FloorPoint(v, p, "obstacleAt", s.obstacleAt, holds);
    r.Float(v, p, "height", s.obstacleAt.y, 0.0f, 10.0f);
    if (hasPoint && holds) {
        const float d = engine::Vector3::Distance(s.at, s.obstacleAt);
        if (d < 6.0f || d > 16.0f) {
            std::ostringstream msg;
            msg << "stands " << d
                << " from the stop; obstacles stand 6 to 16 away (a shot needs room to steer)";
            r.Fail(Reader::Key(p, "obstacleAt"), msg.str());
        }
    }
    if (s.obstacle && s.generate)
        r.Fail(p, "has a placed obstacle and is a generation stop; a stop holds one");
    if (s.isUp && !s.generate) r.Fail(Reader::Key(p, "isUp"), "is set on a stop the generator never fills");
    route.stops.push_back(s);
}

void ReadRoute(Reader& r, const json& v, const std::string& p, ContentData& data) {
    if (!r.Object(v, p, {"name", "theme", "halfWidth", "length", "stops", "scenery", "windows", "decor"}))
        return;
    RouteDef route;
    r.String(v, p, "name", route.name, true);
    const int theme = r.Choice(v, p, "theme", {"street", "rooftop"});
    if (theme >= 0) route.theme = static_cast<Theme>(theme);
    r.Float(v, p, "halfWidth", route.halfWidth, 3.0f, 40.0f);
    r.Float(v, p, "length", route.length, 0.0f, 200.0f);
    std::size_t stops = 0;
    r.List(
        v, p, "stops", true, [&](const json& s, const std::string& sp) { ReadStop(r, s, sp, data, route); },
        &stops);
    if (r.Member(v, p, "stops", false) && stops == 0) r.Fail(Reader::Key(p, "stops"), "is empty");
    r.List(v, p, "scenery", false, [&](const json& s, const std::string& sp) {
        if (!r.Object(s, sp, {"set", "side", "z"})) return;
        ScenerySlotDef slot;
        std::string set;
        if (r.String(s, sp, "set", set, true)) {
            auto it = std::find_if(data.scenerySets.begin(), data.scenerySets.end(),
                                   [&](const ScenerySetDef& d) { return d.name == set; });
            if (it == data.scenerySets.end())
                r.Fail(Reader::Key(sp, "set"), "names " + Quote(set) + ", which no set is called");
            else
                slot.set = static_cast<int>(it - data.scenerySets.begin());
        }
        slot.side = ReadSide(r, s, sp);
        r.Float(s, sp, "z", slot.z, -100.0f, 2000.0f, true);
        route.scenery.push_back(slot);
    });
    r.List(v, p, "windows", false, [&](const json& s, const std::string& sp) {
        if (!r.Object(s, sp, {"side", "z", "y"})) return;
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

// ---- the file as a whole ----

/// The routes and obstacle templates each generator band names, as indices.
void ReadBandChoices(Reader& r, const json& document, ContentData& data) {
    const json* bands = nullptr;
    if (auto t = document.find("tuning"); t != document.end() && t->is_object())
        if (auto g = t->find("generator"); g != t->end() && g->is_object())
            if (auto b = g->find("bands"); b != g->end() && b->is_array()) bands = &*b;
    if (!bands) return;
    auto names = [&](const json& band, const std::string& path, const char* key, std::vector<int>& out,
                     const std::function<int(const std::string&)>& find, const char* what) {
        r.List(band, path, key, false, [&](const json& n, const std::string& np) {
            const int i = n.is_string() ? find(n.get<std::string>()) : -1;
            if (!n.is_string())
                r.Fail(np, std::string("should be the name of ") + what + ", not " + TypeName(n));
            else if (i < 0)
                r.Fail(np, "names " + Quote(n.get<std::string>()) + ", which no " + what + " is called");
            else
                out.push_back(i);
        });
    };
    auto route = [&](const std::string& name) {
        for (std::size_t i = 0; i < data.routes.size(); ++i)
            if (data.routes[i].name == name) return static_cast<int>(i);
        return -1;
    };
    auto obstacle = [&](const std::string& name) { return data.FindObstacle(name); };
    for (std::size_t i = 0; i < bands->size() && i < data.tuning.generator.bands.size(); ++i) {
        const std::string p = "/tuning/generator/bands/" + std::to_string(i);
        GeneratorBand& band = data.tuning.generator.bands[i];
        names((*bands)[i], p, "routes", band.routes, route, "route");
        names((*bands)[i], p, "obstacles", band.obstacles, obstacle, "obstacle");
    }
}

void CheckBand(Reader& r, const ContentData& data, const GeneratorBand& b, const std::string& p) {
    if (b.minObstacles > b.maxObstacles)
        r.Fail(p + "/minObstacles", "is above maxObstacles (" + std::to_string(b.maxObstacles) + ")");
    if (b.minObstacles > 0 && b.percentObstacles <= 0.0f)
        r.Fail(p + "/percentObstacles", "is 0 while minObstacles asks for generated obstacles");
    if (!b.routes.empty() && b.first <= kFixedRoutes)
        r.Fail(p + "/routes", "is given for a band from level " + std::to_string(b.first) +
                                  ", but levels 1 to " + std::to_string(kFixedRoutes) +
                                  " play their own routes");
    bool anyUnrotated = b.obstacles.empty();
    for (int o : b.obstacles) anyUnrotated = anyUnrotated || !data.obstacles[std::size_t(o)].isNeedToRotate;
    // Without a list of its own a band above the hand-made levels draws the routes of the plain rule.
    std::vector<int> drawn = b.routes;
    if (drawn.empty() && b.last > kFixedRoutes && b.minObstacles > 0)
        for (int i = kFirstDrawnRoute; i + 1 < static_cast<int>(data.routes.size()); ++i) drawn.push_back(i);
    for (int i : drawn) {
        const RouteDef& route = data.routes[std::size_t(i)];
        int generation = 0, placed = 0, up = 0;
        for (const auto& s : route.stops) {
            generation += s.generate ? 1 : 0;
            up += s.generate && s.isUp ? 1 : 0;
            placed += s.obstacle ? 1 : 0;
        }
        // Stops raised up take no template that needs rotating.
        const int reachable = anyUnrotated ? generation : generation - up;
        if (reachable < b.minObstacles)
            r.Fail(p + (b.routes.empty() ? "/minObstacles" : "/routes"),
                   "wants at least " + std::to_string(b.minObstacles) + " generated obstacles, but route " +
                       Quote(route.name) + " can take " + std::to_string(reachable));
        if (placed == 0 && b.minObstacles == 0)
            r.Fail(p + "/routes",
                   "names " + Quote(route.name) +
                       ", which has no placed obstacle, while the band lets every stop stay empty");
    }
}

void CheckWhole(Reader& r, ContentData& data) {
    for (std::size_t i = 0; i < data.tuning.generator.bands.size(); ++i)
        CheckBand(r, data, data.tuning.generator.bands[i], "/tuning/generator/bands/" + std::to_string(i));
    const auto& g = data.tuning.generator;
    const int routes = static_cast<int>(data.routes.size());
    if (static_cast<int>(data.obstacles.size()) < kMinObstacles)
        r.Fail("/obstacles", "has " + std::to_string(data.obstacles.size()) +
                                 " templates; the generator needs at least " + std::to_string(kMinObstacles));
    if (routes < kMinRoutes)
        r.Fail("/routes", "has " + std::to_string(routes) +
                              " routes; levels 1 to 20 play routes 0 to 19 and later levels "
                              "draw from route 6 to the second last, so at least " +
                              std::to_string(kMinRoutes) + " are needed");
    if (g.minObstacles > g.maxObstacles)
        r.Fail("/tuning/generator/minObstacles",
               "is above maxObstacles (" + std::to_string(g.maxObstacles) + ")");
    if (g.minObstacles > 0 && g.percentObstacles <= 0.0f)
        r.Fail("/tuning/generator/percentObstacles", "is 0 while minObstacles asks for generated obstacles");
    bool anyUnrotated = false;
    for (const auto& o : data.obstacles) anyUnrotated = anyUnrotated || !o.isNeedToRotate;
    for (int i = 0; i < routes; ++i) {
        const RouteDef& route = data.routes[static_cast<std::size_t>(i)];
        const std::string p = "/routes/" + std::to_string(i);
        int generation = 0, placed = 0;
        for (const auto& s : route.stops) {
            generation += s.generate ? 1 : 0;
            placed += s.obstacle ? 1 : 0;
        }
        const bool drawnLater = i >= kFirstDrawnRoute && i <= routes - 2;
        if (drawnLater && generation < g.minObstacles)
            r.Fail(p + "/stops",
                   "has " + std::to_string(generation) + " generation stops, but levels above " +
                       std::to_string(g.startLevelCount) + " may draw this route and want at least " +
                       std::to_string(g.minObstacles) + " generated obstacles");
        // A route whose every stop may stay empty would be won the moment the level starts.
        if (placed == 0 && (g.minObstacles == 0 || generation == 0 || i < kFixedRoutes))
            r.Fail(p + "/stops",
                   "has no placed obstacle, so a level on it can come out without a single enemy");
        for (std::size_t s = 0; s < route.stops.size(); ++s) {
            if (route.stops[s].isUp && !anyUnrotated)
                r.Fail(p + "/stops/" + std::to_string(s) + "/isUp",
                       "is set, but every template needs rotating, so nothing can ever be generated here");
        }
    }
    if (data.MaxEnemyStops() > 8)
        r.Fail("/routes", "allow levels with " + std::to_string(data.MaxEnemyStops()) +
                              " stops with enemies; the progress bar has room for 8");
}

/// The whole document, section by section; the limits and the checks across sections run once
/// every value has been read cleanly.
void Read(Reader& r, const json& document, ContentData& data) {
    if (!r.Object(document, "", {"version", "tuning", "wallColors", "obstacles", "scenerySets", "routes"}))
        return;
    int version = 0;
    r.Int(document, "", "version", version, 1, 1, true);
    if (const json* t = r.Member(document, "", "tuning", true)) ReadTuning(r, *t, "/tuning", data.tuning);
    static const std::regex kHex("#[0-9A-Fa-f]{6}");
    r.List(document, "", "wallColors", true, [&](const json& c, const std::string& cp) {
        if (!c.is_string() || !std::regex_match(c.get<std::string>(), kHex)) {
            r.Fail(cp, "should be a colour written \"#RRGGBB\"");
            return;
        }
        data.wallColors.push_back(engine::Color::FromHex(c.get<std::string>()));
    });
    if (data.wallColors.empty() && r.Member(document, "", "wallColors", false))
        r.Fail("/wallColors", "is empty; buildings need at least one wall colour");
    r.List(document, "", "obstacles", true,
           [&](const json& o, const std::string& op) { ReadObstacle(r, o, op, data.tuning, data); });
    r.List(document, "", "scenerySets", true,
           [&](const json& s, const std::string& sp) { ReadScenerySet(r, s, sp, data); });
    r.List(document, "", "routes", true,
           [&](const json& s, const std::string& sp) { ReadRoute(r, s, sp, data); });
    if (!r.Clean()) return;
    for (ContentProblem& p : ContentLimits::Check(data)) r.Fail(p.path, std::move(p.problem));
    if (r.Clean()) ReadBandChoices(r, document, data);
    if (r.Clean()) CheckWhole(r, data);
}

}  // namespace

// ---- ContentData ----

int ContentData::FindObstacle(const std::string& name) const {
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        if (obstacles[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int ContentData::MaxEnemyStops(int route) const {
    if (route < 0 || route >= static_cast<int>(routes.size())) return 0;
    const RouteDef& r = routes[static_cast<std::size_t>(route)];
    int placed = 0, generation = 0;
    for (const auto& s : r.stops) {
        if (s.obstacle && !obstacles[static_cast<std::size_t>(*s.obstacle)].enemies.empty()) ++placed;
        if (s.generate) ++generation;
    }
    const auto& g = tuning.generator;
    int mostGenerated = g.maxObstacles;
    for (const GeneratorBand& b : g.bands) mostGenerated = std::max(mostGenerated, b.maxObstacles);
    // Played at its own level (routes 0..19) the first draw is taken as it comes when that level is
    // within startLevelCount; drawn later the generator keeps within maxObstacles.
    const bool unboundedUse = route < kFixedRoutes && route + 1 <= g.startLevelCount;
    const int generated = unboundedUse ? generation : std::min(generation, mostGenerated);
    return placed + generated;
}

int ContentData::MaxEnemyStops() const {
    int most = 0;
    for (int i = 0; i < static_cast<int>(routes.size()); ++i) most = std::max(most, MaxEnemyStops(i));
    return most;
}

// ---- LoadResult ----

std::string LoadResult::Message() const {
    std::string out;
    for (std::size_t i = 0; i < problems.size() && i < kMaxShownProblems; ++i) {
        if (!out.empty()) out += '\n';
        // Paths and problems may quote the file's own strings: one readable line each, always.
        out += ContentText::Printable(file) + ": " +
               (problems[i].path.empty() ? std::string("(document)")
                                         : ContentText::Printable(problems[i].path)) +
               ": " + ContentText::Printable(problems[i].problem);
    }
    if (problems.size() > kMaxShownProblems)
        out +=
            "\n" + file + ": and " + std::to_string(problems.size() - kMaxShownProblems) + " more problems";
    return out;
}

// ---- ContentLoader ----

std::filesystem::path ContentLoader::DefaultPath() {
    if (const char* env = std::getenv("SLOWSHOT_CONTENT"); env && *env) return env;
    return std::filesystem::path(SLOWSHOT_CONTENT_DIR) / "levels.json";
}

LoadResult ContentLoader::LoadFile(const std::filesystem::path& path) {
    LoadResult result;
    result.file = path.string();
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    const auto size = regular ? std::filesystem::file_size(path, error) : 0;
    std::ifstream in;
    if (regular && !error) in.open(path, std::ios::binary);
    if (!regular || error || !in) {
        result.problems.push_back({"", "cannot be read (missing, not a file, or not readable)"});
    } else if (size > ContentLimits::kMaxFileBytes) {
        result.problems.push_back({"", "is " + std::to_string(size) +
                                           " bytes; a content file holds at most " +
                                           std::to_string(ContentLimits::kMaxFileBytes)});
    }
    if (!result.problems.empty()) {
        engine::Log::Error("{}", result.Message());
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path.string());
}

LoadResult ContentLoader::LoadText(const std::string& text, const std::string& sourceName) {
    ContentProblem problem;
    std::optional<json> document = ContentText::Parse(text, problem);
    if (!document) {
        LoadResult result;
        result.file = sourceName;
        result.problems.push_back(std::move(problem));
        engine::Log::Error("{}", result.Message());
        return result;
    }
    return LoadJson(*document, sourceName);
}

LoadResult ContentLoader::LoadJson(const nlohmann::json& document, const std::string& sourceName) {
    LoadResult result;
    result.file = sourceName;
    Reader r(result.problems);
    ContentData data;
    data.source = sourceName;
    try {
        Read(r, document, data);
    } catch (const std::exception& e) {
        // Every check above guards its reads; this is the net under a case it missed, so that a
        // file can never end the game with an exception.
        result.problems.push_back({"", std::string("cannot be read: ") + e.what()});
    }
    if (result.problems.empty()) {
        result.data = std::move(data);
    } else {
        std::istringstream lines(result.Message());
        for (std::string line; std::getline(lines, line);) engine::Log::Error("{}", line);
    }
    return result;
}

}  // namespace content
