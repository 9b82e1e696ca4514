/*
 * Copies whether source is active, its parents included, to shown, calling SetActive only when the
 * two differ.
 */
#include "content/behaviours/ShowWithObject.h"

namespace content {

void ShowWithObject::LateUpdate() {
    if (!source || !shown) return;
    const bool active = source->ActiveInHierarchy();
    if (shown->ActiveSelf() != active) shown->SetActive(active);
}

}  // namespace content
