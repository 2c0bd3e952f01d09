/*
 * Plays a hit that is described as a row of steps. RunHitSteps hands the steps one after another
 * to run, which picks the call for the step's block and fills its arguments from the step and the
 * scene. The scene is shared read-only by the whole row, and colours are resolved through
 * colour_of as a step runs. Nothing is returned to the caller.
 */
#include "effect/catalogue/factory_hits/hit_recipe.h"

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/billboard.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace hit_recipe_parts {

// A slot from 0 to 3 wins over the fixed argb; the default slot of -1, or one past the palette,
// falls back to argb. Halving comes last, so it applies to either source.
uint32_t colour_of(const hit_paint_t& paint, const hit_palette_t& palette) {
  uint32_t argb = paint.argb;
  if (paint.slot >= 0 && static_cast<size_t>(paint.slot) < palette.size())
    argb = palette[static_cast<size_t>(paint.slot)];
  return paint.half ? HalfAlpha(argb) : argb;
}

void twin_glows(const hit_step_t& step, const hit_scene_t& scene, uint32_t colour) {
  const float at[3] = {scene.p.x, scene.p.y, scene.p.z};
  SpawnBillboard(step.name, at, step.size * scene.s, colour, 5, step.lifetime);
  // The second glow starts with a negative clock: apart = 0.05 gives elapsed = -0.05, so it begins
  // that much later. The spawner may give null, hence the test before the write.
  if (CBillboard* second = SpawnBillboard(step.name, at, step.size * scene.s, colour, 5, step.lifetime))
    second->elapsed = -step.apart;
}

void run(const hit_step_t& step, const hit_scene_t& scene) {
  const D3DXVECTOR3& p = scene.p;
  // Only size follows the hit's scale: a step size of 1.2 at s = 2 gives 2.4. step.length is
  // passed on below as it stands.
  const float size = step.size * scene.s;
  const uint32_t c1 = colour_of(step.colour, scene.palette);
  const uint32_t c2 = colour_of(step.colour2, scene.palette);
  switch (step.block) {
    case hit_block_t::ball03_ring:
      SpawnBall03Ring(p, c1, size, 0.0);
      break;
    case hit_block_t::ball03_splash:
      SpawnBall03Splash(p, c1, size, c2, colour_of(step.colour3, scene.palette));
      break;
    case hit_block_t::ball03_fountain:
      SpawnBall03Fountain(p, c1, size);
      break;
    case hit_block_t::flat_streaks:
      SpawnHit2Primitives1(step.count, step.k, step.q, 0.0, p, c1, size);
      break;
    case hit_block_t::shards:
      SpawnHit2Primitives2(p, c1, step.length, size, step.q, 0.0);
      break;
    case hit_block_t::upright_streaks:
      SpawnHit2Primitives3(step.count, step.k, step.q, 0.0, p, c1, size);
      break;
    case hit_block_t::ball_shards:
      SpawnBall03Primitives(step.count, step.q, 0.0, p, c1, step.length, size);
      break;
    case hit_block_t::shine_ball:
      SpawnShineBall(p, c1, size, c2, step.lifetime, 0.0);
      break;
    case hit_block_t::circle_flash:
      SpawnCircleFlash(step.count, step.k, 0.0, p, c1, size);
      break;
    case hit_block_t::sparks:
      SpawnHitSparks(p, c1, size, scene.angle, step.k, step.tail, c2, 0.0);
      break;
    case hit_block_t::hit_ball:
      SpawnHitBall(p, c1, size, 0.0);
      break;
    case hit_block_t::hit_circle:
      SpawnHitCircle(p, c1, size, 0.0);
      break;
    case hit_block_t::twin_glows:
      twin_glows(step, scene, c1);
      break;
    case hit_block_t::swipe_sparks:
      // This block takes its place, size, angle and colours from the request, not from the step or
      // the palette, so without a request it is skipped.
      if (scene.request) SpawnSwipeSparks(*scene.request, 0.0);
      break;
    case hit_block_t::sound:
      PlaySoundEffect(step.name, 100, 0.0);
      break;
  }
}

}  // namespace hit_recipe_parts

void RunHitSteps(std::span<const hit_step_t> steps, const hit_scene_t& scene) {
  using namespace hit_recipe_parts;
  for (const hit_step_t& step : steps) run(step, scene);
}
