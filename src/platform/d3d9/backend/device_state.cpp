/*
 * Gives the device's state record its starting values and tells whether two records match.
 * reset_state_values overwrites the render, stage and sampler tables, matrices, material, lights,
 * clip planes, FVF and shader constants, but does not touch the viewport, the scissor or the bound
 * objects, so a caller has to handle those itself. same_values covers these too, comparing raw
 * bytes for values and pointer identity for bound objects. default_light supplies the light that
 * fills slots created when the light list grows.
 */
#include "platform/d3d9/backend/device_state.h"

#include <cstring>

namespace platform::d3d9 {
namespace {

D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

}  // namespace

// Bitwise comparison is stricter than numeric: 0.0f and -0.0f count as different, while two NaNs
// with the same bits count as equal. Bound objects match only if they are the same object; their
// contents are not looked at. The world sizes are compared before the memcmp, which would
// otherwise read past the shorter vector.
bool same_values(const device_state_t& a, const device_state_t& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // The flag and the light are compared apart because light_slot_t may have padding after the
  // bool, and padding bytes are not reliable. Length counts too: a list grown with disabled
  // default lights differs from an empty one.
  auto same_lights = [](const std::vector<light_slot_t>& x, const std::vector<light_slot_t>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i].enabled != y[i].enabled || std::memcmp(&x[i].light, &y[i].light, sizeof x[i].light) != 0)
        return false;
    return true;
  };
  return same(a.render, b.render) && same(a.stage, b.stage) && same(a.sampler, b.sampler) &&
         same(a.view, b.view) && same(a.projection, b.projection) &&
         same(a.texture_transform, b.texture_transform) && a.world.size() == b.world.size() &&
         std::memcmp(a.world.data(), b.world.data(), a.world.size() * sizeof(D3DMATRIX)) == 0 &&
         same(a.viewport, b.viewport) && same(a.scissor, b.scissor) && same(a.material, b.material) &&
         same_lights(a.lights, b.lights) && same(a.clip_planes, b.clip_planes) &&
         same(a.textures, b.textures) && same(a.streams, b.streams) && a.indices == b.indices &&
         a.declaration == b.declaration && a.fvf == b.fvf && a.vertex_shader == b.vertex_shader &&
         a.pixel_shader == b.pixel_shader && a.render_target == b.render_target &&
         a.depth_stencil == b.depth_stencil && same(a.vs_float, b.vs_float) && same(a.vs_int, b.vs_int) &&
         same(a.vs_bool, b.vs_bool) && same(a.ps_float, b.ps_float) && same(a.ps_int, b.ps_int) &&
         same(a.ps_bool, b.ps_bool);
}

// The braces zero the rest, so ambient, specular, position, range and attenuation are 0. What
// remains is a white light shining along +Z.
D3DLIGHT9 default_light() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  return light;
}

void reset_state_values(device_state_t* s, bool auto_depth) {
  auto& rs = s->render;
  // Clearing first means that a state not listed below starts at 0, which for switches such as
  // alpha blending or fog means off.
  rs.fill(0);
  rs[D3DRS_ZENABLE] = auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float states are kept as their bit pattern, not converted: 1.0f is stored as 0x3F800000. Read
  // them back with dword_float; a plain cast would give a huge number.
  rs[D3DRS_FOGEND] = float_dword(1.0f);
  rs[D3DRS_FOGDENSITY] = float_dword(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = float_dword(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = float_dword(1.0f);
  rs[D3DRS_POINTSCALE_A] = float_dword(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFEu;
  rs[D3DRS_POINTSIZE_MAX] = float_dword(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = 3;  // cubic
  rs[D3DRS_NORMALDEGREE] = 1;    // linear
  rs[D3DRS_MINTESSELLATIONLEVEL] = float_dword(1.0f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = float_dword(1.0f);
  rs[D3DRS_ADAPTIVETESS_Z] = float_dword(1.0f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0xF;
  rs[D3DRS_COLORWRITEENABLE2] = 0xF;
  rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (DWORD i = 0; i < D3D_MAX_TEXTURE_STAGES; ++i) {
    auto& ts = s->stage[i];
    ts.fill(0);
    // Only stage 0 is active. Stage 1 is disabled, which ends the texture cascade there until a
    // program enables it.
    ts[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts on the coordinate set of its own number, so stage 2 reads set 2.
    ts[D3DTSS_TEXCOORDINDEX] = i;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (auto& sampler : s->sampler) {
    sampler.fill(0);
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s->view = identity();
  s->projection = identity();
  s->texture_transform.fill(identity());
  // transform_slot checks its index against kMaxWorldMatrices and not against the vector's size,
  // so the vector must have this full length before any world transform is read or set.
  s->world.assign(kMaxWorldMatrices, identity());
  s->material = {};
  // With no slots left, GetLight and GetLightEnable refuse every index until SetLight or
  // LightEnable grows the list again.
  s->lights.clear();
  for (auto& plane : s->clip_planes) plane = {0, 0, 0, 0};
  s->fvf = 0;
  s->vs_float = {};
  s->vs_int = {};
  s->vs_bool = {};
  s->ps_float = {};
  s->ps_int = {};
  s->ps_bool = {};
}

}  // namespace platform::d3d9
