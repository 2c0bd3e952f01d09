// The catalogue's builders that the effect id table names, one adder per
// family of effects; the wiring binds them all at start-up.
#pragma once

#include <vector>

#include "effect/factory/library_bindings.h"

// Upper hits: the three CUpperHitEx spawners (the whole request) and the two
// straight upper hits (position, size).
void AddUpperHitBindings(std::vector<library_binding_t>& into);

// Every catalogue binding, family by family.
std::vector<library_binding_t> CatalogueBindings();
