/*
 * Picks the state values for 2-D and 3-D drawing and applies them through keepers, which run in
 * the order the header declares them. Members absent from the initialiser lists, such as the
 * texture, stream and index keepers, still run their default constructors and so still unbind. The
 * 2-D filter choice is shared by all 2-D scopes and outlives them.
 */
#include "core/graphic/state_scope.h"

#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

texture_filter_hook_t ApplyUserTextureFilters = nullptr;

namespace {
std::optional<D3DTEXTUREFILTERTYPE> decided_2d_filter;
}

D3DTEXTUREFILTERTYPE scope_2d_filter() {
  // The scale is read only while nothing is decided: if it is 1.0 now and 2.0 later, the answer
  // stays point until forget_scope_2d_filter().
  if (!decided_2d_filter) decided_2d_filter = SceneScale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  return *decided_2d_filter;
}

void forget_scope_2d_filter() { decided_2d_filter.reset(); }

// With ZENABLE off, Direct3D neither tests nor writes depth, so the depth write and compare values
// matter only if drawing inside turns depth on. GREATER with reference 0 drops just the pixels
// whose alpha is 0; alpha 1 passes.
state_scope_t::state_scope_t()
    : fvf_(D3DFVF_XYZRHW | D3DFVF_DIFFUSE),
      cull_(D3DRS_CULLMODE, D3DCULL_CCW),
      lighting_(D3DRS_LIGHTING, FALSE),
      specular_(D3DRS_SPECULARENABLE, FALSE),
      fog_(D3DRS_FOGENABLE, FALSE),
      z_enable_(D3DRS_ZENABLE, FALSE),
      z_write_(D3DRS_ZWRITEENABLE, TRUE),
      z_func_(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
      depth_bias_(D3DRS_DEPTHBIAS, 0),
      slope_bias_(D3DRS_SLOPESCALEDEPTHBIAS, 0),
      alpha_test_(D3DRS_ALPHATESTENABLE, TRUE),
      alpha_func_(D3DRS_ALPHAFUNC, D3DCMP_GREATER),
      alpha_ref_(D3DRS_ALPHAREF, 0),
      alpha_blend_(D3DRS_ALPHABLENDENABLE, TRUE),
      filter_(scope_2d_filter()),
      mip_filter_(D3DSAMP_MIPFILTER, D3DTEXF_NONE),
      address_u_(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP),
      address_v_(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP),
      border_(D3DSAMP_BORDERCOLOR, 0),
      blend_(blend_ex_presets[1].get()) {}

// Keepers given only a state save it and leave the current value in force.
scene_state_scope_t::scene_state_scope_t()
    : cull_(D3DRS_CULLMODE, D3DCULL_CCW),
      lighting_(D3DRS_LIGHTING, TRUE),
      ambient_(D3DRS_AMBIENT),
      specular_(D3DRS_SPECULARENABLE),
      z_enable_(D3DRS_ZENABLE, TRUE),
      z_write_(D3DRS_ZWRITEENABLE, TRUE),
      z_func_(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),
      depth_bias_(D3DRS_DEPTHBIAS, 0),
      slope_bias_(D3DRS_SLOPESCALEDEPTHBIAS, 0),
      alpha_test_(D3DRS_ALPHATESTENABLE, TRUE),
      alpha_func_(D3DRS_ALPHAFUNC, D3DCMP_GREATER),
      alpha_ref_(D3DRS_ALPHAREF, 0),
      alpha_blend_(D3DRS_ALPHABLENDENABLE, TRUE),
      fog_(D3DRS_FOGENABLE),
      fog_vertex_mode_(D3DRS_FOGVERTEXMODE),
      fog_table_mode_(D3DRS_FOGTABLEMODE),
      fog_color_(D3DRS_FOGCOLOR),
      range_fog_(D3DRS_RANGEFOGENABLE),
      fog_start_(D3DRS_FOGSTART),
      fog_end_(D3DRS_FOGEND),
      min_filter_(D3DSAMP_MINFILTER),
      mag_filter_(D3DSAMP_MAGFILTER),
      mip_filter_(D3DSAMP_MIPFILTER, D3DTEXF_NONE),
      max_anisotropy_(D3DSAMP_MAXANISOTROPY),
      blend_(nullptr) {
  // Runs after the members have saved sampler 0's filters. Called any earlier, it would have its
  // own filters saved as the old ones and left behind at the end.
  if (ApplyUserTextureFilters) ApplyUserTextureFilters();
}

}  // namespace plovik::graphic
