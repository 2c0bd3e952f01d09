#include "effect/catalogue/catalogue_bindings.h"

std::vector<library_binding_t> CatalogueBindings() {
  std::vector<library_binding_t> all;
  AddHitBlocksBindings(all);
  AddParticlesBindings(all);
  AddUpperHitBindings(all);
  return all;
}
