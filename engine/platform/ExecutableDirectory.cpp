/*
 * Copies SDL's base path into a filesystem path before freeing SDL's string; a failed lookup gives
 * an empty path instead.
 */
#include "engine/platform/ExecutableDirectory.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::filesystem::path ExecutableDirectory() {
    char* base = SDL_GetBasePath();
    if (!base) {
        Log::Warning("files: the program's own directory is unknown ({})", SDL_GetError());
        return {};
    }
    std::filesystem::path directory(base);
    SDL_free(base);
    return directory;
}

}  // namespace engine
