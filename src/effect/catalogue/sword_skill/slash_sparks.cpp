// The slash sparks and the seven slash colourings as rows.
#include <cmath>
#include <iterator>

#include "effect/camera/effect_camera.h"
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/catalogue/fire/burn_smoke.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/sword_skill/sword_skill.h"
#include "effect/render/billboard.h"
#include "framework/sound/play_sound_effect.h"

namespace slash_sparks_local {

constexpr float kPi = 3.1415927f;
// 0.4π. SpawnSlashSparks subtracts it, so a stroke at this angle points along the local +y axis.
constexpr float kVertical = 1.2566371f;  // the stroke angle that stands upright

// The data of one strike: colours, shard count, reach and sounds. What differs between colourings
// lives here, so strike needs no case for any of them.
struct slash_row_t {
  uint32_t spark, second;
  uint32_t shard;
  int shards;
  float reach;          // × size
  uint32_t streak;      // 0: no streaks
  // Entries a row does not list are null, and strike skips them; four is the most a row can hold.
  const char* sounds[4];
};

// Indexed by the value of slash_t, so the rows must keep the enum's order. The assertion below
// compares only the number of rows: two swapped rows would still compile, and a colouring added
// after orange_spiral must be named there instead.
constexpr slash_row_t kSlashes[] = {
    {0x8CDC4669u, 0xC8DC4669u, 0x8CC86432u, 4, 0.8f, 0, {"sb020"}},
    {0x8CDC4669u, 0xC8DC4669u, 0x8CC86432u, 8, 1.1f, 0xF0C83232u, {"sb020", "sb023"}},
    {0x8C32C832u, 0xC832C832u, 0x8C64FA14u, 8, 1.1f, 0xF0145014u, {"sb020", "sb023"}},
    {0x8C969632u, 0xC8969632u, 0x8CC86432u, 8, 1.1f, 0xF03C3C14u, {"sb020", "sb023"}},
    {0x8C6464C8u, 0xC86464C8u, 0x8C87CDEBu, 8, 1.1f, 0xF03232C8u, {"sb020", "sb023"}},
    {0x8CC85032u, 0xC8C85032u, 0x8CC86432u, 8, 1.1f, 0xF0C83232u, {"sb020", "sb023"}},
    {0x8CC85032u, 0xC8C85032u, 0x8CC86432u, 8, 1.1f, 0xF0C83232u, {"sb020", "sb023", "ef063", "ef064"}},
};
// The poison strike's stroke, struck at 1.4 times its size.
constexpr slash_row_t kPoisonStrike{0x8C64FA14u, 0xC864FA14u, 0x8C32C832u, 8, 1.1f, 0xF0145014u, {"sb020", "sb023"}};
static_assert(std::size(kSlashes) == static_cast<size_t>(slash_t::orange_spiral) + 1, "a row per slash");

// Four arms of smoke winding half a turn outward, their puffs starting over
// 0.5 s.
void smoke_spiral(const D3DXVECTOR3& position, float size, float angle) {
  const D3DXMATRIX m = effect_camera.Orientation();
  // The arms wind one way for strokes whose cosine is negative and the other way for the rest, so
  // the spiral follows the side the stroke leans to.
  const float sign = std::cos(angle) < 0.0f ? 1.0f : -1.0f;
  for (int i = 0; i < 40; ++i) {
    const float h = static_cast<float>(i) / 40.0f;
    const float r = 2.0f * size * h;
    // Angle and radius grow together with h: halfway along an arm the radius equals size and the
    // arm has turned a quarter circle.
    const float phi = kPi * h * sign;
    for (int j = 0; j < 4; ++j) {
      const float a = phi + static_cast<float>(j) * kPi / 2.0f;
      const D3DXVECTOR3 local(std::sin(a), std::cos(a), 0.0f);
      D3DXVECTOR3 turned;
      D3DXVec3TransformNormal(&turned, &local, &m);
      // The negative elapsed time holds a puff back, 0.1 s at the centre and 0.1 + 0.5 × 0.975 =
      // 0.5875 s at the tip, so the arms seem to grow outward although all 160 puffs are requested
      // at once. A null puff is skipped.
      if (CBillboard* puff =
              SpawnBurnSmoke(nullptr, false, 5.0f, 5, 0.3, 0.0, position + r * turned, 0xC8C85032u, 0.3f * size))
        puff->elapsed = -(0.1 + 0.5 * static_cast<double>(h));
    }
  }
}

}  // namespace slash_sparks_local

double SpawnSlashSparks(const D3DXVECTOR3& position, uint32_t spark_colour, float size, float angle,
                        uint32_t second_colour) {
  using namespace slash_sparks_local;
  const D3DXMATRIX r = CameraFacingRotation();
  // Measured from the upright stroke: angle 5π/4 gives d ≈ 2.67 and a local direction of about
  // (0.45, -0.89), mostly downward, before the camera rotation turns it.
  const float d = angle - kVertical;
  const D3DXVECTOR3 along(std::sin(d), std::cos(d), 0.0f);
  D3DXVECTOR3 offset;
  D3DXVec3TransformNormal(&offset, &along, &r);
  // The outer bursts lie 0.6 × size either side of the position. The first is the largest, and
  // each later one is smaller and 0.025 s later, which makes the stroke appear to travel along the
  // offset.
  offset *= 0.6f * size;
  SpawnHitSparks(position - offset, spark_colour, 1.1f * size, angle, 1.0f, true, second_colour, 0.0);
  SpawnHitSparks(position, spark_colour, 0.8f * size, angle, 1.0f, true, second_colour, 0.025);
  SpawnHitSparks(position + offset, spark_colour, 0.6f * size, angle, 1.0f, true, second_colour, 0.05);
  // The delay of the middle burst: strike hands it to the shards and streaks so that they burst
  // out as the stroke passes the position.
  return 0.025;
}

namespace slash_sparks_local {

// The sparks, the shards and streaks that follow them, and the sounds.
void strike(const slash_row_t& row, const D3DXVECTOR3& position, float size, float angle) {
  const double u = SpawnSlashSparks(position, row.spark, size, angle, row.second);
  SpawnBall03Primitives(row.shards, 0.6f, u, position, row.shard, 0.15f, row.reach * size);
  if (row.streak) SpawnHit2Primitives1(12, 0.5f, 0.8f, u, position, row.streak, 1.2f * size);
  for (const char* sound : row.sounds)
    if (sound) PlaySoundEffect(sound, 100, 0);
}

}  // namespace slash_sparks_local

void SpawnSlashOf(slash_t slash, const D3DXVECTOR3& position, float size, float angle) {
  using namespace slash_sparks_local;
  // The smoke is an addition: this colouring still goes through the common strike below.
  if (slash == slash_t::orange_spiral) smoke_spiral(position, size, angle);
  strike(kSlashes[static_cast<size_t>(slash)], position, size, angle);
}

void SpawnPoisonStrike(const D3DXVECTOR3& position, float size) {
  using namespace slash_sparks_local;
  // Lift and strike size are scaled alike: size 2 strikes 2.8 up at size 2.8, with shards reaching
  // 1.1 × 2.8 = 3.08. The poison cloud below keeps the unscaled position and size.
  strike(kPoisonStrike, position + D3DXVECTOR3(0.0f, 1.4f * size, 0.0f), 1.4f * size, 3.926991f);
  SpawnBatPoisonLarge(position, size);
}
