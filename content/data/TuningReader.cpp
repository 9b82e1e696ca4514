/*
 * Fills a Tuning from nested sections of the JSON, one Section call for each group of values, with
 * the range of each number beside its name. Members the file leaves out keep what the Tuning held
 * before the call. Generator bands take two passes: ReadTuning stores their numbers and sets aside
 * pointers to their name lists, then ResolveBandNames looks the names up in the finished routes
 * and obstacles. The two passes match bands by position, so both lists must grow together and keep
 * their order.
 */
#include "content/data/TuningReader.h"

#include <algorithm>
#include <functional>

namespace content {

namespace {

using nlohmann::json;

// Shared by the player and the enemy, each with its own lengths. Without a "clips" member the
// lengths stay as they are, and the lower bound of 0.05 keeps a length read from the file above
// zero.
void ReadClips(JsonReader& r, const json& obj, const std::string& path, engine::HumanoidClipLengths& clips) {
    const json* v = r.Member(obj, path, "clips", false);
    if (!v) return;
    const std::string p = JsonReader::Key(path, "clips");
    const auto members = r.Object(*v, p);
    if (!members) return;
    r.Float(*v, p, "run", clips.run, 0.05f, 10.0f);
    r.Float(*v, p, "walk", clips.walk, 0.05f, 10.0f);
    r.Float(*v, p, "stay", clips.stay, 0.05f, 10.0f);
    r.Float(*v, p, "fire", clips.fire, 0.05f, 10.0f);
    r.Float(*v, p, "dead", clips.dead, 0.05f, 10.0f);
    r.Float(*v, p, "standUp", clips.standUp, 0.05f, 10.0f);
    r.Float(*v, p, "dance", clips.dance, 0.05f, 10.0f);
}

// Adds one entry to `names` and one to `g.bands`, or none to either when the value is no object.
// ResolveBandNames pairs them by index, so a return between the two push_backs would give later
// bands the wrong names.
void ReadBand(JsonReader& r, const json& b, const std::string& bp, GeneratorValues& g,
              std::vector<BandNames>& names) {
    const auto members = r.Object(b, bp);
    if (!members) return;
    GeneratorBand band;
    // A band starts from the generator's own values and overrides only what it names itself.
    band.percentObstacles = g.percentObstacles;
    band.minObstacles = g.minObstacles;
    band.maxObstacles = g.maxObstacles;
    r.Int(b, bp, "first", band.first, 1, 100000, true);
    // The lower bound is the `first` just read, so the order of these two lines matters: with
    // first 20, a last of 10 is a problem. The upper bound is the largest int, which leaves the
    // end of a band open.
    r.Int(b, bp, "last", band.last, band.first, 2147483647);
    r.Int(b, bp, "every", band.every, 1, 1000);
    r.Float(b, bp, "percentObstacles", band.percentObstacles, 0.0f, 1.0f);
    r.Int(b, bp, "minObstacles", band.minObstacles, 0, 100);
    r.Int(b, bp, "maxObstacles", band.maxObstacles, 0, 100);
    // The routes and obstacles a band names are looked up once they are read.
    names.push_back({bp, r.Member(b, bp, "routes", false), r.Member(b, bp, "obstacles", false)});
    r.Note(b, "note");
    g.bands.push_back(band);
}

void ReadGenerator(JsonReader& r, const json& v, const std::string& p, GeneratorValues& g,
                   std::vector<BandNames>& names) {
    r.Int(v, p, "startLevelCount", g.startLevelCount, 0, 100000);
    r.Float(v, p, "percentObstacles", g.percentObstacles, 0.0f, 1.0f);
    r.Int(v, p, "minObstacles", g.minObstacles, 0, 100);
    r.Int(v, p, "maxObstacles", g.maxObstacles, 0, 100);
    // Comes last because each band copies the percentage and the obstacle limits read above; read
    // earlier, bands would inherit the values from before the file.
    r.List(v, p, "bands", false, [&](const json& b, const std::string& bp) { ReadBand(r, b, bp, g, names); });
}

// Opens no object itself, since the Section call in ReadTuning has done so and reports unread
// members. The `false` arguments are the default, written out only to reach the limit behind them.
void ReadCamera(JsonReader& r, const json& v, const std::string& p, CameraValues& c) {
    r.Float(v, p, "speed", c.speed, 0.1f, 60.0f);
    r.Float(v, p, "speedRotation", c.speedRotation, 0.1f, 60.0f);
    r.Float(v, p, "fieldOfView", c.fieldOfView, 20.0f, 120.0f);
    r.Vec3(v, p, "startAt", c.startAt, false, 100.0f);
    r.Vec3(v, p, "startLookAt", c.startLookAt, false, 100.0f);
    r.Vec3(v, p, "followAt", c.followAt, false, 30.0f);
    r.Vec3(v, p, "followLookAt", c.followLookAt, false, 30.0f);
    r.Vec3(v, p, "aimAt", c.aimAt, false, 10.0f);
}

void ReadJoystick(JsonReader& r, const json& v, const std::string& p, JoystickValues& j) {
    r.Float(v, p, "handleRange", j.handleRange, 0.0f, 10.0f);
    r.Float(v, p, "deadZone", j.deadZone, 0.0f, 1.0f);
    const int axis = r.Choice(v, p, "axisOptions", {"Both", "Horizontal", "Vertical"});
    // The field holds the name rather than an index. Indexing a const json needs the key to exist,
    // which an index of 0 or more from Choice ensures, along with the value being one of the three
    // strings.
    if (axis >= 0) j.axisOptions = v["axisOptions"].get<std::string>();
    r.Bool(v, p, "snapX", j.snapX);
    r.Bool(v, p, "snapY", j.snapY);
    r.Float(v, p, "moveThreshold", j.moveThreshold, 0.0f, 10.0f);
}

}  // namespace

// Each lambda runs, if at all, during its Section call, so capturing by reference holds no longer
// than needed. If `obj` is no object, `t` and `bands` are left untouched.
void ReadTuning(JsonReader& r, const json& obj, const std::string& path, Tuning& t,
                std::vector<BandNames>& bands) {
    const auto members = r.Object(obj, path);
    if (!members) return;
    // The runner ends the slow motion on a finger lift only below 0.3.
    r.FloatBelow(obj, path, "slowlyTime", t.slowlyTime, 0.0f, 0.3f);
    r.Section(obj, path, "levelConst", [&](const json& v, const std::string& p) {
        r.Float(v, p, "distToTarget", t.levelConst.distToTarget, 0.05f, 10.0f);
        r.Float(v, p, "minDistToRotate", t.levelConst.minDistToRotate, 0.1f, 45.0f);
        r.Float(v, p, "minDistToMove", t.levelConst.minDistToMove, 0.001f, 1.0f);
        r.Float(v, p, "maxDistToPlayer", t.levelConst.maxDistToPlayer, 0.0f, 20.0f);
    });
    r.Section(obj, path, "player", [&](const json& v, const std::string& p) {
        r.Float(v, p, "speed", t.player.speed, 0.5f, 30.0f);
        ReadClips(r, v, p, t.player.clips);
    });
    // Speed and both bonuses are the defaults ReadEnemy copies into each enemy, with the same
    // ranges there. Change a range in both places, or a default could be a value an enemy may not
    // write itself. The firing time and clips have no override per enemy.
    r.Section(obj, path, "enemy", [&](const json& v, const std::string& p) {
        r.Float(v, p, "speed", t.enemy.speed, 0.1f, 20.0f);
        r.Int(v, p, "headBonus", t.enemy.headBonus, 0, 10000);
        r.Int(v, p, "bodyBonus", t.enemy.bodyBonus, 0, 10000);
        r.Float(v, p, "timeToFire", t.enemy.timeToFire, 0.0f, 5.0f);
        ReadClips(r, v, p, t.enemy.clips);
    });
    // The sections group values for the file only; this one goes into a plain field of Tuning, as
    // those of "ads" and "confetti" do.
    r.Section(obj, path, "gun", [&](const json& v, const std::string& p) {
        r.Float(v, p, "timeToFire", t.gunTimeToFire, 0.0f, 2.0f);
    });
    r.Section(obj, path, "camera",
              [&](const json& v, const std::string& p) { ReadCamera(r, v, p, t.camera); });
    r.Section(obj, path, "bullet", [&](const json& v, const std::string& p) {
        r.Float(v, p, "maxDistance", t.bullet.maxDistance, 0.0f, 500.0f);
        r.Float(v, p, "speedRotationWind", t.bullet.speedRotationWind, 0.0f, 10000.0f);
    });
    // The defaults for props: ReadProp copies these three and accepts the same ranges for its
    // overrides.
    r.Section(obj, path, "explosion", [&](const json& v, const std::string& p) {
        r.Float(v, p, "strong", t.explosion.strong, 0.0f, 100000.0f);
        r.Float(v, p, "timeToUnActive", t.explosion.timeToUnActive, 0.1f, 10.0f);
        r.Float(v, p, "blastRadius", t.explosion.blastRadius, 0.5f, 10.0f);
    });
    r.Section(obj, path, "generator",
              [&](const json& v, const std::string& p) { ReadGenerator(r, v, p, t.generator, bands); });
    r.Section(obj, path, "ads", [&](const json& v, const std::string& p) {
        r.Float(v, p, "minutesToInterstitial", t.minutesToInterstitial, 0.0f, 120.0f);
    });
    r.Section(obj, path, "bonus", [&](const json& v, const std::string& p) {
        r.Float(v, p, "addPosUp", t.bonus.addPosUp, 0.0f, 2000.0f);
        r.Float(v, p, "timeToAddPos", t.bonus.timeToAddPos, 0.05f, 10.0f);
    });
    r.Section(obj, path, "confetti", [&](const json& v, const std::string& p) {
        r.Float(v, p, "timeToNext", t.confettiTimeToNext, 0.05f, 10.0f);
    });
    r.Section(obj, path, "joystick",
              [&](const json& v, const std::string& p) { ReadJoystick(r, v, p, t.joystick); });
    r.Section(obj, path, "tutorial", [&](const json& v, const std::string& p) {
        r.Float(v, p, "arrowTime", t.tutorial.arrowTime, 0.1f, 10.0f);
    });
    r.Section(obj, path, "killCam", [&](const json& v, const std::string& p) {
        r.Bool(v, p, "enabled", t.killCam.enabled);
        // The replay fits in the moments between the last kill and the win screen.
        r.Float(v, p, "seconds", t.killCam.seconds, 0.5f, 2.5f);
        r.Float(v, p, "before", t.killCam.before, 0.0f, 1.0f);
        r.Float(v, p, "after", t.killCam.after, 0.0f, 1.5f);
        r.Float(v, p, "beat", t.killCam.beat, 0.0f, 1.0f);
        r.Note(v, "note");
    });
}

// Run this once, after all routes and obstacles are in `data`: the indices are appended to each
// band, so a second run would add them again, and reordering either list later would make them
// point at other entries.
void ResolveBandNames(JsonReader& r, const std::vector<BandNames>& bands, ContentData& data) {
    auto names = [&](const json* list, const std::string& path, std::vector<int>& out,
                     const std::function<int(const std::string&)>& find, const char* what) {
        // The band left this list out, so its vector stays as it was.
        if (!list) return;
        r.ListValue(*list, path, [&](const json& n, const std::string& np) {
            // The type is tested before get, which throws on a value that is no string. Both kinds
            // of failure give -1 and are told apart below for the message; a bad name is skipped
            // and the rest of the list still counts, in file order with repeats kept.
            const int i = n.is_string() ? find(n.get<std::string>()) : -1;
            if (!n.is_string())
                r.Fail(np, std::string("should be the name of ") + what + ", not " + TypeName(n));
            else if (i < 0)
                r.Fail(np, "names " + Quote(n.get<std::string>()) + ", which no " + what + " is called");
            else
                out.push_back(i);
        });
    };
    // A linear search by exact name, where the first match wins; -1 tells the caller above that
    // there is none.
    auto route = [&](const std::string& name) {
        for (std::size_t i = 0; i < data.routes.size(); ++i)
            if (data.routes[i].name == name) return static_cast<int>(i);
        return -1;
    };
    auto obstacle = [&](const std::string& name) { return data.FindObstacle(name); };
    // Entry i of both lists is the same band of the file, as ReadBand adds to them together. The
    // double bound keeps the index valid in each if their lengths differ.
    for (std::size_t i = 0; i < bands.size() && i < data.tuning.generator.bands.size(); ++i) {
        GeneratorBand& band = data.tuning.generator.bands[i];
        names(bands[i].routes, JsonReader::Key(bands[i].path, "routes"), band.routes, route, "route");
        names(bands[i].obstacles, JsonReader::Key(bands[i].path, "obstacles"), band.obstacles, obstacle,
              "obstacle");
    }
}

}  // namespace content
