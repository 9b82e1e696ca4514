// A validation worker on the test fixture levels (FixtureLevels.h), for the validator's tests
// that run real worker processes. Its own executable (a .cc file, so the test glob leaves it out).

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/autoplay/run/Validator.h"
#include "engine/core/Log.h"
#include "tests/app/autoplay/FixtureLevels.h"

int main() {
    engine::Log::SetConsoleLevel(engine::Log::Level::Error);
    app::autoplay::ValidationScenes scenes{&AutoplayTest::RegisterFixtureScenes, AutoplayTest::kScene};
    std::string line;
    while (std::getline(std::cin, line)) {
        int level = 0;
        std::istringstream(line) >> level;
        if (level == AutoplayTest::kDeadlyLevel) std::_Exit(3);
        std::istringstream one(line + "\n");
        app::autoplay::Validator::Work(scenes, one, std::cout, 120.0);
    }
    return 0;
}
