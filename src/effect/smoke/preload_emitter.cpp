/*
 * Loads the named textures before registering, so the emitter enters the table with them already
 * held.
 */
#include "effect/smoke/preload_emitter.h"

namespace efEffect {

CPreloadEmitter::CPreloadEmitter(double emit_interval, double end,
                                 std::initializer_list<const char*> textures)
    : CTickEmitter(16, emit_interval, end) {
  for (const char* name : textures) assets.AddTexture(name);
  Register(kRegisterFreeSlot);
}

}  // namespace efEffect
