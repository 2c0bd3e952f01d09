/*
 * Turns a shot kind and a request into the matching projectile. The kind picks a row of kShots,
 * and the row's form decides which class is built and how the request's parameter 2 is read. The
 * result is null when the allocation fails.
 */
#include <new>

#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/factory/effect_request.h"

namespace fire_shot_spawners_local {

enum class form_t : uint8_t { shoot, ball, rotate, breath2 };

// The fields from shine_from on are read for the shoot form only, so the other rows leave them at
// their defaults.
struct shot_row_t {
  form_t form;
  uint32_t colour;
  // The shine ball of a shot: from this colour to the next.
  uint32_t shine_from = 0;
  uint32_t shine_to = 0;
  bool arc = false;
  bool flames = false;
};

constexpr double kShineLifetime = 0.5;

// Indexed by fire_shot_t, so rows and enumerators must keep the same order: shoot_purple_flames is
// number 4 and finds the one row with flames set.
constexpr variant_table_t<shot_row_t, 13> kShots{{{
    {form_t::shoot, 0xC8C85032u, 0xC86432u, 0xC83232u, false, false},
    {form_t::shoot, 0xC86464C8u, 0x6464C8u, 0x3232C8u, true, false},
    {form_t::shoot, 0xC8969632u, 0x969632u, 0xC86432u, true, false},
    {form_t::shoot, 0xC8643296u, 0xC86496u, 0x643296u, true, false},
    {form_t::shoot, 0xC8643296u, 0xC86496u, 0x643296u, true, true},
    {form_t::shoot, 0xC8643296u, 0xC86496u, 0x643296u, false, false},
    {form_t::ball, 0xC8C85032u},
    {form_t::ball, 0xC86464C8u},
    {form_t::ball, 0xC8969632u},
    {form_t::ball, 0xC8643296u},
    {form_t::rotate, efEffect::CRotateFireBall::kColour},
    {form_t::breath2, 0xC8969632u},
    {form_t::breath2, 0xC8643296u},
}}};

}  // namespace fire_shot_spawners_local

CEffect* SpawnFireShotOf(fire_shot_t shot, const EffectRequest& request) {
  namespace local = fire_shot_spawners_local;
  const local::shot_row_t& row = local::kShots[shot];
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  // The second parameter is the vertical direction of a ball, the phase of a rotating ball and the
  // angle factor of a breath2; a shot takes it as its speed, read inside SpawnFireShoot.
  const float s = request.size, facing = request.facing[0], second = request.parameter2.real();
  switch (row.form) {
    case local::form_t::shoot:
      // An extra effect beside the shot: its result is not kept, and only the shot is returned.
      SpawnShineBall(p, row.shine_from, 2.0f * s, row.shine_to, local::kShineLifetime, 0.0);
      return SpawnFireShoot(request, row.colour, row.arc, row.flames);
    case local::form_t::ball:
      return new (std::nothrow) efEffect::CFireBall(p, row.colour, facing, second, request.start_time, s);
    case local::form_t::rotate:
      return new (std::nothrow) efEffect::CRotateFireBall(p, second, request.start_time, s);
    case local::form_t::breath2:
      return new (std::nothrow) efEffect::CFireBreath2(p, row.colour, second, request.start_time, facing, s);
  }
  return nullptr;
}
