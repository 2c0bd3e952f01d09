/*
 * Draws one pass of the effect table under the render states that pass needs. DrawEffects skips
 * empty passes, sets up the camera and hands over to draw_pass, which opens the state scopes and
 * runs one or two sweeps. A sweep selects its effects through the shared CurrentEffectPass, which
 * DrawEffect compares with each effect's own pass.
 */
#include <optional>

#include "core/graphic/state_keepers.h"
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "effect/render/state_scopes.h"
#include "framework/graphics/d3d_application.h"

namespace {

void sweep(int32_t pass) {
  // Put back afterwards because a sweep may run for another pass than the one DrawEffects was
  // called with.
  const int32_t saved = CurrentEffectPass;
  CurrentEffectPass = pass;
  DrawEffectSlots(effect_table.slot_count());
  CurrentEffectPass = saved;
}

void draw_pass(int32_t pass) {
  switch (pass) {
    case 0: {
      RenderStateScope ref(D3DRS_ALPHAREF, 8);
      RenderStateScope func(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      RenderStateScope test(D3DRS_ALPHATESTENABLE, TRUE);
      RenderStateScope blend(D3DRS_ALPHABLENDENABLE, TRUE);
      RenderStateScope src(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      RenderStateScope dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      sweep(0);
      break;
    }
    case 1:
      sweep(1);
      sweep(1);
      break;
    case 2:
      sweep(2);
      sweep(3);
      break;
    case 4:
    case 5: {
      {
        // The inner block closes the doubled stage before the second sweep, so pass 4 is drawn
        // again at normal strength, and pass 5 is followed by pass 3 at normal strength.
        TextureStageScope doubled(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        sweep(pass);
      }
      sweep(pass == 4 ? 4 : 3);
      break;
    }
    case 7: {
      RenderStateScope specular(D3DRS_SPECULARENABLE, FALSE);
      RenderStateScope fog(D3DRS_FOGENABLE, FALSE);
      RenderStateScope lighting(D3DRS_LIGHTING, FALSE);
      sweep(7);
      break;
    }
    default:
      sweep(pass);
      break;
  }
}

}  // namespace

bool DrawEffects(int32_t pass, uint32_t mask) {
  const bool with_three = pass == 2 || pass == 5;
  // Passes 2 and 5 also sweep pass 3, so they must go on when only pass 3 has live effects.
  if (effect_table.live_count(pass) == 0 && !(with_three && effect_table.live_count(3) != 0)) return true;
  if (effect_table.slot_count() == 0 || effect_table.empty()) return true;
  effect_camera.Setup();
  IDirect3DDevice9* d = g_D3DApp ? g_D3DApp->device : nullptr;
  D3DMATRIX world{};
  const bool world_read = d && SUCCEEDED(d->GetTransform(D3DTS_WORLD, &world));
  CurrentEffectPass = pass;
  CurrentDrawMask = mask;
  draw_pass(pass);
  // Effects may leave their own world matrix on the device; the caller's is put back only if it
  // could be read.
  if (world_read) plovik::graphic::set_world_transform(world);
  if (effect_camera.set_up) {
    effect_camera.set_up = 0;
    effect_camera.fog_enabled = 0;
  }
  return true;
}

void DrawEffectSlots(int32_t count) {
  for (int32_t i = 0; i < count && i < effect_table.slot_count(); ++i)
    DrawEffect(effect_table.slots[static_cast<size_t>(i)]);
}

void DrawEffect(CEffect* effect) {
  if (!effect || effect->elapsed < 0 || (effect->draw_mask & CurrentDrawMask) == 0 ||
      effect->pass_id != CurrentEffectPass || !effect->started())
    return;
  effect->Draw();
}
