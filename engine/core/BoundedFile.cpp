/*
 * Reads a regular file into memory under a byte limit, reporting a refusal as text instead of
 * throwing. The size is checked before the buffer is allocated, then checked again for each byte
 * beyond the stated size. Every exit after a successful open closes the descriptor.
 */
#include "engine/core/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

BoundedFileRead ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes) {
    BoundedFileRead result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.problem = std::string("cannot be opened for reading (") + std::strerror(errno) + ")";
        return result;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.problem = "is not a regular file";
        return result;
    }
    const auto tooBig = [maxBytes](std::size_t bytes) {
        return "is " + std::to_string(bytes) + " bytes; at most " + std::to_string(maxBytes) + " are read";
    };
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        result.problem = tooBig(static_cast<std::size_t>(info.st_size));
        return result;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    char spare = 0;
    while (true) {
        // Past the stated size, one byte more is asked for: a file that grew says so.
        char* into = got < text.size() ? text.data() + got : &spare;
        // A 10-byte file is read up to 10, then probed for one byte more; a result of 0 ends the
        // loop.
        const std::size_t want = got < text.size() ? text.size() - got : 1;
        const ssize_t n = ::read(fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        if (into == &spare) {
            // Growing the text by the probed byte keeps it level with got, so the next pass probes
            // again.
            text.push_back(spare);
            if (text.size() > maxBytes) {
                ::close(fd);
                result.problem = tooBig(text.size()) + " (it grew while it was read)";
                return result;
            }
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts the zero padding left when the file shrank after its size was taken.
    text.resize(got);
    result.text = std::move(text);
    return result;
}

}  // namespace engine
