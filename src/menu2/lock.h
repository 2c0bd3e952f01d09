// The widget toolkit's one lock: it guards the root container, the input
// queue, the advancables and the deferred sorts. It is re-entrant, so a
// callback running inside a walk may call back into the toolkit.
#pragma once

#include "plib/critical_section.h"

namespace menu2 {

critical_section_t& GetLock();

}  // namespace menu2
