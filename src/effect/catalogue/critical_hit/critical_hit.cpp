#include "effect/catalogue/critical_hit/critical_hit.h"

#include <new>

#include "effect/camera/effect_camera.h"
#include "effect/catalogue/crush/crush.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace critical_hit_local {

// How each slash leans and rolls: its tilt off the camera's pitch, the
// centre of its roll (the first one's side is drawn) and its length scale.
struct slash_row_t {
  float tilt;
  bool rolls_aside;  // centred on +45° or −45° by a random bit, else on 0
  float length;      // × size
};
constexpr slash_row_t kSlashRows[efEffect::CCriticalHit::kSlashes] = {
    {-0.4363323f, true, 1.0f},
    {-0.2617994f, false, 1.2f},
};
constexpr float kPitchJitter = 0.08726646f;
constexpr float kRollJitter = 0.2617994f;

// (0, 1, 0) rolled about z, then turned as the effect camera is with its
// pitch tilted further by `lean`.
D3DXVECTOR3 slash_axis(float lean, float roll) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX rolled, m;
  D3DXMatrixRotationZ(&rolled, roll);
  const D3DXMATRIX turned = effect_camera.Orientation(lean);
  D3DXMatrixMultiply(&m, &rolled, &turned);
  D3DXVECTOR3 axis;
  D3DXVec3TransformNormal(&axis, &up, &m);
  return axis;
}

// A piece of a slash: a quad facing along the axis, swelling to half size
// `end` by the fourth root, fading over its last 30 %.
void slash_piece(const D3DXVECTOR3& at, const char* texture, const float (&uv)[4], uint32_t colour,
                 const D3DXVECTOR3& axis, float end) {
  BillboardParams params = ItemParams(at, 0.0f, 0.0f, colour);
  for (int i = 0; i < 4; ++i) params.uv[i] = uv[i];
  an_item<CPrimitive>(0.5, params, 5, axis)
      .texture(texture)
      .then([](CPrimitive& piece) { piece.align_to_axis = 1; })
      .size_to(EaseRoot4, end)
      .envelope(0.0f, 0.7f)
      .depth(false);
}

constexpr float kStreakRect[4] = {0.6f, 0.1f, 0.9f, 0.4f};
constexpr float kWholeRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr uint32_t kSprayColour = 0xFFC86432u;

struct form_row_t {
  uint32_t slash;
  uint32_t flash;
  const char* sounds[2];
};
constexpr variant_table_t<form_row_t, 2> kForms{{{
    {0x7864B4DCu, 0xA06464C8u, {"ef933", nullptr}},
    {0x78C83232u, 0xA0C83232u, {"sb023", "sb024"}},
}}};

}  // namespace critical_hit_local

namespace efEffect {

CCriticalHit::CCriticalHit(const D3DXVECTOR3& at, uint32_t slash, uint32_t flash, float scale)
    : CMilestoneEffect(16), position(at), size(scale), slash_colour(slash), flash_colour(flash) {
  assets.AddTexture("recite_0");
  // The light burst registers itself; the table owns it.
  new (std::nothrow) CConcentrate(position, 0x786464C8u, 5, 0.15, 0.005, 40.0f * size, 0.2f);
  Register(kRegisterFreeSlot);
}

void CCriticalHit::SpawnFlashes() { SpawnCriticalFlash(position, size, flash_colour); }

bool CCriticalHit::Run(double) {
  // A slash fires in the update that reaches its moment. An update that
  // passes both moments fires the first, and the next update the second:
  // the effect never waits for a moment already gone.
  if (slash_count < kSlashes && clock.now() >= kSlashMoments[slash_count]) Slash();
  return slash_count < kSlashes;
}

void CCriticalHit::Slash() {
  using namespace critical_hit_local;
  const slash_row_t& row = kSlashRows[slash_count];
  const float lean = row.tilt + (2.0f * draw::R() - 1.0f) * kPitchJitter;
  const float centre = row.rolls_aside ? ((draw::W() & 1u) ? -draw::kQuarterPi : draw::kQuarterPi) : 0.0f;
  const float roll = centre + (2.0f * draw::R() - 1.0f) * kRollJitter;
  const D3DXVECTOR3 axis = slash_axis(lean, roll);
  const float length = (0.9f + draw::R() * 0.20000005f) * row.length * size * 45.0f;
  slash_piece(position, "recite_0", kStreakRect, slash_colour, axis, length);
  slash_piece(position, "circle_01", kWholeRect, slash_colour, axis, 0.87f * length);
  SpawnFlashes();
  SpawnBall03Spray(position, kSprayColour, 8.0f * size);
  ++slash_count;
}

}  // namespace efEffect

efEffect::CCriticalHit* SpawnCriticalHitOf(critical_hit_t form, const D3DXVECTOR3& position) {
  using namespace critical_hit_local;
  const form_row_t& row = kForms[form];
  for (const char* sound : row.sounds)
    if (sound) PlaySoundEffect(sound, 100, 0.0);
  return new (std::nothrow) efEffect::CCriticalHit(position, row.slash, row.flash, 1.0f);
}
