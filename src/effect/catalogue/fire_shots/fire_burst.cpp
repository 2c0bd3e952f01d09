/*
 * Runs a fire ball that flies to its end point and splits into shards. The constructor works out
 * the path and launches the head; Update advances it, and when it stops, Burst replaces it with
 * the shards. Whether `head` is null tells the two phases apart, and the effect ends once the
 * shard list is empty. SpawnGroupFlag is shared state, set around construction and around each
 * update so that the pieces made there join the burst's time group.
 */
#include "effect/catalogue/fire_shots/fire_burst.h"

#include <cmath>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/variant_table.h"
#include "effect/render/billboard.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/xorshift_int.h"

namespace fire_burst_local {

constexpr float kPi = 3.14159265f;
constexpr int32_t kPass = 5;
constexpr float kFallSpeed = 18.0f;
constexpr float kShardReach = 30.0f;
constexpr double kShardLifetime = 1.5;
constexpr float kShardSize = 0.3f;
constexpr uint32_t kRingInner = 0x8CFFFFFFu;
constexpr double kRingLifetime = 0.7;
constexpr float kRingSize = 6.0f;

// Indexed by fire_burst_t, so the order must stay green, red, blue, yellow, purple.
constexpr variant_table_t<uint32_t, 5> kColours{{0xC832C832u, 0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC8643296u}};

// Sets the spawn-group flag while an effect of the spawned time group runs
// its update, so that what it makes joins the group; cleared on leaving.
struct update_group_t {
  explicit update_group_t(const CEffect& effect) {
    if (effect.time_mask & kEffectGroupSpawned) SpawnGroupFlag = true;
  }
  // Clears the flag even if this guard did not set it; an earlier value is not restored.
  ~update_group_t() { SpawnGroupFlag = false; }
  update_group_t(const update_group_t&) = delete;
  update_group_t& operator=(const update_group_t&) = delete;
};

float BurstAngle(float u, float facing) {
  // For u = 0.25 this is -π/4, down and towards +x. A negative facing gives 5π/4, which has the
  // same sine and the opposite cosine, so the throw is mirrored left to right.
  const float theta = -kPi * u;
  return facing < 0 ? kPi - theta : theta;
}

// How far the head flies: Py × √(sin² θ + (cos θ / sin θ)²); 0 for a level
// throw, which never reaches the ground.
float FallLength(float height, float theta) {
  const float a = height * std::sin(theta), b = height * std::fabs(std::cos(theta) / std::sin(theta));
  const float length = std::sqrt(a * a + b * b);
  // A sine of exactly 0 makes the quotient infinite, or the product NaN at height 0; both become 0
  // here, so no such value reaches the end point.
  return std::isfinite(length) ? length : 0.0f;
}

}  // namespace fire_burst_local

CBillboard* SpawnFireBurstShot(const D3DXVECTOR3& start, uint32_t colour, float angle, float length,
                               double lifetime, float size) {
  const D3DXVECTOR3 end = start + D3DXVECTOR3(length * std::cos(angle), length * std::sin(angle), 0.0f);
  return LaunchFireHead(lifetime, start, size, colour, colour, {TweenVec3, end});
}

namespace efEffect {

// The flight time depends on the height alone: a height of 36 takes 2 s at any angle. The base
// gets the start point as its end too, and the body sets the real end once `angle` is known.
CFireBurst::CFireBurst(const D3DXVECTOR3& p, uint32_t c, float u, double start_time, float facing, float s)
    : CHeadQuadEffect(fire_burst_local::kPass, start_time, std::fabs(p.y / fire_burst_local::kFallSpeed),
                      D3DXVECTOR3(p.x, p.y, p.z - 1.0f), D3DXVECTOR3(p.x, p.y, p.z - 1.0f), s, c),
      angle(fire_burst_local::BurstAngle(u, facing)) {
  const float length = fire_burst_local::FallLength(p.y, angle);
  end = start + D3DXVECTOR3(length * std::cos(angle), length * std::sin(angle), 0.0f);
  // If this is null, the first Update finds neither head nor shards and ends the effect.
  head = SpawnFireBurstShot(start, colour, angle, length, flight_time, size);
  PlayFireLaunch();
}

CFireBurst::~CFireBurst() {
  for (CBillboard* shard : shards) delete shard;
}

void CFireBurst::Burst() {
  namespace local = fire_burst_local;
  // Must be read before the head is deleted below, as the ring and the shards all start here.
  const D3DXVECTOR3 at = HeadPosition();
  const float where[3] = {at.x, at.y, at.z};
  SpawnRingModelEx(where, local::kRingInner, local::kRingSize * size, colour, 1.0f, local::kRingLifetime);
  const float fan = plovik::Xorshift::random_int() % 2 == 0 ? local::kPi / 8.0f : 0.0f;
  shards.reserve(kShards);
  for (int32_t i = 0; i < kShards; ++i) {
    // Steps of 45 degrees: without the fan turn, i = 0 flies along +x and i = 2 straight up.
    const float theta = fan + static_cast<float>(i) * local::kPi / 4.0f;
    if (CBillboard* shard =
            SpawnFireBurstShot(at, colour, theta, local::kShardReach, local::kShardLifetime, local::kShardSize * size))
      shards.push_back(shard);
  }
  for (const char* sound : {"ef060", "ef061", "ef064", "ef063"}) PlaySoundEffect(sound, 100, 0);
  delete head;
  // Switches Update to the shard phase.
  head = nullptr;
}

bool CFireBurst::Update(double step) {
  // Must be a named local: it has to live until either return, covering the ring, shards and smoke
  // made on the way.
  const fire_burst_local::update_group_t group(*this);
  if (head) {
    if (!AdvanceHead(step)) Burst();
  } else {
    // A shard is deleted in the same call that drops it from the list, so the destructor can't
    // meet it again.
    std::erase_if(shards, [&](CBillboard* shard) {
      if (AdvanceHeldQuad(shard, *this, step)) return false;
      delete shard;
      return true;
    });
    if (shards.empty()) return false;
  }
  // Tested again because Burst may have cleared the head just above. In that step the new shards
  // already drop smoke, though they are first advanced in the next one.
  if (head) {
    const CBillboard* at[] = {head};
    DropFireSmoke(elapsed, step, at, 1, colour, size, false);
  } else {
    DropFireSmoke(elapsed, step, shards.data(), shards.size(), colour, size, false);
  }
  return true;
}

void CFireBurst::AddBounds(std::vector<EffectBounds>& bounds) {
  CHeadQuadEffect::AddBounds(bounds);
  for (const CBillboard* shard : shards) AddShrunkBounds(*shard, bounds);
}

}  // namespace efEffect

efEffect::CFireBurst* SpawnFireBurstOf(fire_burst_t burst, const EffectRequest& request) {
  // Set before construction because the constructor itself launches the head and its trail; it is
  // cleared below even when the allocation fails.
  if (request.parameter3.real() != 0) SpawnGroupFlag = true;
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  auto* effect = new (std::nothrow) efEffect::CFireBurst(p, fire_burst_local::kColours[burst],
                                                         request.parameter2.real(), request.start_time,
                                                         request.facing[0], request.size);
  SpawnGroupFlag = false;
  return effect;
}
