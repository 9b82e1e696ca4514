#include "engine/render/FontFiles.h"

#include "engine/core/PrintableText.h"
#include "engine/core/ShippedFiles.h"
#include "engine/render/FontAtlas.h"

namespace engine {

namespace {

// Debian and Ubuntu (fonts-dejavu-core) first, then Arch, Fedora and older Fedora; the regular
// weight last, as labels drawn thinner beat no labels.
const char* const kSystemFonts[] = {
    FontAtlas::kDefaultFontPath,
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

}  // namespace

std::vector<std::filesystem::path> FontFiles::Candidates() {
    std::vector<std::filesystem::path> out;
    for (const std::filesystem::path& directory : ShippedFiles::Directories())
        out.push_back(directory / kShippedFont);
    for (const char* path : kSystemFonts) out.emplace_back(path);
    return out;
}

std::string FontFiles::Describe(const std::vector<std::filesystem::path>& candidates) {
    std::string out;
    for (const std::filesystem::path& path : candidates) {
        if (!out.empty()) out += ", ";
        out += PrintableText(path.string());
    }
    return out;
}

}  // namespace engine
