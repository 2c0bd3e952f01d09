// The kit's spawners bound to their rows.
#include "effect/factory/library_bindings.h"

void AddKitBindings(std::vector<library_binding_t>&) {}
