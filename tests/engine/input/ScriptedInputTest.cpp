/*
 * Follows a script from text to input state: key names and single lines are parsed, whole texts
 * and files are loaded, and the events are handed over as their time comes. A load either yields
 * the full event list or leaves it empty, with a result that gives file, line and problem. Feed
 * moves due events into Input's queue and FedCount tells how far it has got; the tests then call
 * BeginFrame to apply them before asking Input for its state. Input and Screen are static, so the
 * feed tests set them up afresh.
 */
#include "engine/input/ScriptedInput.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(KeyCodeTest, EveryNameParsesBackAndAliasesWork) {
    // Walks the enum by value, so a key added below kKeyCodeCount without a name that parses back
    // fails here.
    for (int i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(ParseKeyCode(KeyCodeName(key)), key) << KeyCodeName(key);
    }
    // Letter case is ignored and a lone digit means its Alpha key. "10" and "AA" make sure that a
    // name is matched whole, not by its first character.
    const std::vector<std::pair<const char*, std::optional<KeyCode>>> cases = {
        {"a", KeyCode::A},        {"F3", KeyCode::F3},          {"f12", KeyCode::F12},
        {"1", KeyCode::Alpha1},   {"0", KeyCode::Alpha0},       {"ESCAPE", KeyCode::Escape},
        {"Esc", KeyCode::Escape}, {"Enter", KeyCode::Return},   {"space", KeyCode::Space},
        {"Up", KeyCode::UpArrow}, {"left", KeyCode::LeftArrow}, {"F13", std::nullopt},
        {"", std::nullopt},       {"10", std::nullopt},         {"AA", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ParseKeyCode(name), expected) << "'" << name << "'";
    EXPECT_STREQ(KeyCodeName(KeyCode::Alpha7), "Alpha7");
    // A value outside the enum still gets a printable name, so messages can use the result
    // directly.
    EXPECT_STREQ(KeyCodeName(static_cast<KeyCode>(999)), "None");
}

// Sets hasPosition, which tells an up at a given point from an up without one; the coordinates
// alone could not, since 0 0 is a valid position.
InputEvent Pointer(InputEventType type, double t, float x, float y) {
    return {.time = t, .type = type, .x = x, .y = y, .hasPosition = true};
}
InputEvent Key(InputEventType type, double t, KeyCode k) {
    return {.time = t, .type = type, .key = k};
}

TEST(ScriptedInputParseTest, GoodLines) {
    using T = InputEventType;
    // An expected nullopt means that the line is accepted but holds no event, as for blank lines
    // and comments.
    const std::vector<std::pair<std::string, std::optional<InputEvent>>> cases = {
        {"1.50 down 360 900", Pointer(T::PointerDown, 1.5, 360, 900)},
        {" \t1.60   move\t380 880  ", Pointer(T::PointerMove, 1.6, 380, 880)},
        {"2.00 up", InputEvent{.time = 2.0, .type = T::PointerUp}},
        {"2.1 up 10.5 -20", Pointer(T::PointerUp, 2.1, 10.5f, -20)},
        {"3.00 key A", Key(T::KeyPress, 3.0, KeyCode::A)},
        {"3 KEY f3", Key(T::KeyPress, 3.0, KeyCode::F3)},
        {"3 key 1", Key(T::KeyPress, 3.0, KeyCode::Alpha1)},
        {"3 keydown Space", Key(T::KeyDown, 3.0, KeyCode::Space)},
        {"3 keyup escape", Key(T::KeyUp, 3.0, KeyCode::Escape)},
        {"30 quit", InputEvent{.time = 30.0, .type = T::Quit}},
        {"1e1 quit # ten seconds", InputEvent{.time = 10.0, .type = T::Quit}},
        {"0 quit\r", InputEvent{.time = 0.0, .type = T::Quit}},
        {"# a comment", std::nullopt},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
    };
    for (const auto& [line, expected] : cases) {
        InputEvent event;
        // Starts as true so that a blank or comment line passes only if ParseLine clears it.
        bool hasEvent = true;
        std::string problem;
        ASSERT_TRUE(ScriptedInput::ParseLine(line, event, hasEvent, problem))
            << "'" << line << "': " << problem;
        ASSERT_EQ(hasEvent, expected.has_value()) << "'" << line << "'";
        if (expected) {
            EXPECT_EQ(event, *expected) << "'" << line << "' gave '" << event.ToScriptLine() << "'";
        }
    }
}

TEST(ScriptedInputParseTest, BadLinesSayWhatIsWrong) {
    // Each second string is a fragment the message must contain. The "inf", "nan" and 1e99 rows
    // matter because common number parsers accept such text: times and positions must be finite,
    // and 1e99 is beyond a float's largest value of about 3.4e38.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc down 1 2", "time"},
        {"1.5s down 1 2", "time"},
        {"-1 quit", "time"},
        {"inf quit", "time"},
        {"nan quit", "time"},
        {"1.5", "no event"},
        {"1 jump", "unknown event 'jump'"},
        {"1 down 360", "takes a position"},
        {"1 down", "takes a position"},
        {"1 down 360 900 5", "takes a position"},
        {"1 down x 900", "not two numbers"},
        {"1 move nan 3", "not two numbers"},
        {"1 move 3 1e99", "not two numbers"},
        {"1 up 5", "no position or"},
        {"1 key", "one key name"},
        {"1 key A B", "one key name"},
        {"1 key Banana", "unknown key 'Banana'"},
        {"1 keydown None", "unknown key"},
        {"1 quit now", "nothing after"},
    };
    for (const auto& [line, expected] : cases) {
        InputEvent event;
        bool hasEvent = true;
        std::string problem;
        EXPECT_FALSE(ScriptedInput::ParseLine(line, event, hasEvent, problem))
            << "'" << line << "' was accepted";
        EXPECT_NE(problem.find(expected), std::string::npos) << "'" << line << "': " << problem;
    }
}

TEST(ScriptedInputLoadTest, AMalformedLineIsNamedByFileAndLineAndNothingIsKept) {
    ScriptedInput script;
    // Two good events go in first, so the empty list after the failed load below shows that old
    // events are dropped too.
    ASSERT_TRUE(script.LoadText("1 down 1 1\n2 up\n"));
    ASSERT_EQ(script.Events().size(), 2u);

    LogCapture log;
    const ScriptedInput::LoadResult bad =
        script.LoadText("# header\n1 down 1 1\n\n2 jump\n3 up\n", "level.script");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.file, "level.script");
    EXPECT_EQ(bad.line, 4);
    // Searching with rfind from position 0 can match only at the start, so this is a prefix test;
    // the list of expected words may follow.
    EXPECT_EQ(bad.Message().rfind("level.script:4: unknown event 'jump'", 0), 0u) << bad.Message();
    EXPECT_TRUE(log.Contains("level.script:4")) << log.Text();
    EXPECT_TRUE(script.Events().empty());

    // A text must already be in time order, with equal times allowed; unlike Add, loading does not
    // sort.
    const ScriptedInput::LoadResult backwards = script.LoadText("2 down 1 1\n1.5 up\n", "s");
    EXPECT_FALSE(backwards);
    EXPECT_EQ(backwards.line, 2);
    EXPECT_NE(backwards.problem.find("earlier"), std::string::npos) << backwards.problem;
}

// A script may hold any byte; a message shows none of them raw, so a file cannot drive the
// terminal (an OSC sets its title, CSI its colours) nor cut the line (a NUL).
TEST(ScriptedInputLoadTest, AProblemShowsOutsideBytesEscapedAndLongOnesCut) {
    ScriptedInput script;
    // The file name holds a newline as well, since the name is shown in the message and needs the
    // same escaping as the script's words.
    const ScriptedInput::LoadResult escape =
        script.LoadText(std::string("0.5 \x1b]0;PWNED\x07\x1b[31mred\n"), "s\nnext");
    EXPECT_EQ(escape.Message(),
              "s\\x0Anext:1: unknown event '\\x1B]0;PWNED\\x07\\x1B[31mred' (expected down, "
              "move, up, key, keydown, keyup or quit)");
    // The explicit length carries the text past the NUL; built from the bare literal, the string
    // would end at "A".
    const ScriptedInput::LoadResult nul = script.LoadText(std::string("0.5 key A\0B\n", 13), "s");
    EXPECT_NE(nul.Message().find("'A\\x00B'"), std::string::npos) << nul.Message();
    const ScriptedInput::LoadResult huge = script.LoadText("0.5 " + std::string(100000, 'z') + "\n", "s");
    EXPECT_LT(huge.Message().size(), 300u);
    EXPECT_NE(huge.Message().find("..."), std::string::npos);
}

// Positions are window pixels; a finger may leave the window by up to its size while dragging,
// not by 3.4e38 (which would reach the joystick as an overflowing sum).
TEST(ScriptedInputLoadTest, PositionsFarOutsideTheWindowAreRefused) {
    Screen::SetSize(720, 1280);
    ScriptedInput script;
    // The limits are one window size beyond each edge, ends included: x from -720 to 1440 and y
    // from -1280 to 2560.
    EXPECT_TRUE(script.LoadText("1 down -720 -1280\n2 move 1440 2560\n3 up 0 0\n"));
    // 3.4e38 still fits in a float, so the range check has to catch it, not the number parser.
    // -721 and 2561 are one pixel past the limits.
    for (const char* line : {"1 down 3.4e38 5\n", "1 move -721 0\n", "1 up 0 2561\n"}) {
        const ScriptedInput::LoadResult far = script.LoadText(line, "s");
        EXPECT_FALSE(far) << line;
        EXPECT_NE(far.problem.find("outside the 720x1280 window"), std::string::npos) << far.problem;
    }
}

TEST(ScriptedInputLoadTest, FilesLoadAndAMissingFileIsReported) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "ok.txt") << "# tap\n1.50 down 360 900\n2.00 up\n30 quit\n";

    ScriptedInput script;
    const ScriptedInput::LoadResult ok = script.LoadFile(dir / "ok.txt");
    EXPECT_TRUE(ok) << ok.Message();
    EXPECT_EQ(script.Events().size(), 3u);

    LogCapture log;
    const ScriptedInput::LoadResult missing = script.LoadFile(dir / "missing.txt");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.line, 0);
    EXPECT_NE(missing.Message().find((dir / "missing.txt").string()), std::string::npos) << missing.Message();
    EXPECT_TRUE(log.Contains("missing.txt"));
    EXPECT_TRUE(script.Events().empty());

    // Only a regular file, and never one waited on.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so the kind of file must be checked before reading; otherwise this test would hang instead
    // of failing.
    for (const fs::path& odd : {dir / "fifo", fs::path("/dev/zero"), dir}) {
        const ScriptedInput::LoadResult refused = script.LoadFile(odd);
        EXPECT_FALSE(refused) << odd;
        EXPECT_NE(refused.problem.find("not a regular file"), std::string::npos) << refused.Message();
    }

    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Input's button, key and quit state would carry over between tests, so it is reset on both sides
// of each one.
class ScriptedInputFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Screen::SetSize(720, 1280);
    }
    void TearDown() override { Input::Reset(); }
};

TEST_F(ScriptedInputFeedTest, EventsAreQueuedWhenTheirTimeComesInFileOrder) {
    ScriptedInput script;
    ASSERT_TRUE(script.LoadText("1.0 down 360 900\n1.0 move 300 800\n2.0 up\n3.0 key A\n3.0 quit\n"));

    script.Feed(0.5);
    // Feed comes before BeginFrame in each step, because the queued events take effect when the
    // frame begins.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(script.FedCount(), 0u);

    script.Feed(1.0);  // exactly on time counts
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Scripts measure y from the top of the window and Input from the bottom: 1280 - 800 = 480.
    EXPECT_EQ(Input::MousePosition(), Vector2(300, 480));  // the move came after the down
    EXPECT_EQ(script.FedCount(), 2u);

    // Nothing is due between 1.0 and 2.0, so the button has to stay held through a frame without
    // events.
    script.Feed(1.9);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton(0));

    script.Feed(2.5);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(script.Finished());

    // A jump in time skips nothing: both events at 3.0 go out in this one call, in file order.
    script.Feed(100.0);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::QuitRequested());
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptedInputFeedTest, AddedEventsKeepTimeOrderAndLateOnesGoOutNext) {
    ScriptedInput script;
    // Add places an event by its time and behind those of equal time, so the x values 10, 20, 30
    // end up as 20, 30, 10.
    script.Add(Pointer(InputEventType::PointerDown, 2.0, 10, 10));
    script.Add(Pointer(InputEventType::PointerDown, 1.0, 20, 20));
    script.Add(Pointer(InputEventType::PointerMove, 1.0, 30, 30));  // after the other 1.0 event
    ASSERT_EQ(script.Events().size(), 3u);
    EXPECT_EQ(script.Events()[0].x, 20);
    EXPECT_EQ(script.Events()[1].x, 30);
    EXPECT_EQ(script.Events()[2].x, 10);

    script.Feed(1.5);
    EXPECT_EQ(script.FedCount(), 2u);
    // Two events have already gone out, so this one must land behind them although 0.5 is the
    // earliest time. Sorted to the front, it would shift the list under the fed count: the move
    // would go out twice and the up never.
    script.Add(InputEvent{.time = 0.5, .type = InputEventType::PointerUp});  // already late
    script.Feed(1.5);
    // One BeginFrame applies what both Feed calls queued, so the press and the release show in the
    // same frame.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(script.FedCount(), 3u);

    LogCapture log;
    script.Add(Key(InputEventType::KeyPress, 3.0, KeyCode::None));
    script.Add(Pointer(InputEventType::PointerMove, 3.0, std::numeric_limits<float>::quiet_NaN(), 0));
    // Three events plus the late one; the key without a code and the NaN position were logged and
    // left out.
    EXPECT_EQ(script.Events().size(), 4u);
    EXPECT_EQ(log.Count("refused"), 2) << log.Text();
}

}  // namespace
}  // namespace engine
