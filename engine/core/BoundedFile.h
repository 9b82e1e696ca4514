#pragma once
// Reading a file someone else names (a script, a settings file) without trusting what it is: only
// a regular file, only up to a stated size, never blocking on a FIFO or a device.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct BoundedFileRead {
    /// The whole file; empty when it was refused.
    std::optional<std::string> text;
    /// Why it was refused ("is not a regular file", "is 209715200 bytes; at most ..."); empty
    /// when read.
    std::string problem;
};

/// Reads `path` whole when it is a regular file of at most `maxBytes`. A FIFO, a device, a
/// directory or a file that grows past the bound while it is read is refused, never waited on.
/// Never throws but for memory.
BoundedFileRead ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
