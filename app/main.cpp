// slowshot: the game, its headless mode and its tools in one executable.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/InstalledData.h"
#include "app/LevelReplay.h"
#include "content/Content.h"
#include "content/DesignerReload.h"
#include "content/data/ContentLoader.h"
#include "engine/core/BoundedFile.h"
#include "engine/core/Engine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (parsed.ShouldExit()) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        std::fputc('\n', parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    app::UseInstalledData();
    // The file named on the command line stands for $SLOWSHOT_CONTENT, so the validator's workers
    // and the designer's reload (F5) read the same one.
    if (!parsed.options.contentPath.empty())
        ::setenv("SLOWSHOT_CONTENT", parsed.options.contentPath.c_str(), 1);
    // A broken content file would start a broken level: refuse to start instead. The loader has
    // already logged each problem, one line each, naming the file and the place.
    content::LoadResult loaded = content::ContentLoader::LoadDefault();
    if (!loaded.Ok()) return 2;
    auto data = std::make_shared<const content::ContentData>(std::move(*loaded.data));
    // The validator's bot plays without the kill-cam unless --kill-cam asks for it; the flag
    // stands for $SLOWSHOT_KILL_CAM=1, so its workers see it too.
    if (parsed.options.killCam) ::setenv("SLOWSHOT_KILL_CAM", "1", 1);
    const char* killCamAsked = std::getenv("SLOWSHOT_KILL_CAM");
    const bool killCam = !(parsed.options.autoplay.validate || parsed.options.autoplay.worker) ||
                         (killCamAsked && std::string(killCamAsked) == "1");
    app::SceneSet scenes;
    // Read again for its hash: the loader has just read it whole, so it is a regular file.
    const engine::BoundedFileRead contentBytes = engine::ReadBoundedFile(loaded.file, std::size_t{256} << 20);
    scenes.contentHash = app::ContentHash(contentBytes.text.value_or(std::string()));
    scenes.firstScene = content::kLevelScene;
    scenes.registerScenes = [data, killCam](engine::Engine& engine, const app::SceneSet::Accounts& accounts) {
        content::RegisterScenes(engine, data, {accounts.ads, killCam, accounts.analytics});
    };
    scenes.attachTools = [data, killCam](engine::Engine& engine, const app::SceneSet::Accounts& accounts) {
        content::DesignerReload::Attach(engine, data, {accounts.ads, killCam, accounts.analytics});
    };
#if defined(__EMSCRIPTEN__)
    // The page has no threads, and its frames go on after Run returns.
    return app::Run(parsed.options, scenes);
#else
    // A window takes a while to open: paint the pictures and synthesize the sounds meanwhile,
    // instead of in the first scene build. (Headless runs and the validator keep one thread, so
    // their processor-time figures stay whole.)
    const app::AppOptions& o = parsed.options;
    std::thread prepare;
    if (!o.headless && !o.autoplay.validate && !o.autoplay.worker)
        prepare = std::thread(content::PrepareAssets);
    const int code = app::Run(o, scenes);
    if (prepare.joinable()) prepare.join();
    return code;
#endif
}
