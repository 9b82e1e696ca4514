// A run that cannot start closes exactly what it had opened: the process can start the game again.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/App.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirLock.h"
#include "engine/prefs/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

TEST(RunTeardown, AStageThatFailsLeavesNoTraceStoreRecorderOrLockBehind) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-teardown-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    app::AppOptions options;
    options.headless = true;
    options.dataDir = (dir / "data").string();
    options.tracePath = (dir / "trace.jsonl").string();
    app::SceneSet scenes;
    scenes.firstScene = "Nowhere";

    // The trace, the store and the platform are open when the input record cannot be written.
    options.recordPath = (dir / "no-such-folder" / "input.txt").string();
    EXPECT_EQ(app::Run(options, scenes), 2);
    EXPECT_FALSE(engine::Trace::Enabled());
    EXPECT_FALSE(engine::PlayerPrefs::Store().IsOpen());
    EXPECT_EQ(engine::Input::Recorder(), nullptr);
    engine::DataDirLock lock;
    EXPECT_EQ(lock.Acquire(options.dataDir), engine::DataDirLock::Result::Locked) << "the run kept its lock";
    lock.Release();

    // Everything is open, the recorder attached and the engine made, when no scene has the name.
    options.recordPath = (dir / "input.txt").string();
    EXPECT_EQ(app::Run(options, scenes), 2);
    EXPECT_FALSE(engine::Trace::Enabled());
    EXPECT_FALSE(engine::PlayerPrefs::Store().IsOpen());
    EXPECT_EQ(engine::Input::Recorder(), nullptr);
    EXPECT_EQ(lock.Acquire(options.dataDir), engine::DataDirLock::Result::Locked);
    lock.Release();
    fs::remove_all(dir);
}

}  // namespace
