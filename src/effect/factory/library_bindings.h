// The builders of the effect library that the id table names, bound by the
// registry when it is first used.
#pragma once

#include <string_view>
#include <vector>

#include "effect/factory/builder_registry.h"

struct library_binding_t {
  std::string_view name;
  std::vector<effect_arg_kind_t> kinds;
  effect_builder_fn fn = nullptr;
};

// Every library binding: the sounds and the kit's spawners.
std::vector<library_binding_t> LibraryBindings();
// The kit's spawners (kit_bindings.cpp).
void AddKitBindings(std::vector<library_binding_t>& into);
