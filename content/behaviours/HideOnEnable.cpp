/*
 * Deactivates each target that is set whenever its own object is enabled; nothing here switches
 * them on again.
 */
#include "content/behaviours/HideOnEnable.h"

namespace content {

void HideOnEnable::OnEnable() {
    for (const auto& target : targets) {
        if (target) target->SetActive(false);
    }
}

}  // namespace content
