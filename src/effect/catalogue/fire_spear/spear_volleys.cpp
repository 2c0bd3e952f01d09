// The spear volleys as rows of one recipe, and the spear's impact burst.
#include <cmath>
#include <new>

#include "effect/catalogue/fire_spear/fire_spear.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/variant_table.h"
#include "effect/tween/emit_rate.h"
#include "framework/sound/play_sound_effect.h"

namespace spear_volleys_local {

float r() { return static_cast<float>(RandomRange({0.0, 1.0})); }

// A hover height of (0.9 … 1.3) × `rise`.
D3DXVECTOR3 lift(float rise) { return D3DXVECTOR3(0.0f, (r() * 0.39999998f + 0.9f) * rise, 0.0f); }

// Nine spears fanned out behind the caster, a sixteenth of a turn apart.
spear_path_t fan(int32_t i, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& h) {
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, static_cast<float>(i) * 0.3926991f - 1.5707964f);
  D3DXVECTOR3 v;
  D3DXVec3TransformNormal(&v, &h, &turn);
  return {a, a - v * 6.5f - h * 5.0f + lift(5.0f), b};
}

// One spear raised behind the caster.
spear_path_t behind(int32_t, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& h) {
  const D3DXVECTOR3 c = a - h * 3.25f;
  return {a, c - h * 2.5f + lift(2.5f * 2.0f), b};
}

// A random point of a disc of radius `reach` (uniform over its area):
// (ρ cos θ, ρ sin θ) with ρ = reach √r, θ drawn first.
void disc(float reach, float* cos_out, float* sin_out, float* rho) {
  const float theta = r() * 6.2831855f;
  *rho = std::sqrt(r()) * reach;
  *cos_out = std::cos(theta);
  *sin_out = std::sin(theta);
}

// Out of the sky over the centre: hovering on a ring 8 beyond the spot
// each lands on, 1 to 14 from the centre.
spear_path_t rain(int32_t, const D3DXVECTOR3& p, const D3DXVECTOR3&, const D3DXVECTOR3&) {
  float c, s, rho;
  disc(13.0f, &c, &s, &rho);
  return {p + D3DXVECTOR3(0, 13, 0), p + D3DXVECTOR3((rho + 8.0f) * c, 13.0f, (rho + 8.0f) * s),
          p + D3DXVECTOR3((rho + 1.0f) * c, 0.0f, (rho + 1.0f) * s)};
}

// From the caster over spots within 14 of the target, each hovering 7
// beyond the caster's side of its spot and 6.5 to 13 up.
spear_path_t volley(int32_t, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3&) {
  D3DXVECTOR3 back = a - b, u;
  D3DXVec3Normalize(&u, &back);
  float c, s, rho;
  disc(14.0f, &c, &s, &rho);
  const D3DXVECTOR3 end = b + D3DXVECTOR3(rho * c, 0.0f, rho * s);
  return {a, end + u * 7.0f + back + D3DXVECTOR3(0.0f, r() * 6.5f + 6.5f, 0.0f), end};
}

// The fan's start delays, spear by spear.
constexpr double kFanDelays[9] = {0.8, 0.2, 0.6, 0.4, 0.0, 0.7, 0.1, 0.5, 0.3};

constexpr variant_table_t<spear_volley_row_t, 5> kVolleys{{{
    // fan: each spear's trail starts 1.6 s into its own timeline less its delay
    {9,
     fan,
     {"spear_f", "spear_f"},
     5.0f,
     {true, true},
     {1, 1},
     {0.5, 1.5, 0.25},
     0.0,
     kFanDelays,
     1.6,
     true,
     {{"ef075", 0.0}, {"ef109b", 0.0}}},
    // thrown
    {1,
     behind,
     {nullptr, nullptr},
     3.0f,
     {false, false},
     {0, 0},
     {0.3, 0.05, 0.25},
     0.0,
     nullptr,
     -1.0,
     false,
     {}},
    // piercing
    {1,
     behind,
     {"spear_p", "spear_p"},
     5.0f,
     {false, false},
     {3, 3},
     {0.5, 0.5, 0.25},
     0.0,
     nullptr,
     -1.0,
     false,
     {{"ef075b", 0.0}, {"ef109b", 0.0}}},
    // rain
    {30,
     rain,
     {"spear_n", "sword_n"},
     5.0f,
     {true, false},
     {1, 0},
     {0.5, 1.0, 0.2},
     0.01,
     nullptr,
     -1.0,
     false,
     {{"ef075", 0.0}, {"ef109b", 0.0}, {"ef060", 1.5}, {"ef061", 1.5}, {"ef803", 1.5}}},
    // volley
    {60,
     volley,
     {"spear_n", "sword_n"},
     5.0f,
     {true, false},
     {1, 0},
     {0.5, 1.25, 0.25},
     0.01,
     nullptr,
     -1.0,
     false,
     {{"ef075", 0.0},
      {"ef109b", 0.0},
      {"ef060", 1.75},
      {"ef061", 1.75},
      {"ef803", 1.75},
      {"sb022", 1.75},
      {"ef060", 2.25},
      {"ef061", 2.25},
      {"ef803", 2.25},
      {"sb022", 2.25}}},
}}};

}  // namespace spear_volleys_local

void SpawnSpearVolleyOf(spear_volley_t kind, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float s,
                        const char* texture) {
  const spear_volley_row_t* row = spear_volleys_local::kVolleys.find(static_cast<int>(kind));
  if (!row) return;
  D3DXVECTOR3 ground(b.x - a.x, 0.0f, b.z - a.z), h;
  D3DXVec3Normalize(&h, &ground);
  for (int32_t i = 0; i < row->count; ++i) {
    const int parity = i % 2;
    const spear_path_t path = row->place(i, a, b, h);
    const double delay = row->delays ? row->delays[i] : i * row->spacing;
    const double trail = row->trail_by_delay ? row->trail_start - delay : row->trail_start;
    auto* spear = new (std::nothrow)
        efEffect::CFireSpear(texture ? texture : row->textures[parity], path.start, path.middle, path.end,
                             row->spear_size, row->fire[parity] ? s : 0.0f, row->rings[parity],
                             row->phases[0], row->phases[1], row->phases[2], trail);
    if (spear) spear->elapsed = -delay;
  }
  for (const volley_sound_t& sound : row->sounds)
    if (sound.name) PlaySoundEffect(sound.name, 100, sound.delay);
}

void SpawnFireSpearFan(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float s) {
  SpawnSpearVolleyOf(spear_volley_t::fan, caster, target, s);
}
void SpawnThrownSpear(const char* texture, const D3DXVECTOR3& caster, const D3DXVECTOR3& target) {
  SpawnSpearVolleyOf(spear_volley_t::thrown, caster, target, 0.0f, texture);
}
void SpawnPiercingSpear(const D3DXVECTOR3& caster, const D3DXVECTOR3& target) {
  SpawnSpearVolleyOf(spear_volley_t::piercing, caster, target, 0.0f);
}
void SpawnSpearRain(const D3DXVECTOR3& centre, float s) {
  SpawnSpearVolleyOf(spear_volley_t::rain, centre, centre, s);
}
void SpawnSpearVolley(const D3DXVECTOR3& caster, const D3DXVECTOR3& target, float s) {
  SpawnSpearVolleyOf(spear_volley_t::volley, caster, target, s);
}

void SpawnSpearImpactBurst(const D3DXVECTOR3& p, float s, double delay) {
  SpawnHit2Primitives2(p, 0xC8C86496u, 0.1f, s, 1.0f, delay);
  SpawnShineBall(p, 0xC86496u, s * 1.5f, 0xC83232u, 0.2, delay);
  SpawnShineBall(p, 0xC86496u, s * 2.0f, 0xC83232u, 0.2, delay);
  SpawnHit2Primitives3(12, 1.0f, 0.8f, delay, p, 0xF028143Cu, s * 1.2f);
  SpawnCircleFlash(2, 1.0f, delay, p, 0xF0643296u, s);
}
