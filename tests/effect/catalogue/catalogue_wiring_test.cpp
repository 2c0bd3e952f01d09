// The catalogue's wiring: every builder it holds is bound by name, and an id
// whose row names only catalogue and library builders is live afterwards.
#include <gtest/gtest.h>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/factory/builder_registry.h"

void register_effect_catalogue();

namespace {

TEST(CatalogueWiring, EveryCatalogueBuilderIsBoundAfterRegistering) {
  effect_bindings_scope_t scope;
  const std::vector<library_binding_t> all = CatalogueBindings();
  for (const library_binding_t& b : all) UnbindEffectBuilder(b.name);
  register_effect_catalogue();
  for (const library_binding_t& b : all) EXPECT_TRUE(EffectBuilderBound(b.name)) << b.name;
}

}  // namespace
