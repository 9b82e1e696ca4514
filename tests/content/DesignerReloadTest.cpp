// The designer's F5: a sound file rebuilds the running level at the same level number and layout;
// a broken one leaves the level alone and shows the loader's message on screen and in the log.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "content/DesignerReload.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/Levels/LevelGenerator.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

class ScopedContentFile {
public:
    ScopedContentFile()
        : m_path(std::filesystem::temp_directory_path() /
                 ("slowshot-reload-" + std::to_string(::getpid()) + ".json")) {
        ::setenv("SLOWSHOT_CONTENT", m_path.c_str(), 1);
    }
    ~ScopedContentFile() {
        ::unsetenv("SLOWSHOT_CONTENT");
        std::filesystem::remove(m_path);
    }
    void Write(const nlohmann::json& doc) { std::ofstream(m_path) << doc.dump(); }

private:
    std::filesystem::path m_path;
};

nlohmann::json ShippedDocument() {
    std::ifstream in(std::filesystem::path(SLOWSHOT_CONTENT_DIR) / "levels.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

TEST(DesignerReload, F5RebuildsTheLevelInPlaceAndABrokenFileLeavesItShowingWhy) {
    ASSERT_NE(Shipped(), nullptr);  // read before the file is pointed elsewhere
    ScopedContentFile file;
    ContentWorld w(25, /*seed=*/3);
    content::RegisterScenes(w.Engine(), Shipped());
    ASSERT_TRUE(w.Engine().LoadSceneNow(content::kLevelScene));
    content::DesignerReload& reload = content::DesignerReload::Attach(w.Engine(), Shipped());
    w.Frames(5);
    const std::string layout = Levels::LevelGenerator::Instance->Ids().ToJson();
    const int loads = w.Engine().SceneLoadCount();

    // Broken: nothing is rebuilt; the message names the place, on screen and in the log.
    nlohmann::json doc = ShippedDocument();
    doc["tuning"]["slowlyTime"] = 2;
    file.Write(doc);
    engine::LogCapture log;
    engine::Input::QueueKeyDown(engine::KeyCode::F5);
    w.Frames(3);
    EXPECT_EQ(w.Engine().SceneLoadCount(), loads);
    EXPECT_NE(reload.Problem().find("/tuning/slowlyTime"), std::string::npos) << reload.Problem();
    EXPECT_TRUE(log.Contains("/tuning/slowlyTime"));
    engine::GameObject* banner = engine::GameObject::Find("Content problem");
    ASSERT_NE(banner, nullptr);
    bool shown = false;
    for (auto* text : banner->GetComponentsInChildren<engine::Text>())
        shown = shown || text->GetText().find("/tuning/slowlyTime") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(Levels::LevelGenerator::Instance->Ids().ToJson(), layout);

    // Mended: the same level and layout, built from the new file; the message is gone.
    doc["tuning"]["player"]["speed"] = 9;
    doc["tuning"]["slowlyTime"] = 0.1;
    file.Write(doc);
    EXPECT_TRUE(reload.Reload());
    w.Frames(3);
    EXPECT_EQ(w.Engine().SceneLoadCount(), loads + 1);
    EXPECT_TRUE(reload.Problem().empty());
    EXPECT_EQ(engine::GameObject::Find("Content problem"), nullptr);
    ASSERT_TRUE(Levels::LevelGenerator::Instance);
    EXPECT_EQ(Levels::LevelGenerator::Instance->Level(), 25);
    EXPECT_EQ(Levels::LevelGenerator::Instance->Ids().ToJson(), layout);
}

}  // namespace
}  // namespace ContentTest
