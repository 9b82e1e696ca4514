// The designers' file: the shipped one reads cleanly; a broken one is refused as a whole, with the
// file, the place inside it and the problem.

#include <cctype>
#include <fstream>
#include <functional>
#include <limits>

#include <unistd.h>
#include <sstream>

#include <gtest/gtest.h>

#include "content/data/ContentLoader.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

using nlohmann::json;

// Every call reads and parses the file again, so a test can damage its own copy without touching
// the next one's. A file that cannot be opened leaves the text empty, and parse throws on that, so
// the test fails here rather than running on an empty document.
json ShippedJson() {
    std::ifstream in(content::ContentLoader::DefaultPath());
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// The counts are lower bounds, so designers can add routes and obstacles without touching this
// test. The slow-motion limit is strict: 0.3 itself would fail.
TEST(ContentLoader, TheShippedFileHasWhatTheGameNeeds) {
    auto data = Shipped();
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data->routes.size(), 24u);
    EXPECT_GE(data->obstacles.size(), 8u);
    EXPECT_LT(data->tuning.slowlyTime, 0.3f);
    // Levels 1 to 20 are designed by hand: nothing on them is left to the generator. The pool
    // behind them has generation stops, some of them raised (IsUp).
    int raised = 0;
    // The generation count starts again for each route, while the raised count runs over the whole
    // file, so a single raised stop anywhere satisfies the check after the loop.
    for (std::size_t r = 0; r < data->routes.size(); ++r) {
        int generation = 0;
        for (const auto& stop : data->routes[r].stops) {
            generation += stop.generate ? 1 : 0;
            raised += stop.isUp ? 1 : 0;
        }
        // Indices start at 0 and levels at 1, so r = 19 is level 20, the last hand-made one, and r
        // = 20 is the first route that must have a generation stop.
        if (r < 20)
            EXPECT_EQ(generation, 0) << "route " << r;
        else
            EXPECT_GT(generation, 0) << "route " << r;
    }
    EXPECT_GT(raised, 0);
    // Each slot set needs two to four variants, the same limits the loader names when it refuses a
    // set.
    for (const auto& set : data->scenerySets)
        EXPECT_TRUE(set.variants.size() >= 2 && set.variants.size() <= 4);
}

TEST(ContentLoader, GeneratorBandsGiveEachLevelItsValuesWithAHarderOneEveryFewLevels) {
    content::GeneratorValues g;
    // Zero differs from both bands' values, so the result for level 20 shows that no band was
    // applied.
    g.minObstacles = 0;
    content::GeneratorBand peak;
    peak.first = 21;
    peak.last = 40;
    // With first 21 and every 4, the harder levels expected are 24, 28 and so on up to 40. Level
    // 21 opens the band but is not itself a harder one.
    peak.every = 4;
    peak.minObstacles = 3;
    content::GeneratorBand plain;
    plain.first = 21;
    plain.minObstacles = 2;
    // Level 24 lies in both bands and must get 3, the value of the peak band, which is listed
    // first.
    g.bands = {peak, plain};
    // Level 20 comes before both bands and keeps the 0 of the plain values. Level 44 would
    // continue the rhythm of four but is past the peak's last level, 40, so it falls back to 2.
    // Level 100000 shows that a band whose last level is not set has no end.
    for (auto [level, least] :
         {std::pair{20, 0}, {21, 2}, {23, 2}, {24, 3}, {25, 2}, {28, 3}, {40, 3}, {44, 2}, {100000, 2}})
        EXPECT_EQ(g.For(level).minObstacles, least) << "level " << level;
    // The shipped file: no generated level past the hand-made ones is left to the plain values.
    auto data = Shipped();
    ASSERT_NE(data, nullptr);
    // The pairs 40, 41 and 80, 81 are neighbours, so a gap between two bands at either place would
    // show up; the large numbers check that the last band stays open.
    for (int level : {21, 40, 41, 80, 81, 1000, 100000}) {
        const content::GeneratorBand b = data->tuning.generator.For(level);
        EXPECT_GE(b.minObstacles, 2) << "level " << level;
        EXPECT_FALSE(b.routes.empty()) << "level " << level;
    }
}

// One way to damage the shipped file and the complaint it must cause. The place and the words are
// looked for separately, so the wording between them can change without touching the table.
struct Broken {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* path;     // expected JSON pointer in the message
    const char* problem;  // expected words of the problem
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Broken. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.what;
}

class BrokenFile : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenFile, IsRefusedWithThePlaceAndTheProblem) {
    json doc = ShippedJson();
    // The damage is done on parsed JSON, so the document is still well formed and only the checks
    // on its content can refuse it.
    GetParam().breakIt(doc);
    // The capture has to exist before the load, because the last expectation looks for what the
    // load logged.
    engine::LogCapture log;
    content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
    EXPECT_FALSE(result.Ok());
    const std::string message = result.Message();
    // The colon after the path makes the match cover the whole place: a problem at
    // /routes/2/stops/0 does not count for /routes/2/stops. Searching instead of comparing leaves
    // room for further problems that the same damage causes.
    EXPECT_NE(message.find(std::string("levels.json: ") + GetParam().path + ": "), std::string::npos)
        << message;
    EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    EXPECT_TRUE(log.Contains(GetParam().path)) << "the problem is logged too";
}

// The rows lean on the shipped file's contents: "single" must be the name of an obstacle other
// than the second, and obstacle 3 must have a steered path. Reordering the file can therefore
// break rows here. Several values sit right at a limit: slowlyTime 0.3 is the first one refused,
// and erasing from index 23 leaves 23 routes where 24 are needed. That row also drops the bands,
// which name routes and could point at erased ones.
const Broken kBroken[] = {
    {"slow motion too fast for a finger lift", [](json& d) { d["tuning"]["slowlyTime"] = 0.3; },
     "/tuning/slowlyTime", "below 0.3"},
    {"no version", [](json& d) { d.erase("version"); }, "/version", "is missing"},
    {"a kill-cam longer than the way to the win screen",
     [](json& d) { d["tuning"]["killCam"]["seconds"] = 4; }, "/tuning/killCam/seconds", "2.5"},
    {"a kill-cam switch that is not one", [](json& d) { d["tuning"]["killCam"]["enabled"] = 1; },
     "/tuning/killCam/enabled", "true or false"},
    {"a typo in a member name", [](json& d) { d["tuning"]["player"]["sped"] = 6; }, "/tuning/player/sped",
     "not a member"},
    {"a point with two numbers",
     [](json& d) {
         d["obstacles"][0]["enemies"][0]["at"] = json::array({0, 0});
     },
     "/obstacles/0/enemies/0/at", "three numbers"},
    {"an unknown obstacle at a stop", [](json& d) { d["routes"][3]["stops"][0]["obstacle"] = "nope"; },
     "/routes/3/stops/0/obstacle", "'nope'"},
    {"an obstacle too far from its stop",
     [](json& d) {
         d["routes"][0]["stops"][0]["obstacleAt"] = json::array({2.5, 40});
     },
     "/routes/0/stops/0/obstacleAt", "6 to 16"},
    {"a slot set with one variant",
     [](json& d) { d["scenerySets"][0]["variants"] = json::array({d["scenerySets"][0]["variants"][0]}); },
     "/scenerySets/0/variants", "2 to 4"},
    {"a steered path through a missing enemy",
     [](json& d) { d["obstacles"][3]["clear"]["path"] = json::array({"enemy 9"}); },
     "/obstacles/3/clear/path/0", "enemy 9"},
    {"a prop clear without a prop", [](json& d) { d["obstacles"][0]["clear"]["how"] = "prop"; },
     "/obstacles/0/clear/how", "no prop"},
    {"two obstacles of one name", [](json& d) { d["obstacles"][1]["name"] = "single"; }, "/obstacles/1/name",
     "earlier obstacle"},
    {"a colour that is not #RRGGBB", [](json& d) { d["wallColors"][0] = "red"; }, "/wallColors/0", "#RRGGBB"},
    {"a colour of five digits", [](json& d) { d["wallColors"][0] = "#A1B2C"; }, "/wallColors/0", "#RRGGBB"},
    {"a colour of seven digits", [](json& d) { d["wallColors"][1] = "#A1B2C3D"; }, "/wallColors/1",
     "#RRGGBB"},
    {"a colour with a digit that is not hex", [](json& d) { d["wallColors"][0] = "#A1B2CG"; },
     "/wallColors/0", "#RRGGBB"},
    {"a colour without its hash", [](json& d) { d["wallColors"][0] = "A1B2C3F"; }, "/wallColors/0",
     "#RRGGBB"},
    {"a wall colour out of the palette", [](json& d) { d["scenerySets"][0]["variants"][0]["color"] = 99; },
     "/scenerySets/0/variants/0/color", "outside"},
    {"fewer routes than the levels draw from",
     [](json& d) {
         d["routes"].erase(d["routes"].begin() + 23, d["routes"].end());
         d["tuning"]["generator"].erase("bands");
     },
     "/routes", "at least 24"},
    {"generator bounds the wrong way round", [](json& d) { d["tuning"]["generator"]["minObstacles"] = 5; },
     "/tuning/generator/minObstacles", "above maxObstacles"},
    {"a route that can come out empty",
     [](json& d) {
         for (auto& stop : d["routes"][2]["stops"]) stop.erase("obstacle");
         for (auto& stop : d["routes"][2]["stops"]) stop.erase("obstacleAt");
     },
     "/routes/2/stops", "without a single enemy"},
    {"a band naming a route no route is called",
     [](json& d) { d["tuning"]["generator"]["bands"][0]["routes"][0] = "nope"; },
     "/tuning/generator/bands/0/routes/0", "'nope'"},
    {"a band with its bounds the wrong way round",
     [](json& d) { d["tuning"]["generator"]["bands"][1]["minObstacles"] = 5; },
     "/tuning/generator/bands/1/minObstacles", "above maxObstacles"},
    {"a band wanting more obstacles than a route of it can take",
     [](json& d) {
         auto& band = d["tuning"]["generator"]["bands"][1];
         band["minObstacles"] = 4;
         band["maxObstacles"] = 4;
     },
     "/tuning/generator/bands/1/routes", "can take 3"},
    {"a band choosing routes for hand-made levels",
     [](json& d) { d["tuning"]["generator"]["bands"][1]["first"] = 5; }, "/tuning/generator/bands/1/routes",
     "play their own routes"},
};

// Without this the parameterised test above would have no cases; each row of kBroken becomes a
// test of its own that can be filtered by name.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenFile, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "no version" becomes no_version. Names must also be
                             // unique, so two rows may not differ in punctuation alone. The cast
                             // matters because isalnum is undefined for a negative char.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A member nothing reads is found when its object is done, but listed where a reader of the file
// meets it: before what is wrong inside that object, outer objects first. Members the reader
// takes up later (a band's routes) or never (a designer's note) are known.
TEST(ContentLoader, UnknownMembersAreListedWhereTheirObjectStarts) {
    json doc = ShippedJson();
    doc["tuning"]["zoom"] = 2;
    doc["tuning"]["player"]["sped"] = 6;
    doc["tuning"]["player"]["speed"] = "fast";
    // A list of pairs that each begin with a string becomes a JSON object, so this replaces the
    // clips with the members rn, which is unknown, and run, whose value is refused.
    doc["tuning"]["player"]["clips"] = {{"rn", 1.0}, {"run", 99.0}};
    // Neither the note nor the empty list of routes on the next line may be reported; the exact
    // comparison below would show either as an extra path.
    doc["tuning"]["generator"]["bands"][0]["note"] = "easy start";
    doc["tuning"]["generator"]["bands"][0]["routes"] = json::array();
    engine::LogCapture log;
    content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
    std::vector<std::string> paths;
    for (const content::ContentProblem& p : result.problems) paths.push_back(p.path);
    // The JSON library keeps members sorted by name, which would put zoom after player and clips
    // before sped. The expected order differs on both counts, so it checks the loader's own
    // ordering.
    EXPECT_EQ(paths, (std::vector<std::string>{"/tuning/zoom", "/tuning/player/sped", "/tuning/player/speed",
                                               "/tuning/player/clips/rn", "/tuning/player/clips/run"}))
        << result.Message();
    EXPECT_EQ(result.problems[0].problem, "is not a member this object knows");
}

TEST(ContentLoader, TextThatIsNotJsonOrAFileThatIsMissing) {
    engine::LogCapture log;
    // The text stops after a comma, at the outermost level. A problem with no member to point to
    // has "(document)" as its place.
    content::LoadResult text = content::ContentLoader::LoadText("{ \"version\": 1, ", "levels.json");
    EXPECT_FALSE(text.Ok());
    EXPECT_NE(text.Message().find("levels.json: (document): is not valid JSON"), std::string::npos)
        << text.Message();
    content::LoadResult missing = content::ContentLoader::LoadFile("/nonexistent/levels.json");
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.Message().find("/nonexistent/levels.json: (document): cannot be read"),
              std::string::npos);
}

// Whatever the bytes, a file that does not parse is one problem: the place it stopped at and what
// was wrong, never an exception and never the bytes themselves.
TEST(ContentLoader, TextThatDoesNotParseIsOneProblemWithItsPlace) {
    // The texts are std::string and not plain C strings because some contain NUL bytes, which
    // would end a C string early.
    struct Case {
        std::string text;
        std::string path;
        std::string words;
        std::string secret;  // bytes of the file that must not reach the message
    };
    // Texts with a NUL are built with an explicit length, or the constructor would stop at that
    // byte. The object {"version": 1} takes 14 bytes, so with the newline, the NUL and "junk" the
    // length is 20; change such a text and its length must change too. The place is the innermost
    // value still being read: after the complete number 0.1 it is the object /tuning, and after
    // "version": with no value yet it is /version.
    const std::vector<Case> cases = {
        {R"({"version": 1e999})", "/version", "number too large", "1e999"},
        {R"({"version": 1, "routes": [{"length": -1e400}]})", "/routes/0/length", "number too large",
         "1e400"},
        // "true" reads as a value; the fault is after it, in the object.
        {R"({"version": 1, "tuning": {"player": {"speed": trueish}}})", "/tuning/player", "not valid JSON",
         "ish"},
        {"{\"version\": 1, \"wallColors\": [\"#FFFFFF\", \"\xff\xfe\"]}", "/wallColors/1", "not UTF-8",
         "\xff"},
        {R"({"obstacles": [{"enemies": [{"at": [1, 2, -]}]}]})", "/obstacles/0/enemies/0/at/2",
         "malformed number", "-]"},
        {"{\"version\": 1, \"tuning\": {\"slowlyTime\": 0.1", "/tuning", "ends early", ""},
        {"", "(document)", "ends early", ""},
        // Nothing may follow the document: not text, and not a NUL byte (which the parser alone
        // would take for the end of the file) with anything after it.
        {R"({"version": 1} {"version": 2})", "(document)", "something follows the document", "2"},
        {std::string("{\"version\": 1}\n\0junk", 20), "(document)",
         "bytes after its JSON document (a NUL byte at line 2, column 1)", "junk"},
        {std::string("{\"version\": 1}\0", 15), "(document)", "bytes after its JSON document", ""},
        {std::string("{\"version\":\0 1}", 15), "/version", "ends early", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture log;
        content::LoadResult result = content::ContentLoader::LoadText(c.text, "levels.json");
        EXPECT_FALSE(result.Ok());
        ASSERT_EQ(result.problems.size(), 1u);
        const std::string message = result.Message();
        // Some of these texts contain line breaks, yet the message must stay on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        EXPECT_EQ(message.rfind("levels.json: " + c.path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << message;
        // An empty string is found in every message, so cases without a secret have to skip this
        // check.
        if (!c.secret.empty()) {
            EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
        }
        EXPECT_EQ(log.Count("levels.json: "), 1) << "each problem is logged once:\n" << log.Text();
    }
}

TEST(ContentLoader, ControlCharactersAndHugeWholeNumbersStayReadable) {
    json doc = ShippedJson();
    doc["routes"][0]["stops"][0]["obstacle"] = "line one\nline two";
    // This is 2 to the power of 64 less one. Read as a signed number it would turn into -1, and as
    // a double it would be rounded, so the exact digits below show that neither happens.
    doc["version"] = std::numeric_limits<std::uint64_t>::max();
    engine::LogCapture log;
    content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
    ASSERT_FALSE(result.Ok());
    const std::string message = result.Message();
    EXPECT_NE(message.find("levels.json: /version: is 18446744073709551615, outside 1 to 1"),
              std::string::npos)
        << message;
    // The line break appears as the four characters \x0A, so text from the file cannot start a new
    // line in the message.
    EXPECT_NE(message.find("line one\\x0Aline two"), std::string::npos) << message;
    // One log line for each problem, which a raw line break in a quoted value could upset.
    EXPECT_EQ(log.Lines().size(), result.problems.size()) << log.Text();
}

// A refused value of megabytes is quoted by a short prefix, so that one bad string cannot turn
// the log into megabytes; a member name in a place is held to the same.
TEST(ContentLoader, AHugeValueIsQuotedByAShortPrefix) {
    // Declared ahead of the cases because their lambdas hold it by reference.
    const std::string huge(3'000'000, 'x');
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        std::string shown;  // what the message holds in place of the value
    };
    // Each case sends the long text through a different complaint, and each must cut it to 80
    // characters followed by three dots. The last is short and checks the escaping of control
    // characters instead.
    const std::vector<Case> cases = {
        {"a choice", [&](json& d) { d["routes"][0]["scenery"][0]["side"] = huge; },
         "'" + std::string(80, 'x') + "...' is not one of 'left', 'right'"},
        {"a name nothing is called", [&](json& d) { d["routes"][3]["stops"][0]["obstacle"] = huge; },
         "names '" + std::string(80, 'x') + "...'"},
        {"an enemy number of megabytes",
         [&](json& d) {
             // Three million digits fit no integer type, so the number has to be refused and
             // quoted as text.
             d["obstacles"][3]["clear"]["path"] = json::array({"enemy " + std::string(3'000'000, '9')});
         },
         "names enemy " + std::string(80, '9') + "... of an obstacle"},
        {"a path point that is no point", [&](json& d) { d["obstacles"][3]["clear"]["path"][0] = huge; },
         "'" + std::string(80, 'x') + "...' is neither"},
        {"an unknown member", [&](json& d) { d["tuning"][huge] = 1; },
         "/tuning/" + std::string(80, 'x') + "...: is not a member"},
        {"control characters", [&](json& d) { d["routes"][0]["scenery"][0]["side"] = "\x1b[2J\x07"; },
         "'\\x1B[2J\\x07' is not one of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = ShippedJson();
        c.breakIt(doc);
        engine::LogCapture log;
        content::LoadResult result = content::ContentLoader::LoadJson(doc, "levels.json");
        ASSERT_FALSE(result.Ok());
        const std::string message = result.Message();
        // The failure output is cut as well, so that a broken limit does not print megabytes here.
        EXPECT_NE(message.find(c.shown), std::string::npos) << message.substr(0, 400);
        EXPECT_LT(message.size(), 400u);
        for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 400u);
    }
    engine::LogCapture log;
    // Here the long name sits in text that does not parse, so the place comes from the parsing
    // step and not from the content checks, and has to be shortened there too.
    content::LoadResult text = content::ContentLoader::LoadText("{\"" + huge + "\": tru}", "levels.json");
    ASSERT_FALSE(text.Ok());
    EXPECT_EQ(text.Message().rfind("levels.json: /" + std::string(80, 'x') + "...: is not valid JSON", 0), 0u)
        << text.Message().substr(0, 400);
}

TEST(ContentLoader, ABrokenFileRegistersNoScene) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("slowshot-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    json doc = ShippedJson();
    doc["tuning"]["slowlyTime"] = -1;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before RegisterScenes reads it.
    std::ofstream(dir / "levels.json") << doc.dump();
    engine::LogCapture log;
    engine::Engine engine;
    // The broken file goes first, while the engine has no scene, so the absence below can only
    // come from the refusal. The same engine then takes the good file, which shows that a refusal
    // does not block a later registration.
    EXPECT_FALSE(content::RegisterScenes(engine, dir / "levels.json"));
    EXPECT_FALSE(engine.HasScene(content::kLevelScene));
    EXPECT_TRUE(content::RegisterScenes(engine, content::ContentLoader::DefaultPath()));
    EXPECT_TRUE(engine.HasScene(content::kLevelScene));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ContentTest
