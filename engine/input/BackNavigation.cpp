/*
 * Holds one process-wide layer count, kept at zero or above, for callers to poll.
 */
#include "engine/input/BackNavigation.h"

#include <algorithm>

namespace engine {
namespace {
int g_layers = 0;
}  // namespace

int BackNavigation::OpenLayers() {
    return g_layers;
}

void BackNavigation::SetOpenLayers(int layers) {
    g_layers = std::max(0, layers);
}

}  // namespace engine
