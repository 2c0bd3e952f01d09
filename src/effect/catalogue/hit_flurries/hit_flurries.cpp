/*
 * Composes hits for skills that strike many times by calling smaller spawners at fixed offsets
 * around a point. A constant trio, a row and a way to choose its turn, goes through SpawnHitTrio,
 * while SpawnRotateHit and PlaySounds add the rotating hit and the sounds. SpawnHitFlurryLine is
 * put together from SpawnHitFlurry and SpawnRotatingHitRing, so changes to those two, sounds
 * included, carry over to it. Offsets across the ground are in world units and do not grow with s.
 */
#include <initializer_list>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/hit_flurries/hit_flurries.h"
#include "effect/catalogue/hit_sparks/hit_sparks.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace hit_flurries_parts {

namespace draw = efEffect::smoke_random;

// A hit trio: the spark hit of a row, in a random turn unless `turn` is
// given.
struct hit_trio_t {
  const hit_sparks_row_t* row;
  bool random_turn;
  float turn;
};

constexpr hit_trio_t kFlurryTrio{&kHitSparksBlueSmall, true, 0.0f};
constexpr hit_trio_t kWaveTrio{&kHitSparksOrange, false, 3.9269910f};

void SpawnHitTrio(const hit_trio_t& trio, const D3DXVECTOR3& q, float k, double delay) {
  // A random number is drawn only when the trio asks for a random turn, so the wave's fixed turn
  // takes nothing from the sequence here.
  const float turn = trio.random_turn ? draw::kTwoPi * draw::R() : trio.turn;
  SpawnHitSparksOf(*trio.row, q, k, turn, delay);
}

void PlaySounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, 0);
}

void SpawnRotateHit(const D3DXVECTOR3& p, float s) {
  // The rotating hit registers itself; the table owns it.
  new (std::nothrow) efEffect::CRotateHit(p, 0xC86464C8u, 0.3, s);
}

}  // namespace hit_flurries_parts

void SpawnHeartFlash(const D3DXVECTOR3& p, float s) {
  namespace draw = efEffect::smoke_random;
  // h is drawn before the rotation and serves as both the starting size and the base of the final
  // size, 3 h.
  const float h = s * (0.4f + 0.2f * draw::R());
  BillboardParams params = ItemParams(p, h, h, 0xC8C86496u);
  params.rotation = -0.2f + 0.4f * draw::R();
  a_billboard(0.4, params, 5)
      .texture("heart_01")
      .size_to(EaseLinear, 3.0f * h, 3.0f * h)
      .envelope(0.1f, 0.8f)
      .depth(false);
  SpawnShineBall(p, 0xC86496u, 1.5f * s, 0xC86496u, 0.5, 0.0);
}

void SpawnHitFlurry(const D3DXVECTOR3& p, float s) {
  using namespace hit_flurries_parts;
  SpawnHitTrio(kFlurryTrio, p, 0.5f * s, 0.0);
  PlaySounds({"ef014"});
}

void SpawnHitFlurryRing(const D3DXVECTOR3& p, float s) {
  using namespace hit_flurries_parts;
  SpawnRotateHit(p, s);
  // The points of a 3 by 3 grid with spacing 5, without its centre, where the rotating hit stands.
  // The height alone follows s.
  static constexpr float kAround[][2] = {{5, 5}, {5, 0}, {5, -5}, {-5, 5}, {-5, 0}, {-5, -5}, {0, 5}, {0, -5}};
  for (const auto& xz : kAround)
    SpawnHitTrio(kFlurryTrio, p + D3DXVECTOR3(xz[0], 0.25f * s, xz[1]), 0.5f * s, 0.0);
  PlaySounds({"ef810", "ef061", "ef014"});
}

void SpawnRotatingHitRing(const D3DXVECTOR3& p, float s) {
  using namespace hit_flurries_parts;
  SpawnRotateHit(p, s);
  PlaySounds({"ef810", "ef061"});
}

void SpawnHitFlurryLine(const D3DXVECTOR3& p, float s) {
  using namespace hit_flurries_parts;
  // The size is halved here and again inside SpawnHitFlurry, so s = 2 gives trios of size 0.5
  // raised by 0.5. Each of the five calls also plays "ef014".
  for (const float z : {0.0f, 5.0f, -5.0f, 10.0f, -10.0f})
    SpawnHitFlurry(p + D3DXVECTOR3(0.0f, 0.25f * s, z), 0.5f * s);
  SpawnRotatingHitRing(p, s);
}

void SpawnHitSparkWave(const D3DXVECTOR3& p, float s) {
  using namespace hit_flurries_parts;
  static constexpr struct {
    float x, z;
    double delay;
  } kWaves[] = {{1, 0, 0.0},  {-1, 0, 0.0},  {0, 1, 0.0},  {0, -1, 0.0}, {1, -1, 0.1}, {-1, 1, 0.1},
                {1, 1, 0.1},  {-1, -1, 0.1}, {2, 0, 0.2},  {-2, 0, 0.2}, {0, 2, 0.2},  {0, -2, 0.2}};
  // The table holds grid steps that are multiplied by 5, which puts the first wave at 5, the
  // diagonal one at about 7.07 and the last at 10. The sounds follow at once and do not wait for
  // the later waves.
  for (const auto& w : kWaves) SpawnHitTrio(kWaveTrio, p + 5.0f * D3DXVECTOR3(w.x, 0.0f, w.z), s, w.delay);
  PlaySounds({"ef044", "sb001", "sb022", "ef703"});
}
