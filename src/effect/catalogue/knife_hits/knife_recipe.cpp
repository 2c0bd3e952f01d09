/*
 * Runs a knife hit from data: RunKnifeRow walks a row's steps in order, resolves each step's
 * colour against the scene's, and hands the step to a helper here or to a shared spawner. Nested
 * rows recurse, a plain row in the same scene and a burst in a new one that carries its own
 * colour, flash size and rotation. Random numbers are drawn while the steps run, so reordering a
 * row changes which step gets which draw.
 */
#include "effect/catalogue/knife_hits/knife_recipe.h"

#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/knife_hits/knife_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace knife_recipe_local {

constexpr int kSparks = 32;

// An item's start delay is a negative elapsed time. With count 3, 0.05 apart and a scene delay of
// 0.15, the glows start at -0.15, -0.20 and -0.25. A refused billboard is skipped and the rest
// still come.
void Glows(const knife_step_t& step, const knife_scene_t& at, uint32_t colour) {
  const float p[3] = {at.p.x, at.p.y, at.p.z};
  for (int32_t i = 0; i < step.count; ++i)
    if (CBillboard* glow = SpawnBillboard(step.name, p, step.size * at.s, colour, step.pass, step.lifetime))
      glow->elapsed = -(at.delay + i * step.apart);
}

// Both flashes grow from nothing and live 0.2 s, so the second, 0.05 s behind, overlaps the first
// for 0.15 s.
void Flashes(const knife_step_t& step, const knife_scene_t& at, uint32_t colour) {
  for (double d : {at.delay, at.delay + 0.05})
    a_billboard(0.2, ItemParams(at.p, 0.0f, 0.0f, colour), 5)
        .texture("hit1")
        .size_to(EaseSqrt, step.size * at.s)
        .envelope(0.0f, 0.7f)
        .depth(false)
        .delay(d);
}

// Draws per spark: the two direction angles, the reach, the size, then
// (when the spark was taken) its delay unless the delay is exact.
void Sparks(const knife_step_t& step, const knife_scene_t& at, uint32_t colour) {
  for (int i = 0; i < kSparks; ++i) {
    const D3DXVECTOR3 d = RandomDirection();
    // The square root crowds the sparks towards the outer edge: a draw of 0.25 already gives half
    // the full reach, 0.4 s. Each spark then travels from 0.5 to 0.9 of its reach.
    const float reach = 0.8f * at.s * std::sqrt(draw::R());
    const float h = 0.15f + 1.05f * draw::R();  // not scaled by the size
    a_billboard(0.4, ItemParams(at.p + d * (0.5f * reach), h / 2.0f, h / 2.0f, colour), 5)
        .texture("ball_02")
        .move_to(EaseLinear, at.p + d * (0.9f * reach))
        .size_to(EaseSqrt, h)
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay([&]() -> double {
          // The two drawn delays leave out the scene's delay, so a row meant to run in a delayed
          // scene has to use exact, as kBurstDelayedRow does.
          switch (step.spark_delay) {
            case spark_delay_t::float_draw:
              return 0.2 * (1.0f - draw::R());
            case spark_delay_t::double_draw:
              return 0.2 * (1.0 - RandomRange({0.0, 1.0}));
            case spark_delay_t::exact:
              break;
          }
          return at.delay;
        });
  }
}

// Takes a random number only for the random turn; the other two leave the draw sequence untouched.
float Turn(const knife_step_t& step, const knife_scene_t& at) {
  switch (step.turn) {
    case knife_turn_t::scene:
      return at.rotation;
    case knife_turn_t::random:
      return draw::kTwoPi * draw::R();
    case knife_turn_t::fixed:
      break;
  }
  return step.rotation;
}

efEffect::CKnifeSkill* FlashLine(const knife_step_t& step, const knife_scene_t& at, uint32_t colour) {
  const float rotation = Turn(step, at);
  // The scene's flash size is already absolute and must not be multiplied by s again: a burst of
  // size 7.5 at s = 2 hands down 15, and the line is 15 long.
  const float length = step.scene_size ? at.flash_size : step.size * at.s;
  auto* line = new (std::nothrow) efEffect::CKnifeSkill(at.p, length, colour, rotation, step.k);
  if (line) line->elapsed = -at.delay;
  return line;
}

}  // namespace knife_recipe_local

efEffect::CKnifeSkill* RunKnifeRow(std::span<const knife_step_t> row, const knife_scene_t& at) {
  efEffect::CKnifeSkill* line = nullptr;
  for (const knife_step_t& step : row) {
    const uint32_t colour = KnifePaint(step.colour, at.colour);
    switch (step.block) {
      case knife_block_t::glows:
        knife_recipe_local::Glows(step, at, colour);
        break;
      case knife_block_t::flashes:
        knife_recipe_local::Flashes(step, at, colour);
        break;
      case knife_block_t::shards:
        SpawnHit2Primitives2(at.p, colour, step.k, step.size * at.s, step.q, at.delay);
        break;
      case knife_block_t::ball_ring:
        SpawnBall03Ring(at.p, colour, at.s, at.delay);
        break;
      case knife_block_t::streaks:
        SpawnHit2Primitives3(step.count, step.k, step.q, at.delay, at.p, colour, step.size * at.s);
        break;
      case knife_block_t::sparks:
        knife_recipe_local::Sparks(step, at, colour);
        break;
      case knife_block_t::flash_line:
        line = knife_recipe_local::FlashLine(step, at, colour);
        break;
      case knife_block_t::burst:
        for (int32_t i = 0; i < step.count; ++i) {
          // The resolved colour becomes the nested row's C, so hit_colour paints inside derive
          // from it. Turn is called once per repeat, which gives each burst its own angle when the
          // turn is random.
          const knife_scene_t burst{
              at.p, colour, at.s, step.size * at.s, knife_recipe_local::Turn(step, at), at.delay};
          line = RunKnifeRow(step.nested, burst);
        }
        break;
      case knife_block_t::row:
        // A nested row without a flash line returns null, and the check keeps it from erasing a
        // line made by an earlier step.
        if (efEffect::CKnifeSkill* made = RunKnifeRow(step.nested, at)) line = made;
        break;
      case knife_block_t::gather:
        new (std::nothrow)
            efEffect::CConcentrate(at.p, colour, step.pass, 0.15, 0.005, step.size * at.s, step.k);
        break;
      case knife_block_t::sound:
        PlaySoundEffect(step.name, 100, at.delay);
        break;
    }
  }
  return line;
}
