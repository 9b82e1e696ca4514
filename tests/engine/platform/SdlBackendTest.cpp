// The SDL2 desktop backend on SDL's offscreen driver: SDL events become engine input, in drawable
// pixels; the clock is virtual offscreen; F12 writes a screenshot into the data directory; a
// window away (unfocused, minimised) holds the frames; F9 replaces the GL context.

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/platform/SdlBackend.h"

namespace engine {
namespace {

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessFacades();
        SdlBackendOptions options;
        options.offscreen = true;
        options.width = 200;
        options.height = 400;
        options.offscreenStep = 0.05;
        options.pauseWhenAway = false;  // as the app runs offscreen
        // One folder per test process: CTest runs the cases of this fixture side by side.
        options.screenshotDir = (std::filesystem::path(::testing::TempDir()) /
                                 ("slowshot-sdl-test-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                    .string();
        std::filesystem::remove_all(options.screenshotDir);
        std::filesystem::create_directories(options.screenshotDir);
        dir = options.screenshotDir;
        backend = std::make_unique<SdlBackend>(options);
        if (!backend->Init()) GTEST_SKIP() << "SDL's offscreen video driver gives no GL context here";
    }
    void TearDown() override {
        if (backend) backend->Shutdown();
        ResetProcessFacades();
        std::filesystem::remove_all(dir);
    }
    // Pushes an event and runs one backend frame and one input frame.
    void Frame(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        EXPECT_DOUBLE_EQ(backend->BeginFrame(), 0.05);
        Input::BeginFrame();
    }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        return e;
    }

    std::unique_ptr<SdlBackend> backend;
    std::string dir;
};

TEST_F(SdlBackendTest, MouseDrivesThePointerInDrawablePixels) {
    EXPECT_EQ(Screen::Width(), backend->DrawableWidth());
    EXPECT_EQ(Screen::Height(), backend->DrawableHeight());
    const float h = float(Screen::Height());
    // SDL counts y downwards and the engine upwards: with a drawable 400 high, a press at y = 100
    // reads as 300.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 50, 100)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::MousePosition() == Vector2(50, h - 100));  // y flipped to up
    Frame({Mouse(SDL_MOUSEMOTION, 70, 90)});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::MousePosition() == Vector2(70, h - 90));
    // The left button is still down from the first frame. If the right button's release were taken
    // for the pointer's, the check below would see it lifted.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
           Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(Input::GetMouseButton(0));  // other buttons do nothing
    Frame({Mouse(SDL_MOUSEBUTTONUP, 72, 91)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlBackendTest, TheFirstFingerIsThePointerAndOthersAreIgnored) {
    const float w = float(Screen::Width()), h = float(Screen::Height());
    Frame({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::MousePosition() == Vector2(0.25f * w, h - 0.5f * h));
    // Finger 8 lands and moves while finger 7 is still down; the pointer must stay where finger 7
    // put it.
    Frame({Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f)});
    EXPECT_TRUE(Input::MousePosition() == Vector2(0.25f * w, h - 0.5f * h));
    Frame({Finger(SDL_FINGERUP, 8, 0.8f, 0.8f)});
    EXPECT_TRUE(Input::GetMouseButton(0));  // the second finger lifting ends nothing
    // The mouse press is pushed after the finger's move, so if it got through, the pointer would
    // end at (1, h - 1). On a drawable 200 by 400, the finger's own position is (100, 300).
    Frame({Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f), Mouse(SDL_MOUSEBUTTONDOWN, 1, 1)});
    EXPECT_TRUE(Input::MousePosition() == Vector2(0.5f * w, h - 0.25f * h));  // the mouse waits its turn
    Frame({Finger(SDL_FINGERUP, 7, 0.5f, 0.25f)});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlBackendTest, KeysQuitAndScreenshots) {
    Frame({Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYDOWN, SDLK_F3)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3));
    Frame({Key(SDL_KEYUP, SDLK_a)});
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));

    // F12 saves the presented frame into the screenshot directory.
    Frame({Key(SDL_KEYDOWN, SDLK_F12)});
    // The key press was handled inside Frame; the file is looked for only after Present, since it
    // is the presented frame that gets saved.
    backend->Present();
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Adds 1 for a match and 0 otherwise. rfind with position 0 can match only at the start,
        // so it serves as a "starts with" test.
        pngs +=
            entry.path().extension() == ".png" && entry.path().filename().string().rfind("slowshot-", 0) == 0;
    }
    EXPECT_EQ(pngs, 1);

    // Checked before the quit event is sent, so the true below can come only from that event and
    // not from the earlier keys.
    EXPECT_FALSE(backend->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Frame({quit});
    EXPECT_TRUE(backend->QuitRequested());
}

TEST(SdlBackendKeys, MapsTheKeysTheEngineKnows) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Letters, digits and function keys are probed at both ends of their ranges. Two SDL keys may
    // share one engine key, as Return and keypad Enter do, and left Shift shows that an unmapped
    // key gives None.
    for (const Case& c : {Case{SDLK_a, KeyCode::A}, Case{SDLK_z, KeyCode::Z}, Case{SDLK_0, KeyCode::Alpha0},
                          Case{SDLK_9, KeyCode::Alpha9}, Case{SDLK_F1, KeyCode::F1},
                          Case{SDLK_F12, KeyCode::F12}, Case{SDLK_RETURN, KeyCode::Return},
                          Case{SDLK_KP_ENTER, KeyCode::Return}, Case{SDLK_AC_BACK, KeyCode::Escape},
                          Case{SDLK_LEFT, KeyCode::LeftArrow}, Case{SDLK_LSHIFT, KeyCode::None}}) {
        EXPECT_EQ(SdlBackend::MapKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
    }
}

// A window away holds the next frame until it is back, as a hidden page does; the sound is
// held meanwhile. Offscreen runs have it off (the app's choice), so it is switched on here. A
// fresh window each case: SDL's queue may hold back an event pushed right after a wait by one
// poll.
std::unique_ptr<SdlBackend> PausingWindow() {
    ResetProcessFacades();
    SdlBackendOptions options;
    options.offscreen = true;
    options.pauseWhenAway = true;
    auto backend = std::make_unique<SdlBackend>(options);
    if (!backend->Init()) return nullptr;
    return backend;
}

TEST(SdlBackendPause, AWindowAwayHoldsTheFrameUntilItIsBack) {
    struct Case {
        Uint8 away, back;
    };
    for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                         Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}}) {
        auto backend = PausingWindow();
        if (!backend) GTEST_SKIP() << "SDL's offscreen video driver gives no GL context here";
        std::vector<bool> told;
        backend->SetPauseHandler([&told](bool paused) { told.push_back(paused); });
        SDL_Event e = WindowEvent(c.away);
        SDL_PushEvent(&e);
        std::atomic<bool> released{false};
        std::thread comesBack([&released, back = c.back] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            released = true;
            SDL_Event b = WindowEvent(back);
            SDL_PushEvent(&b);
        });
        backend->BeginFrame();
        EXPECT_TRUE(released) << "the frame ran while the window was away (event " << int(c.away) << ")";
        comesBack.join();
        EXPECT_FALSE(backend->Paused());
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        backend->Shutdown();
    }
    ResetProcessFacades();
}

TEST(SdlBackendPause, AQuitWhileAwayEndsTheWait) {
    auto backend = PausingWindow();
    if (!backend) GTEST_SKIP() << "SDL's offscreen video driver gives no GL context here";
    SDL_Event away = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&away);
    SDL_PushEvent(&quit);
    backend->BeginFrame();
    Input::BeginFrame();
    EXPECT_TRUE(Input::QuitRequested());
    backend->Shutdown();
    ResetProcessFacades();
}

TEST_F(SdlBackendTest, OffscreenRunsWithoutThePauseGoOnWhenTheFocusGoes) {
    Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_FALSE(backend->Paused());
}

// F9 (or a request) replaces the context before the next frame: the handlers hear of the loss
// before the old context goes and build again with the new one current.
TEST_F(SdlBackendTest, F9ReplacesTheContextAndTellsTheHandlers) {
    std::vector<std::string> calls;
    backend->SetContextHandlers(
        {[&calls] { calls.push_back(SDL_GL_GetCurrentContext() ? "lost" : "lost without"); },
         [&calls] {
             calls.push_back(SDL_GL_GetCurrentContext() ? "restored" : "restored without");
             return true;
         }});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F9;
    Frame({key});
    EXPECT_EQ(calls, (std::vector<std::string>{"lost", "restored"}));
    EXPECT_EQ(backend->ContextResets(), 1);
    backend->RequestContextReset();
    Frame({});
    EXPECT_EQ(backend->ContextResets(), 2);
}

TEST(SdlBackendScreenshots, NamesNeverOverwrite) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "slowshot-shot-names";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string first = SdlBackend::NextScreenshotPath(dir.string());
    { std::ofstream(first) << "x"; }
    // A file now exists under the first name. The two calls come moments apart, so a name made
    // from a coarse clock alone could repeat here.
    const std::string second = SdlBackend::NextScreenshotPath(dir.string());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(second).parent_path(), dir);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
