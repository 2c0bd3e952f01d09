// The factory bindings of the smoke and explosion builders.
#pragma once

#include <vector>

#include "effect/factory/library_bindings.h"

// SpawnSmokePair and SpawnShortSmoke (the whole request) and the flat
// explosion family (position, size).
void AddSmokeBindings(std::vector<library_binding_t>& into);
