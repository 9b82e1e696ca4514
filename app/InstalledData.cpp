#include "app/InstalledData.h"

#include "engine/core/ShippedFiles.h"
#include "engine/platform/ExecutableDirectory.h"

// The build gives the install layout's way from the program directory to the data directory
// ("../share/slowshot" for bin/ or games/ beside share/).
#ifndef SLOWSHOT_DATA_FROM_BIN
#define SLOWSHOT_DATA_FROM_BIN "../share/slowshot"
#endif

namespace app {

std::filesystem::path InstalledDataDirectory(const std::filesystem::path& executableDirectory) {
    return (executableDirectory / SLOWSHOT_DATA_FROM_BIN).lexically_normal();
}

void UseInstalledData() {
    const std::filesystem::path executable = engine::ExecutableDirectory();
    if (executable.empty()) return;  // logged; the build-tree places still work
    engine::ShippedFiles::SetDirectories({InstalledDataDirectory(executable)});
}

}  // namespace app
