// slowshot: the game, its headless mode and its tools in one executable.

#include <cstdio>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (parsed.ShouldExit()) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        std::fputc('\n', parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    app::SceneSet scenes;
    // The level scene arrives with the content; until then the engine runs an empty world.
    scenes.firstScene = "Empty";
    scenes.registerScenes = [](engine::Engine& engine) { engine.RegisterScene("Empty", [] {}); };
    return app::Run(parsed.options, scenes);
}
