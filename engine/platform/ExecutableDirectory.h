#pragma once
// The directory the running executable lives in, as the operating system reports it (SDL's base
// path: /proc/self/exe on Linux, the bundle on macOS, the module on Windows).

#include <filesystem>

namespace engine {

/// The executable's directory; empty (logged) when the system cannot say. Any thread; SDL need
/// not be initialised.
std::filesystem::path ExecutableDirectory();

}  // namespace engine
