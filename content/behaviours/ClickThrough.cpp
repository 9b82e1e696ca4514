/*
 * Passes a click on to another button by invoking that button's own click event; without a target
 * it does nothing.
 */
#include "content/behaviours/ClickThrough.h"

namespace content {

void ClickThrough::Click() {
    if (target) target->OnClick().Invoke();
}

}  // namespace content
