/*
 * Spawns single billboard particles, a spinning wind ring and a rising smoke puff, each built by
 * one chain whose item() gives the caller the result. Both use random draws, so two calls with
 * equal arguments look different.
 */
#include <cmath>

#include "effect/catalogue/particles/particle_rise.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/random_points.h"
#include "plib/xorshift.h"

CPrimitive* SpawnWindPrimitive(const D3DXVECTOR3& p, uint32_t colour, float w, float w2, int32_t pass,
                               double lifetime) {
  BillboardParams params = ItemParams(p, w, w, colour);
  params.rotation = particles::kTurn * RandomFraction();
  return a_primitive(lifetime, params, pass)
      .then([](CPrimitive& ring) { ring.align_to_axis = 1; })
      .texture("wind_00")
      .size_to(EaseSqrt, w2)
      .then([](CPrimitive& ring) {
        // The direction is drawn apart from the speed: a fraction of 0.5 gives 0.75 or −0.75.
        const float sign = (plovik::Xorshift::next_global() & 1u) ? 1.0f : -1.0f;
        ring.rotation_channel.set(DriftFloat, EaseLinear);
        ring.rotation_channel.a[0] = sign * (0.5f + 0.5f * RandomFraction());
      })
      .envelope(0.2f, 0.6f)
      .item();
}

CBillboard* SpawnFlameParticle(const D3DXVECTOR3& p, uint32_t colour, float a, float b, double lifetime) {
  const float z = particles::ParticleSize(0.4f, a);
  const float life = static_cast<float>(lifetime);
  particles::particle_rise_t rise;
  return a_billboard(lifetime, ItemParams(p, z, z, colour), 5)
      .texture("smoke_00")
      .fly(
          EaseLinear,
          [&] {
            // The draw is kept in a local that the acceleration lambda reads, so this lambda has
            // to run first.
            rise = particles::particle_rise_t::Draw(a, 2.0f, 0.5f);
            const D3DXVECTOR3 d = RandomDirection();
            // Dividing by the life turns a distance into a speed: b = 2 over 0.5 s gives 3.2
            // upwards. The lifetime must not be zero.
            return D3DXVECTOR3((rise.q.x + a * d.x) / life, 0.8f * b / life, (rise.q.z + a * d.z) / life);
          },
          [&] { return rise.acceleration(life); })
      .size_to(EaseLinear, 2.4f * z)
      .envelope(0.2f, 0.6f)
      .item();
}
