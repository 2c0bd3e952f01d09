// Makes the catalogue's rows of the effect id table live: every builder the
// catalogue holds is bound by name in the effect factory. A binding the
// table refuses (a name it does not use, arguments of other kinds) is a fault
// of the build, logged, and leaves its rows on the default effect.
#include <string>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/particles/particles_bindings.h"
#include "effect/factory/builder_registry.h"
#include "plib/log.h"

void register_effect_catalogue() {
  for (const library_binding_t& b : CatalogueBindings()) {
    std::string error;
    if (!BindEffectBuilder(b.name, b.kinds, b.fn, nullptr, &error))
      LogPrintf("effect catalogue: %.*s not bound: %s\n", static_cast<int>(b.name.size()), b.name.data(),
                error.c_str());
  }
  InstallAuraParticleService();
}
