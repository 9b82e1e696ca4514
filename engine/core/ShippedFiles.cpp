/*
 * Keeps one process-wide list of directories and tries them in the order given, so a file in an
 * earlier directory hides its namesake in a later one.
 */
#include "engine/core/ShippedFiles.h"

#include <system_error>

namespace engine {

namespace {

std::vector<std::filesystem::path>& Stored() {
    static std::vector<std::filesystem::path> directories;
    return directories;
}

}  // namespace

void ShippedFiles::SetDirectories(std::vector<std::filesystem::path> directories) {
    Stored() = std::move(directories);
}

const std::vector<std::filesystem::path>& ShippedFiles::Directories() {
    return Stored();
}

std::optional<std::filesystem::path> ShippedFiles::Find(const std::filesystem::path& relative) {
    for (const std::filesystem::path& directory : Stored()) {
        std::filesystem::path candidate = directory / relative;
        // With an error_code a failed lookup does not throw; it counts as not found and the search
        // goes on.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace engine
