// CFieldMap::DrawPass: the field's fixed order of blend passes over every
// model, with the clip stencil, the pockets, the shadow iterations and the
// owner's pass hook between the passes.
#include <utility>

#include "core/layer3d/scene_services.h"
#include "field/field_map.h"
#include "field/field_shaders.h"
#include "framework/graphics/d3d_application.h"

namespace {

namespace layer3d = plovik::core::layer3d;

// A see-through material that is fully visible stays in the pass it was set up with, so the common
// passes take both kinds. Only kBlendAlpha, where the fading ones go, is split in two.
constexpr uint32_t kPlainOrSeeThrough = kMaterialPlain | kMaterialSeeThrough;

class pass_drawer_t {
 public:
  // Uses the device without a test, so DrawPass checks for it before creating one.
  explicit pass_drawer_t(CFieldMap* map) : map_(map), d_(g_D3DApp->device), s_(FieldShared()) {}

  void state(D3DRENDERSTATETYPE state, DWORD value) { d_->SetRenderState(state, value); }
  DWORD get(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    d_->GetRenderState(state, &value);
    return value;
  }
  void blend(DWORD src, DWORD dest) {
    state(D3DRS_SRCBLEND, src);
    state(D3DRS_DESTBLEND, dest);
  }
  void draw(int pass, uint32_t mask) { DrawModels(pass, kAllLayers, mask, map_); }
  void sorted(int pass, uint32_t mask) { DrawModelsSorted(true, pass, kAllLayers, mask, map_); }
  // Lets a pass no model uses be skipped together with its filter changes.
  static bool used(int pass) { return GetModelPassLayer(pass) != -1; }
  // The owner's hook; false stops the drawing.
  bool hook(int32_t n) {
    const layer3d::stage_hook_t hook = layer3d::field_stage_hook();
    // Having no hook counts as permission to go on. Otherwise the hook also learns whether any
    // pass flag is set, so it can tell a plain screen pass from the others.
    if (!hook.call) return true;
    return hook.call(hook.object, n, s_.pass_flags != 0, map_);
  }

  // Has to run before the first reduced_filters. Only stage 0 is read, and restored_filters gives
  // its values to both stages.
  void keep_filters() {
    d_->GetSamplerState(0, D3DSAMP_MINFILTER, &filters_[0]);
    d_->GetSamplerState(0, D3DSAMP_MAGFILTER, &filters_[1]);
    d_->GetSamplerState(0, D3DSAMP_MIPFILTER, &filters_[2]);
  }
  void reduced_filters() {
    for (DWORD stage : {0u, 1u}) {
      // The minimum turns anisotropic filtering (3) into linear (2) and leaves point filtering (1)
      // as it is.
      d_->SetSamplerState(stage, D3DSAMP_MINFILTER, std::min<DWORD>(filters_[0], D3DTEXF_LINEAR));
      d_->SetSamplerState(stage, D3DSAMP_MAGFILTER, std::min<DWORD>(filters_[1], D3DTEXF_LINEAR));
      d_->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
  }
  void restored_filters() {
    for (DWORD stage : {0u, 1u}) {
      d_->SetSamplerState(stage, D3DSAMP_MINFILTER, filters_[0]);
      d_->SetSamplerState(stage, D3DSAMP_MAGFILTER, filters_[1]);
      d_->SetSamplerState(stage, D3DSAMP_MIPFILTER, filters_[2]);
    }
  }

  CFieldMap* map_;
  IDirect3DDevice9* d_;
  field_shared_t& s_;
  DWORD filters_[3] = {};
};

// A hook that stops the drawing inside a shadow iteration: the pass and the
// shadow scene are ended, so the device has its own target and viewport back.
void abandon_shadow_iteration(field_shared_t& s, int e) {
  SFieldShadowRenderer* shadow = s.shadow.get();
  if (e == 1) {
    // The flags are shared by all field maps and outlive this call; left set, later draws would
    // still take the shadow branch.
    s.pass_flags &= ~kPassShadowDepth;
    shadow->EndDepthPass();
  } else {
    s.pass_flags &= ~kPassShadowReceive;
    shadow->EndReceiverPass();
  }
  shadow->EndShadowScene();
}

}  // namespace

// The order of passes is fixed: opaque and alpha-tested surfaces fill the depth buffer first, and
// blended ones are then laid over them. A missing device counts as success, so false means only
// that a hook stopped the drawing.
bool CFieldMap::DrawPass(CFieldMap* map) {
  if (!g_D3DApp || !g_D3DApp->device) return true;
  pass_drawer_t p(map);
  field_shared_t& s = p.s_;
  // The reflected view reverses the winding of every face, so the cull side is reversed with it.
  const DWORD C = (s.pass_flags & kPassReflect) ? D3DCULL_CW : D3DCULL_CCW;
  p.state(D3DRS_CULLMODE, C);
  if (!p.hook(32)) return false;
  p.keep_filters();
  p.state(D3DRS_ZWRITEENABLE, TRUE);
  p.state(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  p.state(D3DRS_ALPHABLENDENABLE, FALSE);
  p.state(D3DRS_ALPHATESTENABLE, FALSE);

  // Runs before the loop, because the pocket draws compare against the stencil values left here.
  if (s.features & kMaterialClip) {
    // The clip volumes count in the stencil how many of their faces cover
    // each pixel, without colour or depth.
    const DWORD shade = p.get(D3DRS_SHADEMODE);
    // With the depth test off, clip faces reach the stencil whatever the depth buffer holds.
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {{D3DRS_SHADEMODE, D3DSHADE_FLAT},
                                                           {D3DRS_ZENABLE, FALSE},
                                                           {D3DRS_ZWRITEENABLE, FALSE},
                                                           {D3DRS_STENCILENABLE, TRUE},
                                                           {D3DRS_STENCILREF, 0},
                                                           {D3DRS_STENCILMASK, 0xFFFFFFFF},
                                                           {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
                                                           {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
                                                           {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
                                                           {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
                                                           {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP}};
    for (const auto& [state, value] : states) p.state(state, value);
    p.reduced_filters();
    p.blend(D3DBLEND_ZERO, D3DBLEND_ONE);
    p.draw(kBlendCopy, kMaterialClip);
    p.restored_filters();
    p.state(D3DRS_SHADEMODE, shade);
    p.state(D3DRS_ZENABLE, TRUE);
    p.state(D3DRS_ZWRITEENABLE, TRUE);
    p.state(D3DRS_STENCILENABLE, FALSE);
  }

  SFieldShadowRenderer* shadow = s.shadow.get();
  // Shadows belong to the screen pass alone; the reflection and under targets are drawn without
  // them.
  bool S = shadow && (s.features & kFieldShadowBits) && !(s.pass_flags & (kPassReflect | kPassUnder));
  if (S) {
    D3DLIGHT9 light{};
    p.d_->GetLight(0, &light);
    shadow->SetLight(light);
  }
  // Iteration 0 draws colour, 1 the shadow depth and 2 the shadow receivers. All three walk the
  // same passes, and the pass flags make the material hook draw differently.
  for (int e = 0; e < (S ? 3 : 1); ++e) {
    p.state(D3DRS_CULLMODE, C);
    p.state(D3DRS_ALPHABLENDENABLE, FALSE);
    p.state(D3DRS_ALPHATESTENABLE, FALSE);
    p.blend(D3DBLEND_ONE, D3DBLEND_ZERO);
    if (e == 1) {
      // The filters stay reduced for iteration 2 as well, which is why the mask passes below
      // switch them only in iteration 0.
      p.reduced_filters();
      shadow->BeginShadowScene();
      if (!shadow->frame_usable()) {
        // No finite light matrices this frame: no shadows rather than a
        // smeared frame.
        shadow->EndShadowScene();
        break;
      }
      shadow->BeginDepthPass();
      // From here FieldMaterialDraw draws only casters, until the flag is cleared at the end of
      // the iteration.
      s.pass_flags |= kPassShadowDepth;
    } else if (e == 2) {
      shadow->BeginReceiverPass();
      s.pass_flags |= kPassShadowReceive;
    }
    if (s.features & kMaterialPocket) {
      if (e == 1) {
        // The clip stencil was made from the camera's view, so the light's depth pass draws the
        // pockets without it.
        p.draw(kBlendCopy, kMaterialPocket);
      } else {
        // Pockets show only where exactly one clip face covers the pixel.
        p.state(D3DRS_STENCILENABLE, TRUE);
        p.state(D3DRS_STENCILREF, 1);
        p.state(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        p.state(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        if (e == 2) {
          p.draw(kBlendCopy, kMaterialPocket);
        } else {
          // Only the colour iteration blends pockets by alpha; the opaque factors return before
          // the plain materials are drawn.
          p.state(D3DRS_ALPHABLENDENABLE, TRUE);
          p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
          p.draw(kBlendCopy, kMaterialPocket);
          p.state(D3DRS_ALPHABLENDENABLE, FALSE);
          p.blend(D3DBLEND_ONE, D3DBLEND_ZERO);
        }
        p.state(D3DRS_STENCILENABLE, FALSE);
      }
    }
    p.draw(kBlendCopy, kPlainOrSeeThrough);
    p.state(D3DRS_CULLMODE, D3DCULL_NONE);
    p.state(D3DRS_ALPHATESTENABLE, TRUE);
    if (p.used(kBlendMask)) {
      if (e == 0) p.reduced_filters();
      p.draw(kBlendMask, kPlainOrSeeThrough);
      if (e == 0) p.restored_filters();
    }
    // The first half of these materials: pixels passing the alpha test, drawn with depth. The rest
    // follow further down with the comparison reversed.
    p.draw(kBlendAnti, kPlainOrSeeThrough);
    p.state(D3DRS_CULLMODE, C);
    // The hook runs once in every iteration, so an owner drawing here takes part in the shadow
    // passes too.
    if (!p.hook(1)) {
      // In iteration 0 no shadow scene is open, so there is nothing to end.
      if (e > 0) abandon_shadow_iteration(s, e);
      return false;
    }
    if (e == 0) p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    p.state(D3DRS_ALPHABLENDENABLE, TRUE);
    p.state(D3DRS_ALPHATESTENABLE, FALSE);
    p.sorted(kBlendCopyA, kPlainOrSeeThrough);
    p.state(D3DRS_CULLMODE, D3DCULL_NONE);
    if (p.used(kBlendCopyM)) {
      p.state(D3DRS_ALPHATESTENABLE, TRUE);
      if (e == 0) p.reduced_filters();
      p.draw(kBlendCopyM, kPlainOrSeeThrough);
      if (e == 0) p.restored_filters();
      p.state(D3DRS_ALPHATESTENABLE, FALSE);
    }
    if (e == 1 && (s.features & kMaterialSeeThrough)) {
      // See-through materials cast shadows.
      p.state(D3DRS_CULLMODE, C);
      p.state(D3DRS_ALPHATESTENABLE, TRUE);
      // Only fading materials are listed under kBlendAlpha; fully visible ones were drawn with
      // their own pass above.
      p.sorted(kBlendAlpha, kMaterialSeeThrough);
      p.state(D3DRS_ALPHATESTENABLE, FALSE);
    }
    if (e == 1) {
      s.pass_flags &= ~kPassShadowDepth;
      shadow->EndDepthPass();
    } else if (e == 2) {
      s.pass_flags &= ~kPassShadowReceive;
      shadow->EndReceiverPass();
    }
    if (e == 2) {
      // The shadow scene spans iterations 1 and 2, so it is ended only here. The states set next
      // are those a run without shadows leaves, so the later passes start alike in both cases.
      shadow->EndShadowScene();
      p.state(D3DRS_CULLMODE, D3DCULL_NONE);
      p.state(D3DRS_ALPHABLENDENABLE, TRUE);
      p.state(D3DRS_ALPHATESTENABLE, FALSE);
      p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
  }
  // The see-through receiver pass needs this frame's light matrices too.
  S = S && shadow->frame_usable();

  // Drawn while depth writes are still on, unlike the blended passes after it.
  p.draw(kBlendStep, kPlainOrSeeThrough);
  if (!p.hook(5)) return false;
  p.reduced_filters();
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // From here surfaces are tested against depth but no longer write it, so one blended surface
  // does not cut out another behind it.
  p.state(D3DRS_ZWRITEENABLE, FALSE);
  p.sorted(kBlendAlpha0, kPlainOrSeeThrough);
  // DrawFieldSubset leaves a one-sided cull behind for the kBlendAlpha0 to kBlendAlpha3 passes, so
  // culling is switched off again after such a pass.
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!p.hook(8)) return false;

  // Passes drawn without fog, specular and lighting put the three back.
  const auto unlit = [&](auto&& body) {
    const DWORD fog = p.get(D3DRS_FOGENABLE), specular = p.get(D3DRS_SPECULARENABLE),
                lighting = p.get(D3DRS_LIGHTING);
    // The answer is kept until the three states are back, so they are restored even when the hook
    // stops the drawing. The hook itself still runs under the pass's states.
    const bool go_on = body();
    p.state(D3DRS_FOGENABLE, fog);
    p.state(D3DRS_SPECULARENABLE, specular);
    p.state(D3DRS_LIGHTING, lighting);
    return go_on;
  };
  if (!unlit([&] {
        p.state(D3DRS_SPECULARENABLE, FALSE);
        p.state(D3DRS_LIGHTING, FALSE);
        p.blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        p.draw(kBlendAdd0, kPlainOrSeeThrough);
        return p.hook(12);
      }))
    return false;
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  p.state(D3DRS_ZWRITEENABLE, FALSE);
  // Multiplies the target by the source colour: 0.8 under a source of 0.5 becomes 0.4.
  p.blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  if (p.used(kBlendMulti)) p.draw(kBlendMulti, kPlainOrSeeThrough);
  if (!p.hook(6)) return false;
  if (!unlit([&] {
        p.state(D3DRS_FOGENABLE, FALSE);
        p.state(D3DRS_SPECULARENABLE, FALSE);
        p.state(D3DRS_LIGHTING, FALSE);
        // Darkens by the inverse of the source colour: 0.8 under a source of 0.25 becomes 0.8 ×
        // 0.75 = 0.6.
        p.blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
        p.draw(kBlendSub, kPlainOrSeeThrough);
        return p.hook(14);
      }))
    return false;
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  p.state(D3DRS_ZWRITEENABLE, FALSE);
  // Plain materials only: fading see-through ones wait for the block at the end.
  p.sorted(kBlendAlpha, kMaterialPlain);
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!p.hook(9)) return false;
  if (p.used(kBlendAnti)) {
    p.state(D3DRS_ALPHATESTENABLE, TRUE);
    // The second half of the kBlendAnti materials: the soft edge pixels that failed the first
    // test, now blended over the finished background.
    p.state(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    p.draw(kBlendAnti, kPlainOrSeeThrough);
    p.state(D3DRS_ALPHATESTENABLE, FALSE);
    p.state(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  p.sorted(kBlendAlpha2, kPlainOrSeeThrough);
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!p.hook(10)) return false;
  if (!unlit([&] {
        p.state(D3DRS_FOGENABLE, FALSE);
        p.state(D3DRS_SPECULARENABLE, FALSE);
        p.state(D3DRS_LIGHTING, FALSE);
        // Adds the source, weighted by its alpha, to the target, so the order of these surfaces
        // does not matter.
        p.blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        p.draw(kBlendAdd, kPlainOrSeeThrough);
        return p.hook(13);
      }))
    return false;
  p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  p.sorted(kBlendAlpha3, kPlainOrSeeThrough);
  p.state(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!p.hook(11)) return false;

  // Fading materials come last, so everything that should show through them is already in the
  // target.
  if (s.features & kMaterialSeeThrough) {
    // The second round draws the same materials as shadow receivers. It needs no depth pass of its
    // own, since iteration 1 has made one with the see-through casters in it.
    for (int j = 0; j < (S ? 2 : 1); ++j) {
      if (j == 1) {
        shadow->BeginShadowScene();
        shadow->BeginReceiverPass();
        s.pass_flags |= kPassShadowReceive;
      }
      p.state(D3DRS_CULLMODE, C);
      if (j == 0) p.blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
      p.sorted(kBlendAlpha, kMaterialSeeThrough);
      // FieldSeeThroughDraw leaves the alpha test on after a material that was not set up as
      // kBlendCopy.
      p.state(D3DRS_ALPHATESTENABLE, FALSE);
      if (j == 1) {
        s.pass_flags &= ~kPassShadowReceive;
        shadow->EndReceiverPass();
        shadow->EndShadowScene();
      }
    }
  }
  p.restored_filters();
  return true;
}
