/*
 * Runs a lightning column: the constructor makes the standing pieces, flashes and sounds at once,
 * then Update turns elapsed time into rings and bursts of bolts and sparks until its tick count is
 * full. Discharge aims the bolts in the plane facing the camera, using a rotation Update computes
 * once per step. The two spawners at the end clean the size, add ground flashes and create either
 * this column or a group of COlwynSkill7 pillars. The effects register themselves, so the pointers
 * are not kept.
 */
#include "effect/catalogue/lightning_column/lightning_column.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/lightning_pillar/lightning_pillar.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"

namespace lightning_column_local {

using efEffect::smoke_random::kTwoPi;
using efEffect::smoke_random::R;

constexpr double kRingInterval = 0.08;
constexpr double kBoltInterval = 0.02;
constexpr uint32_t kBlue = 0x646464C8u;

// The rotation that turns +y onto the camera's view direction (none without
// a camera or a turn to make).
D3DXMATRIX CameraFacing() {
  D3DXMATRIX turn;
  D3DXMatrixIdentity(&turn);
  if (!g_D3DApp) return turn;
  // A copy is normalised, so the application's own vector stays untouched.
  D3DXVECTOR3 view = g_D3DApp->view_direction;
  D3DXVec3Normalize(&view, &view);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  if (GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), view) && std::isfinite(angle) &&
      angle != 0.0f)
    D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

// A bolt from `from` to `to` through their midpoint over everything: jag
// length × width / 10, length / width / 5 segments (within 1..32).
void Bolt(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float width) {
  const D3DXVECTOR3 middle = 0.5f * (from + to);
  const D3DXVECTOR3 a = middle - from;
  const D3DXVECTOR3 b = to - middle;
  const float length = D3DXVec3Length(&a) + D3DXVec3Length(&b);
  // At size 6 a thin bolt 50 long and 0.75 wide gets floor(50 / 0.75 / 5) = 13 segments, and one
  // three times as wide gets 4. A width that is not positive skips the division.
  const double parts = width > 0.0f ? std::floor(length / width / 5.0f) : 1.0;
  auto* volt = new (std::nothrow) CLightningVolt(from, middle, to, width, length * width / 10.0f, 0.03f);
  if (!volt) return;
  volt->lifetime = 0.7;
  // The finite test must come before the clamp and the cast: clamp passes NaN through, and
  // converting NaN to an integer is undefined.
  volt->segment_count = static_cast<int32_t>(
      std::clamp(std::isfinite(parts) ? parts : 1.0, 1.0, static_cast<double>(kBoltMaxSegments)));
  volt->last_visible = volt->segment_count;
  volt->BuildBolt();
  volt->pointed_ends = 1;
  volt->depth_test = 0;
}

}  // namespace lightning_column_local

// Only an exact zero is replaced. Negative sizes pass through, and so would NaN, so the spawners
// apply FinitePillarSize first.
float ColumnSize(float size) { return size == 0.0f ? 6.0f : size; }

namespace efEffect {

CHoumeizan::CHoumeizan(const D3DXVECTOR3& at, float s)
    : CEffect(16), position(at), size(FinitePillarSize(s)) {
  Register(kRegisterFreeSlot);
  // The spawners never pass 0; a column made with it shows its picture once.
  const float v_repeat = size != 0.0f ? 10.0f / size : 1.0f;
  // piece_lifetime already holds its default of 1.0 here; changing it after construction does not
  // alter these pieces.
  SpawnPillarBeam(position, "beam_00", piece_lifetime, 0.5f * size, v_repeat, 0.0, true);
  SpawnPillarGlows(position, 0xA06464C8u, piece_lifetime, {size, 1.4f * size, 1.96f * size}, 0.0, true);
  SpawnPillarVolts(position, 0.4f * size, 0.175f * size, piece_lifetime, 0.0, true, nullptr);
  // These flashes are 30 and 60 whatever the size, whereas the set SpawnHoumeizan adds scales with
  // it, 18 and 36 at size 6.
  SpawnGroundFlashes(position, lightning_column_local::kBlue, 30.0f, 60.0f, 0.05);
  for (const char* sound : {"ef077", "ef078b", "ef153", "ef933", "ef931", "ef930", "ef803"})
    PlaySoundEffect(sound, 100, 0.0);
}

void CHoumeizan::Ring() {
  const float q = 1.5f * size;
  SpawnPillarRing(position, q, 0x786464C8u, true);
  // The circle grows from 0.411 q to 1.37 q while the ring's width scale goes from 0.3 q to q,
  // both linearly over 0.4 s, so it stays 1.37 times that scale throughout.
  a_primitive(0.4, ItemParams(position, 0.411f * q, 0.411f * q, lightning_column_local::kBlue), 5)
      .texture("circle_19")
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .size_to(EaseLinear, 1.37f * q);
}

void CHoumeizan::Discharge(const D3DXMATRIX& facing) {
  using lightning_column_local::R;
  const float r = 40.0f + 20.0f * R();
  const float phi = lightning_column_local::kTwoPi * R();
  const D3DXVECTOR3 flat(r * std::cos(phi), 0.0f, r * std::sin(phi));
  D3DXVECTOR3 c;
  // The flat circle lies across +y, and facing turns +y onto the view direction, so the bolt ends
  // land in the plane the camera looks at squarely. The reach r, 40 to 60, does not depend on
  // size.
  D3DXVec3TransformNormal(&c, &flat, &facing);
  // Both bolts share their end points, but each draws its own width, the second on a threefold
  // scale.
  for (float thickness : {1.0f, 3.0f})
    lightning_column_local::Bolt(position, position + c, (0.1f + 0.05f * R()) * size * thickness);
  for (int k = 0; k < 6; ++k) {
    const float m = k % 2 == 1 ? 1.0f : 0.5f;
    const float spark = (0.8f + 0.8f * R()) * size * m;
    const float d = (0.6f + 0.3f * R()) * r;
    // The sparks take the same angle phi but stay in the horizontal plane, reaching 0.6 to 0.9 of
    // the bolts' length.
    const D3DXVECTOR3 target = position + d * D3DXVECTOR3(std::cos(phi), 0.0f, std::sin(phi));
    if (CBillboard* item = SpawnFlyoutSpark(position, target, k < 2 ? 0xFF643296u : 0xFF6464C8u, 0.7, spark))
      item->depth_test = 0;
  }
}

bool CHoumeizan::Update(double step) {
  // Rings belong to the column's 0.4 s: a long step makes those up to its
  // end and no more.
  const double end = kTicks * lightning_column_local::kBoltInterval;
  // Both ends of the step are cut at 0.4 s: a step from 0.3 to 0.5 counts as 0.3 to 0.4, and one
  // wholly past the end has length 0. Rings come before the bolts because the loop below may
  // return.
  const double to = std::min(elapsed, end);
  for (unsigned k =
           BoundedTicks(lightning_column_local::kRingInterval, to, to - std::min(elapsed - step, end));
       k > 0; --k)
    Ring();
  unsigned n = BoundedTicks(lightning_column_local::kBoltInterval, elapsed, step);
  if (n == 0) return true;
  const D3DXMATRIX facing = lightning_column_local::CameraFacing();
  for (; n > 0; --n) {
    Discharge(facing);
    // The twentieth tick ends the effect at once, dropping further ticks of a long step.
    if (++ticks_done >= kTicks) return false;
  }
  return true;
}

}  // namespace efEffect

void SpawnHoumeizan(const D3DXVECTOR3& position, float size) {
  const float s = ColumnSize(FinitePillarSize(size));
  SpawnGroundFlashes(position, lightning_column_local::kBlue, 3.0f * s, 6.0f * s, 0.08);
  new (std::nothrow) efEffect::CHoumeizan(position, s);
}

void SpawnHoumeizanRing(const D3DXVECTOR3& position, float size) {
  const float s = ColumnSize(FinitePillarSize(size));
  SpawnGroundFlashes(position, 0x64C86432u, 3.0f * s, 6.0f * s, 0.08);
  for (int j = 0; j < 5; ++j) {
    // Five pillars 72 degrees apart, on a circle whose radius equals their size.
    const float a = 6.2831855f * static_cast<float>(j) / 5.0f;
    new (std::nothrow)
        efEffect::COlwynSkill7(position + D3DXVECTOR3(s * std::cos(a), 0.0f, s * std::sin(a)), 0, 0.2, s);
  }
  // With no start delay, the central pillar gets no ground marker, unlike the five round it.
  new (std::nothrow) efEffect::COlwynSkill7(position, 0, 0.0, 1.5f * s);
}
