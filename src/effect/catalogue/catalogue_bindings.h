// The catalogue's builders that the effect id table names, one adder per
// family of effects; the wiring binds them all at start-up.
#pragma once

#include <vector>

#include "effect/factory/library_bindings.h"

// Every catalogue binding, family by family.
std::vector<library_binding_t> CatalogueBindings();

// The status indicators, magic squares and skill circles.
void AddStatusBindings(std::vector<library_binding_t>& into);
// The fire bombs and the moving fire.
void AddFireBindings(std::vector<library_binding_t>& into);
// The impact waves and blows.
void AddImpactBindings(std::vector<library_binding_t>& into);
