/*
 * Holds the parts the fire projectiles share: launching a head with its trail, dropping smoke at
 * moving quads, and the launch sound. LaunchFireHead puts the same path on head and trail, so the
 * two fly together without knowing of each other. The caller keeps the head, advances it and
 * passes it to DropFireSmoke on each update; CFireProjectile does the smoke part in Fly.
 */
#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/afterimage.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace fire_projectile_local {

constexpr int32_t kPass = 5;
constexpr double kPuffInterval = 0.025;
constexpr double kPuffLifetime = 0.4;
constexpr double kAfterimageInterval = 0.033;
constexpr double kAfterimageLifetime = 0.3;

// Sets only the position channel: its function and both operands. Head and trail must both go
// through here with one path, or they would drift apart.
void FollowPath(CBillboard& item, const fire_path_t& path) {
  item.position_channel.set(path.func, EaseLinear);
  const float a[3] = {path.a.x, path.a.y, path.a.z}, b[3] = {path.b.x, path.b.y, path.b.z};
  for (int i = 0; i < 3; ++i) {
    item.position_channel.a[i] = a[i];
    item.position_channel.b[i] = b[i];
  }
}

}  // namespace fire_projectile_local

CBillboard* LaunchFireHead(double lifetime, const D3DXVECTOR3& start, float size, uint32_t head_colour,
                           uint32_t trail_colour, const fire_path_t& path, uint32_t head_overtime) {
  namespace local = fire_projectile_local;
  CBillboard* head = a_held_item<CBillboard>(lifetime, ItemParams(start, size, size, head_colour), local::kPass)
                         .then([&](CBillboard& quad) { local::FollowPath(quad, path); })
                         .overtime(head_overtime)
                         .item();
  // Leaving before the trail is made ensures that no trail flies without a head.
  if (!head) return nullptr;
  an_item<CBBAfter>(lifetime, ItemParams(start, size, size, trail_colour), local::kPass)
      .texture("smoke")
      .then([&](CBBAfter& trail) {
        local::FollowPath(trail, path);
        trail.interval = local::kAfterimageInterval;
        trail.afterimage_lifetime = local::kAfterimageLifetime;
      })
      .size_to(EaseLinear, 0.0f)
      .envelope(0.1f, 1.0f)
      .depth(false);
  return head;
}

void DropFireSmoke(double elapsed, double step, const CBillboard* const* at, size_t count, uint32_t colour,
                   float size, bool depth) {
  ForEachTick(fire_projectile_local::kPuffInterval, elapsed, step, [&](unsigned) {
    for (size_t i = 0; i < count; ++i) {
      if (!at[i]) continue;
      // The quad's position as of this update, not of the tick, so a long step drops several puffs
      // at one spot. Quads must therefore be advanced before this is called.
      const float* p = at[i]->current.position;
      // Drawn per puff, so puffs of the same tick differ in size.
      const float s = size * (0.7f + 0.1f * draw::R());
      if (CBillboard* puff =
              SpawnFireSmoke(D3DXVECTOR3(p[0], p[1], p[2]), colour, s, nullptr, fire_projectile_local::kPuffLifetime);
          puff && !depth)
        puff->depth_test = 0;
    }
    return true;
  });
}

void PlayFireLaunch() {
  PlaySoundEffect("ef064", 100, 0);
  PlaySoundEffect("ef063", 100, 0);
}

namespace efEffect {

CFireProjectile::CFireProjectile(double start_time, double flight, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                                 float head_size, uint32_t argb)
    : CHeadQuadEffect(fire_projectile_local::kPass, start_time, flight, from, to, head_size, argb) {}

bool CFireProjectile::Fly(double step) {
  const CBillboard* at[] = {head};
  // A null head is fine here, since DropFireSmoke skips null entries.
  DropFireSmoke(elapsed, step, at, 1, colour, size, false);
  return true;
}

}  // namespace efEffect
