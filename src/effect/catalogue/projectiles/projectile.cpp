/*
 * Flies one projectile from start to target and draws it. The constructor looks up the kind's row,
 * loads a model or builds a billboard head, and poses it once. Update then turns elapsed time into
 * a fraction of the flight, and Pose turns that fraction into the world matrix that Draw and Tip
 * read, so a pose must come before either. The kind's row also decides whether arrival ends the
 * effect through Arrive or lets it rest a moment. The Spawn functions choose the kind, apex and
 * scale.
 */
#include "effect/catalogue/projectiles/projectile.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/resources/effect_model.h"
#include "effect/resources/effect_texture.h"
#include "effect/smoke/explode.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/emit_rate.h"
#include "field/geometry.h"
#include "framework/sound/play_sound_effect.h"

namespace projectile_local {

using arrival = projectile_arrival_t;

constexpr std::array<float, 4> kNoCell{};
// clang-format off
constexpr std::array<projectile_kind_t, 10> kKinds{{
    {"arrow01",  3.0f, kNoCell, 0.0f, 0, 0, arrival::linger, nullptr},
    {"arrow01",  3.0f, kNoCell, 0.0f, 1, 0, arrival::linger, "ef933"},
    {"arrow01",  3.0f, kNoCell, 0.0f, 0, 0, arrival::burst,  "ef044"},
    {"kunai",    3.0f, kNoCell, 0.0f, 0, 0, arrival::linger, nullptr},
    {"syuriken", 0.0f, kNoCell, 0.0f, 0, 1, arrival::linger, nullptr},
    {"rock01",   2.5f, kNoCell, 0.0f, 0, 0, arrival::linger, nullptr},
    {nullptr,    0.0f, {4, 6, 28, 33},    0.6f, 0, 0, arrival::linger,  nullptr},
    {nullptr,    0.0f, {36, 4, 61, 37},   0.8f, 0, 0, arrival::explode, nullptr},
    {nullptr,    0.0f, {3, 55, 54, 93},   1.4f, 0, 0, arrival::linger,  nullptr},
    {nullptr,    0.0f, {60, 44, 100, 95}, 0.8f, 0, 0, arrival::linger,  nullptr},
}};
// clang-format on
constexpr projectile_kind_t kNothing{nullptr, 0.0f, kNoCell, 0.0f, 0, 0, arrival::linger, nullptr};

constexpr double kSoundAt = 0.01;
constexpr double kLinger = 0.2;
constexpr double kSparkInterval = 0.02;
constexpr float kSheet = 128.0f;
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);
const D3DXVECTOR3 kAhead(0.0f, 0.0f, 1.0f);

// Also guards MakeSprite: a row without a cell has a width factor of 0 and so never reaches the
// division by the cell's width.
bool IsSprite(const projectile_kind_t& k) { return k.width_factor > 0.0f; }

// The own sprite: the kind's cell of "throw", pivoted 0.8 of its half height
// below its centre.
CBillboard* MakeSprite(const projectile_kind_t& k, const D3DXVECTOR3& at, float s, double lifetime) {
  const auto& c = k.cell;
  const float w = s * k.width_factor;
  // The height follows the cell's proportions: kind 6 at size 1 has a 24 × 27 cell, so a half
  // width of 0.6 gives a half height of 0.675.
  BillboardParams params = ItemParams(at, w, w * ((c[3] - c[1]) / (c[2] - c[0])), 0xFFFFFFFFu);
  params.pivot[1] = 0.8f;
  for (size_t i = 0; i < 4; ++i) params.uv[i] = c[i] / kSheet;
  return a_held_item<CBillboard>(lifetime, params, 0)
      .then([](CBillboard& item) { LoadEffectTextureUncached(&item.texture, "throw"); })
      .item();
}

}  // namespace projectile_local

const projectile_kind_t& ProjectileKind(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(projectile_local::kKinds.size()))
    return projectile_local::kNothing;
  return projectile_local::kKinds[static_cast<size_t>(kind)];
}

namespace efEffect {

CProjectile::CProjectile(int32_t k, const D3DXVECTOR3& start, const D3DXVECTOR3& apex,
                         const D3DXVECTOR3& target, float s, double t)
    : CTrailOwner(k == 1 ? 5 : 0), kind(k), flight_time(t), path{start, apex, target}, size(s) {
  Register(kRegisterFreeSlot);
  const projectile_kind_t& row = ProjectileKind(k);
  lift = row.lift;
  if (row.model) LoadEffectModel(&model, row.model, row.model);
  if (row.glow)
    head = a_held_item<CBillboard>(Arrival(), ItemParams(start, 1.5f * s, 1.5f * s, 0xFF6464C8u), 5)
               .texture("ball_02")
               .item();
  else if (projectile_local::IsSprite(row))
    head = projectile_local::MakeSprite(row, start, s, Arrival());
  // Drawn before its first update in its pose at the start.
  Pose(0.0);
}

CProjectile::~CProjectile() { release_model_ref(&model); }

double CProjectile::Arrival() const {
  return flight_time > 0.0 && std::isfinite(flight_time) ? flight_time : 0.0;
}

void CProjectile::Pose(double f) {
  const projectile_kind_t& row = ProjectileKind(kind);
  const float g = static_cast<float>(f);
  const D3DXVECTOR3 x = path.At(g);
  const D3DXVECTOR3 d = path.Forward(g);
  D3DXQUATERNION turn, spin, q;
  if (row.keep_up) {
    D3DXVECTOR3 up;
    GetPerpendicular(&up, d, projectile_local::kUp);
    RotateBetweenVectorsQuaternion(&turn, projectile_local::kAhead, d, projectile_local::kUp, up);
  } else {
    // The model's y axis, which lift and spin both use, is swung onto the flight direction.
    D3DXVECTOR3 axis = projectile_local::kUp;
    float angle = 0.0f;
    GetRotationAxisAngle(&axis, &angle, projectile_local::kUp, d);
    D3DXQuaternionRotationAxis(&turn, &axis, angle);
  }
  const double rate = row.keep_up ? 16.0 : 64.0;
  // Counts half turns over the whole flight. Truncating makes the spin end on a whole half turn:
  // 0.51 s at rate 64 gives 32.64, so 32 half turns or 16 full ones. The cap keeps the angle
  // bounded for a very long flight.
  const double turns = std::trunc(rate * std::min(Arrival(), 1.0e6));
  D3DXQuaternionRotationAxis(&spin, &projectile_local::kUp, static_cast<float>(turns * D3DX_PI * g));
  // The spin applies first, about the model's own y axis, then the turn. The other order would
  // swing the flight direction itself around the world's y axis.
  D3DXQuaternionMultiply(&q, &spin, &turn);
  const D3DXVECTOR3 scaling(size, size, size);
  D3DXMATRIX placed, ahead;
  D3DXMatrixTransformation(&placed, nullptr, nullptr, &scaling, nullptr, &q, &x);
  // Multiplied in before the placement, so the offset is scaled by size and follows the turn. A
  // lift of 3 shrinks from 3 to 0.6 model units over the flight.
  D3DXMatrixTranslation(&ahead, 0.0f, static_cast<float>((1.0 - 0.8 * f) * lift), 0.0f);
  D3DXMatrixMultiply(&world, &ahead, &placed);
}

// Includes the lift offset, so the sparks and the head sit ahead of the bare path point.
D3DXVECTOR3 CProjectile::Tip() const {
  D3DXVECTOR3 q;
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVec3TransformCoord(&q, &origin, &world);
  return q;
}

void CProjectile::Arrive() const {
  const D3DXVECTOR3& e = path.end;
  const float s = size;
  const D3DXVECTOR3 above(e.x, e.y + s, e.z);
  // Update calls this for kinds that do not linger, so whatever is not burst here is explode.
  if (ProjectileKind(kind).arrival == projectile_arrival_t::burst) {
    SpawnArrowBurst(e, 0xC8C86432u, 4.0f * s);
    new (std::nothrow) CExplode(above, 0.0f, 0, 0xC8C85032u, 1, 1, 0.1, 2.5f * s, 0.0f);
    const float at[3] = {e.x, e.y, e.z};
    SpawnPrimitiveRoot4("circle_04", at, 15.0f * s, 0xC86464C8u, 5, 0.6);
    PlaySoundEffect("ef803", 100, 0);
    return;
  }
  new (std::nothrow) CExplode(above, 4.4f * s, 0, 0x00C85032u, 0xFFFFFFFFu, 1, 0.8, 2.0f * s, 1.6f * s);
  for (const char* name : {"ef060", "ef061"}) PlaySoundEffect(name, 100, 0);
}

bool CProjectile::Update(double step) {
  const projectile_kind_t& row = ProjectileKind(kind);
  // The clock already includes this step, so this is the time before it. The launch sound plays in
  // the one update that crosses 0.01 s, such as a first step from 0 to 0.016.
  const double from = elapsed - step;
  if (row.launch_sound && elapsed >= projectile_local::kSoundAt && from < projectile_local::kSoundAt)
    for (const char* name : {row.launch_sound, "ef037"}) PlaySoundEffect(name, 100, 0);
  const double arrival = Arrival();
  if (arrival <= elapsed && row.arrival != projectile_arrival_t::linger) {
    Arrive();
    return false;
  }
  // The negated comparison also ends the effect when the elapsed time is not a number.
  if (!(elapsed < arrival + projectile_local::kLinger)) return false;
  // A start delay holds it at the start rather than behind it.
  const double f = arrival > 0.0 ? std::clamp(elapsed / arrival, 0.0, 1.0) : 1.0;
  Pose(f);
  // A long step spanning several 0.02 s intervals still makes one spark call.
  if (row.glow && CountTicks(projectile_local::kSparkInterval, elapsed, step) != 0)
    SpawnArrowTipSparks(Tip(), path.Forward(static_cast<float>(f)), size);
  return true;
}

bool CProjectile::Draw() {
  if (model) DrawFlownModel(*model, world);
  if (head) DrawHead(Tip());
  return true;
}

}  // namespace efEffect

efEffect::CProjectile* SpawnArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float height,
                                  float size, double flight_time) {
  // The apex is the midpoint raised by the height: (0, 0, 0) to (10, 0, 0) with height 4 gives (5,
  // 4, 0).
  const D3DXVECTOR3 apex = 0.5f * (start + target) + D3DXVECTOR3(0.0f, height, 0.0f);
  return new (std::nothrow) efEffect::CProjectile(0, start, apex, target, 1.5f * size, flight_time);
}

efEffect::CProjectile* SpawnTrailArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float size,
                                       double flight_time) {
  return new (std::nothrow)
      efEffect::CProjectile(1, start, 0.5f * (start + target), target, 1.5f * size, flight_time);
}

efEffect::CProjectile* SpawnBurstArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& target, float height,
                                       float size, double flight_time, double delay) {
  const D3DXVECTOR3 apex = 0.5f * (start + target) + D3DXVECTOR3(0.0f, height, 0.0f);
  efEffect::CProjectile* p =
      new (std::nothrow) efEffect::CProjectile(2, start, apex, target, 1.5f * size, flight_time);
  // A negative clock makes the start wait: with a delay of 0.5 it begins at −0.5, the flight
  // starts at zero and the launch sound follows 0.01 s later. A delay that is not finite is
  // ignored.
  if (p && std::isfinite(delay)) p->elapsed = -delay;
  return p;
}
