/*
 * Keeps a flame burning at a fixed spot by giving CTickEmitter the interval and lifetime, then
 * spawning one particle with the stored settings each time Emit is called.
 */
#include "effect/catalogue/particles/particles.h"
#include "effect/catalogue/flames/flames.h"

namespace efEffect {

CFlame::CFlame(const D3DXVECTOR3& p, uint32_t c, double lifetime, double particle_life, double every, float a,
               float b)
    : CTickEmitter(16, every, lifetime),
      particle_lifetime(particle_life),
      position(p),
      size_a(a),
      size_b(b),
      colour(c) {
  Register(kRegisterFreeSlot);
}

void CFlame::Emit(unsigned, double) { SpawnFlameParticle(position, colour, size_a, size_b, particle_lifetime); }

}  // namespace efEffect
