#include "engine/prefs/PrefsFiles.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

namespace engine::prefs_files {

namespace fs = std::filesystem;

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    return fs::path(p.string() + suffix);
}

bool AnyExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || fs::exists(WithSuffix(p, "-wal"), ec) ||
           fs::exists(WithSuffix(p, "-shm"), ec);
}

// Checks what SQLite would act on before it opens the files: it deletes a -wal whose main file
// holds less than a page (taking it for stale), which would lose what this store must keep.
bool LooksOpenable(const fs::path& path, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const bool mainExists = fs::exists(status);
    if (mainExists && !fs::is_regular_file(status)) {
        problem = "it is not a regular file";
        return false;
    }
    const std::uintmax_t mainSize = mainExists ? fs::file_size(path, ec) : 0;
    const fs::path wal = WithSuffix(path, "-wal");
    const std::uintmax_t walSize = fs::exists(wal, ec) ? fs::file_size(wal, ec) : 0;
    if (mainSize == 0) {
        if (walSize > 0) {
            problem = "a -wal file without its database";
            return false;
        }
        return true;  // a store that was created and never written
    }
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char header[sizeof kMagic] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        problem = in ? "file is not a database" : "file is not a database (too short or unreadable)";
        return false;
    }
    return true;
}

std::uintmax_t FileSizeOr0(const fs::path& p) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

/// A name of the form `base` or `base-N` that no file (nor its -wal or -shm) has yet.
fs::path FreeAsideName(const fs::path& path) {
    const std::string base =
        path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path target(base);
    for (int n = 2; AnyExists(target); ++n) target = fs::path(base + "-" + std::to_string(n));
    return target;
}

/// `path` as an SQLite URI with `query`: every byte that is not plainly safe is %-escaped, so
/// a '?' or '#' in a directory name cannot turn into a parameter.
std::string FileUri(const fs::path& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(kHex[c >> 4]);
            uri.push_back(kHex[c & 0xf]);
        }
    }
    return uri + "?" + query;
}

}  // namespace engine::prefs_files
