// Set* and Get* of the device's states. A Set* that changes nothing returns
// at once; one that changes something ends the pending batch (when the state
// reaches GL) and marks what the next draw must send.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/backend/device.h"

namespace platform::d3d9 {
namespace {

// What each render state changes on the GL side (0: nothing drawn differs).
struct render_state_table_t {
  // Indexed by render state number. An entry left at 0 still has its value stored by
  // SetRenderState, but no GL state is marked for it.
  std::array<uint32_t, D3DRS_COUNT> bits{};
  // The groups overlap, so bits are added with |= and not assigned. D3DRS_ALPHAFUNC, for example,
  // ends up with both kDirtyFfpKey and kDirtyUniforms. A state that starts to affect drawing has
  // to be added here, or changes to it will not be marked for the next draw.
  render_state_table_t() {
    for (DWORD s : {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
                    D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA,
                    D3DRS_BLENDOPALPHA, D3DRS_BLENDFACTOR, D3DRS_COLORWRITEENABLE})
      bits[s] |= kDirtyBlend;
    for (DWORD s :
         {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS})
      bits[s] |= kDirtyDepth;
    for (DWORD s :
         {D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC,
          D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TWOSIDEDSTENCILMODE,
          D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC})
      bits[s] |= kDirtyStencil;
    for (DWORD s : {D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_SCISSORTESTENABLE}) bits[s] |= kDirtyRaster;
    for (DWORD s : {D3DRS_LIGHTING, D3DRS_FOGENABLE, D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE,
                    D3DRS_RANGEFOGENABLE, D3DRS_NORMALIZENORMALS, D3DRS_LOCALVIEWER, D3DRS_COLORVERTEX,
                    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                    D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_SPECULARENABLE, D3DRS_ALPHATESTENABLE,
                    D3DRS_ALPHAFUNC, D3DRS_CLIPPLANEENABLE, D3DRS_TEXTUREFACTOR})
      bits[s] |= kDirtyFfpKey;
    for (DWORD s :
         {D3DRS_FOGCOLOR, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_AMBIENT, D3DRS_TEXTUREFACTOR,
          D3DRS_ALPHAREF, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_CLIPPLANEENABLE})
      bits[s] |= kDirtyUniforms;
  }
};
const render_state_table_t kRenderStates;

// Chooses the dirty bits for a texture stage state. The bump mapping states pass valid_stage_state
// but land in the default case: they are stored and can be read back, yet mark nothing.
uint32_t stage_state_bits(DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_TEXCOORDINDEX:
    case D3DTSS_TEXTURETRANSFORMFLAGS:
    case D3DTSS_COLORARG0:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_RESULTARG:
      return kDirtyFfpKey;
    case D3DTSS_CONSTANT:
      return kDirtyUniforms | kDirtyFfpKey;  // a white constant is part of the program
    default:
      return 0;
  }
}

// The stage state numbers have gaps, so validity is tested range by range. This check also guards
// the array index in SetTextureStageState and GetTextureStageState, so it must not accept a value
// of D3DTSS_COUNT or more.
bool valid_stage_state(DWORD type) {
  return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
         (type >= D3DTSS_BUMPENVLSCALE && type <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
         (type >= D3DTSS_COLORARG0 && type <= D3DTSS_RESULTARG) || type == D3DTSS_CONSTANT;
}

// Maps a transform type to its place in the record, or to null for a type that has none, which the
// callers turn into D3DERR_INVALIDCALL. World matrices are numbered up from D3DTS_WORLD, so
// D3DTS_WORLD + 5 gives world[5] and D3DTS_WORLD + 256 is refused. The pointer leads into the live
// state, so writing through it skips the change tracking in SetTransform.
D3DMATRIX* transform_slot(device_state_t& s, D3DTRANSFORMSTATETYPE type) {
  if (type == D3DTS_VIEW) return &s.view;
  if (type == D3DTS_PROJECTION) return &s.projection;
  if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) return &s.texture_transform[type - D3DTS_TEXTURE0];
  if (type >= D3DTS_WORLD && type < D3DTS_WORLD + kMaxWorldMatrices) return &s.world[type - D3DTS_WORLD];
  return nullptr;
}

// Compares bytes, so use it only for types without padding. Going from 0.0f to -0.0f counts as a
// change, which costs some extra work but loses nothing.
template <typename T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// The setters below share this order: report the call, validate, return early if nothing changes,
// call changing, then store. The reporting comes before validation, so refused and redundant calls
// are reported as well. The held object stays alive until the function returns.
HRESULT device_t::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  record(call_t::set_render_state, state, value);
  const gl_hold_t held = frame_call(frame_op_t::set_render_state, state, value);
  if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
  DWORD& slot = state_.render[state];
  if (slot == value) return D3D_OK;
  // This has to come before the store. The pending batch belongs to the old value, and the record
  // must still hold that value when the batch is ended.
  changing(kRenderStates.bits[state]);
  slot = value;
  return D3D_OK;
}

HRESULT device_t::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  // The read_fails test stands last, so it runs only for a valid pointer and state. On failure the
  // caller's value is left unwritten.
  if (!value || state >= D3DRS_COUNT || read_fails(state_read_t::render_state, 0, state))
    return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT device_t::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  record(call_t::set_texture_stage_state, stage, type, value);
  const gl_hold_t held = frame_call(frame_op_t::set_texture_stage_state, stage, type, value);
  // Both checks must pass before the table is indexed below. The type check matters as much as the
  // stage check, since the type is the inner index.
  if (stage >= D3D_MAX_TEXTURE_STAGES || !valid_stage_state(type)) return D3DERR_INVALIDCALL;
  DWORD& slot = state_.stage[stage][type];
  if (slot == value) return D3D_OK;
  changing(stage_state_bits(type));
  slot = value;
  return D3D_OK;
}

HRESULT device_t::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= D3D_MAX_TEXTURE_STAGES || !valid_stage_state(type) ||
      read_fails(state_read_t::texture_stage_state, stage, type))
    return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT device_t::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  record(call_t::set_sampler_state, sampler, type, value);
  const gl_hold_t held = frame_call(frame_op_t::set_sampler_state, sampler, type, value);
  // Sampler types start at D3DSAMP_ADDRESSU, so entry 0 of each sampler's array is never set from
  // here and type 0 is refused.
  if (sampler >= D3D_MAX_SAMPLERS || type < D3DSAMP_ADDRESSU || type >= D3DSAMP_COUNT)
    return D3DERR_INVALIDCALL;
  DWORD& slot = state_.sampler[sampler][type];
  if (slot == value) return D3D_OK;
  changing(kDirtySamplers);
  slot = value;
  return D3D_OK;
}

HRESULT device_t::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  // Here read_fails runs before the arguments are checked, so it can be given a sampler or type
  // that is out of range.
  if (read_fails(state_read_t::sampler_state, sampler, type)) return D3DERR_INVALIDCALL;
  if (!value || sampler >= D3D_MAX_SAMPLERS || type < D3DSAMP_ADDRESSU || type >= D3DSAMP_COUNT)
    return D3DERR_INVALIDCALL;
  *value = state_.sampler[sampler][type];
  return D3D_OK;
}

// Binds a texture to a sampler, or unbinds with null. The limit is D3D_MAX_SAMPLERS, not the
// number of texture stages. The device holds one reference per slot, so a texture bound to two
// samplers is held twice.
HRESULT device_t::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  record(call_t::set_texture, stage, texture != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_texture, stage, texture);
  if (stage >= D3D_MAX_SAMPLERS) return D3DERR_INVALIDCALL;
  if (state_.textures[stage] == texture) return D3D_OK;
  texture_core_t* core = texture_core(texture);
  // A texture is refused if it has no core, belongs to another device, or lives in the system
  // memory or scratch pool, which Direct3D does not let a device draw from. Nothing has been
  // changed at this point, so the old binding survives a refused call.
  if (texture && (!core || core->device() != this || core->pool() == D3DPOOL_SYSTEMMEM ||
                  core->pool() == D3DPOOL_SCRATCH))
    return D3DERR_INVALIDCALL;
  changing(kDirtyTextures);
  if (texture) texture->AddRef();
  if (state_.textures[stage]) state_.textures[stage]->Release();
  state_.textures[stage] = texture;
  // texture_cores_ runs parallel to state_.textures. The two must be updated together, or a slot
  // would pair one texture with the core of another.
  texture_cores_[stage] = core;
  return D3D_OK;
}

HRESULT device_t::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (!texture || stage >= D3D_MAX_SAMPLERS || read_fails(state_read_t::texture, stage))
    return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The caller receives its own reference and has to release it. An empty slot gives null and
  // still succeeds.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT device_t::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  record(call_t::set_transform, type);
  const gl_hold_t held = frame_call(frame_op_t::set_transform, type, frame_blob_t{matrix, sizeof(D3DMATRIX)});
  D3DMATRIX* slot = transform_slot(state_, type);
  // An unknown type and a null matrix are both refused here, before either pointer is read.
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  if (same(*slot, *matrix)) return D3D_OK;
  // Only the first world matrix and the others below reach the programs.
  changing(type <= D3DTS_WORLD ? uint32_t{kDirtyUniforms} : 0u);
  *slot = *matrix;
  return D3D_OK;
}

HRESULT device_t::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  if (read_fails(state_read_t::transform, 0, type)) return D3DERR_INVALIDCALL;
  D3DMATRIX* slot = transform_slot(state_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

// Computes the product and hands it to SetTransform, so the call is reported there as a plain set
// of the finished matrix, and a product equal to the current matrix ends in its early return. A
// refused call returns here and is not reported at all.
HRESULT device_t::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = transform_slot(state_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // The new transform is the given matrix times the current one.
  D3DMATRIX product;
  // Each result element is a row of the given matrix times a column of the current one. With row
  // vectors the given matrix therefore acts first: if it scales x by 2 and the current one moves x
  // by 3, a point at x = 1 goes to 2 * 1 + 3 = 5. The separate product keeps the current matrix
  // intact while it is still being read.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      product.m[i][j] = matrix->m[i][0] * slot->m[0][j] + matrix->m[i][1] * slot->m[1][j] +
                        matrix->m[i][2] * slot->m[2][j] + matrix->m[i][3] * slot->m[3][j];
  return SetTransform(type, &product);
}

HRESULT device_t::SetViewport(const D3DVIEWPORT9* viewport) {
  record(call_t::set_viewport);
  const gl_hold_t held = frame_call(frame_op_t::set_viewport, frame_blob_t{viewport, sizeof(D3DVIEWPORT9)});
  // The viewport is checked against the size of the render target, so without a target there is
  // nothing to check and the call fails.
  if (!viewport || !state_.render_target) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& target = state_.render_target->desc();
  // The sums are made in 64 bits because X + Width could wrap in 32: X = 0xFFFFFFFF with Width = 2
  // would come out as 1 and pass. On a target 640 wide, X = 600 with Width = 40 is accepted and
  // Width = 41 is refused. An empty viewport is refused too.
  if (viewport->Width == 0 || viewport->Height == 0 ||
      uint64_t{viewport->X} + viewport->Width > target.Width ||
      uint64_t{viewport->Y} + viewport->Height > target.Height || viewport->MinZ < 0.0f ||
      viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
    return D3DERR_INVALIDCALL;
  if (same(state_.viewport, *viewport)) return D3D_OK;
  changing(kDirtyViewport | kDirtyUniforms);
  state_.viewport = *viewport;
  return D3D_OK;
}

HRESULT device_t::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport || read_fails(state_read_t::viewport)) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT device_t::SetScissorRect(const RECT* rect) {
  record(call_t::set_scissor_rect);
  const gl_hold_t held = frame_call(frame_op_t::set_scissor_rect, frame_blob_t{rect, sizeof(RECT)});
  // Only an inverted rectangle is refused. An empty one, with left equal to right, is allowed, and
  // the rectangle is not compared with the render target.
  if (!rect || rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
  if (same(state_.scissor, *rect)) return D3D_OK;
  // With the scissor test off the rectangle cannot affect the pending batch, so changing is given
  // no bits.
  changing(state_.render[D3DRS_SCISSORTESTENABLE] ? uint32_t{kDirtyScissor} : 0u);
  // The bit is set even with the test off. Turning the test on later marks only kDirtyRaster, so
  // without this line the new rectangle could be missed.
  dirty_ |= kDirtyScissor;
  state_.scissor = *rect;
  return D3D_OK;
}

HRESULT device_t::GetScissorRect(RECT* rect) {
  if (!rect || read_fails(state_read_t::scissor_rect)) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT device_t::SetMaterial(const D3DMATERIAL9* material) {
  record(call_t::set_material);
  const gl_hold_t held = frame_call(frame_op_t::set_material, frame_blob_t{material, sizeof(D3DMATERIAL9)});
  if (!material) return D3DERR_INVALIDCALL;
  // The material feeds only uniforms. The choice between material and vertex colours is made by
  // render states, which carry kDirtyFfpKey.
  if (same(state_.material, *material)) return D3D_OK;
  changing(kDirtyUniforms);
  state_.material = *material;
  return D3D_OK;
}

HRESULT device_t::GetMaterial(D3DMATERIAL9* material) {
  if (!material || read_fails(state_read_t::material)) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT device_t::SetLight(DWORD index, const D3DLIGHT9* light) {
  record(call_t::set_light, index);
  const gl_hold_t held = frame_call(frame_op_t::set_light, index, frame_blob_t{light, sizeof(D3DLIGHT9)});
  // The index limit also bounds memory, because the list grows to whatever index is given: at most
  // 0x10000 slots.
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL || index >= 0x10000)
    return D3DERR_INVALIDCALL;
  // Growing fills every new slot, not just the requested one. SetLight(5) on an empty list makes
  // six slots; 0 to 4 hold disabled default lights that GetLight will then return. New slots are
  // disabled, so the code below stores the light without marking anything.
  if (index >= state_.lights.size()) {
    const size_t old = state_.lights.size();
    state_.lights.resize(index + 1);
    for (size_t i = old; i < state_.lights.size(); ++i) state_.lights[i].light = default_light();
  } else if (same(state_.lights[index].light, *light)) {
    return D3D_OK;
  }
  // Only enabled lights reach the programs; the type is part of the key.
  changing(state_.lights[index].enabled ? uint32_t{kDirtyUniforms | kDirtyFfpKey} : 0u);
  state_.lights[index].light = *light;
  return D3D_OK;
}

HRESULT device_t::GetLight(DWORD index, D3DLIGHT9* light) {
  // An index inside the list succeeds even if that light was never set itself, since growth gave
  // it the default light.
  if (!light || index >= state_.lights.size() || read_fails(state_read_t::light, index))
    return D3DERR_INVALIDCALL;
  *light = state_.lights[index].light;
  return D3D_OK;
}

// Turns a light on or off and creates it if needed. The list grows even when disabling:
// LightEnable(3, FALSE) on an empty list makes slots 0 to 3, then returns at the no-change test.
HRESULT device_t::LightEnable(DWORD index, BOOL enable) {
  record(call_t::light_enable, index, enable);
  const gl_hold_t held = frame_call(frame_op_t::light_enable, index, enable);
  if (index >= 0x10000) return D3DERR_INVALIDCALL;
  if (index >= state_.lights.size()) {
    const size_t old = state_.lights.size();
    state_.lights.resize(index + 1);
    for (size_t i = old; i < state_.lights.size(); ++i) state_.lights[i].light = default_light();
  }
  // Any nonzero value means on. Reducing it to a bool first keeps a call with 1 followed by one
  // with 5 from looking like a change.
  const bool on = enable != FALSE;
  if (state_.lights[index].enabled == on) return D3D_OK;
  // Switching a light alters both the set of lights the fixed-function program is keyed on and the
  // values sent to it, so both bits are needed.
  changing(kDirtyUniforms | kDirtyFfpKey);
  state_.lights[index].enabled = on;
  return D3D_OK;
}

HRESULT device_t::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= state_.lights.size() || read_fails(state_read_t::light_enable, index))
    return D3DERR_INVALIDCALL;
  // Direct3D reports an enabled light as 128, not 1.
  *enable = state_.lights[index].enabled ? 128 : FALSE;
  return D3D_OK;
}

HRESULT device_t::SetClipPlane(DWORD index, const float* plane) {
  record(call_t::set_clip_plane, index);
  const gl_hold_t held =
      frame_call(frame_op_t::set_clip_plane, index, frame_blob_t{plane, 4 * sizeof(float)});
  if (!plane || index >= D3D_MAX_CLIP_PLANES) return D3DERR_INVALIDCALL;
  auto& slot = state_.clip_planes[index];
  // The plane pointer must lead to four floats. They are compared as bytes, so a plane scaled by 2
  // counts as a change although it describes the same plane.
  if (std::memcmp(slot.data(), plane, sizeof(float) * 4) == 0) return D3D_OK;
  changing(kDirtyUniforms);
  std::memcpy(slot.data(), plane, sizeof(float) * 4);
  return D3D_OK;
}

HRESULT device_t::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= D3D_MAX_CLIP_PLANES || read_fails(state_read_t::clip_plane, index))
    return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clip_planes[index].data(), sizeof(float) * 4);
  return D3D_OK;
}

// Reports a single pass for whatever state is set; the state itself is not examined.
HRESULT device_t::ValidateDevice(DWORD* passes) {
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

HRESULT device_t::SetSoftwareVertexProcessing(BOOL software) {
  // Only a device created with mixed vertex processing may switch. For others the call fails and
  // the flag keeps its value.
  if (!(creation_.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
  software_vp_ = software ? TRUE : FALSE;
  return D3D_OK;
}

BOOL device_t::GetSoftwareVertexProcessing() { return software_vp_; }

HRESULT device_t::SetFVF(DWORD fvf) {
  record(call_t::set_fvf, fvf);
  const gl_hold_t held = frame_call(frame_op_t::set_fvf, fvf);
  // The declaration has to be tested as well. While one is bound the stored FVF is 0, so SetFVF(0)
  // would otherwise look redundant and leave the declaration in place.
  if (state_.fvf == fvf && !state_.declaration) return D3D_OK;
  // An FVF for which fvf_layout finds no layout is refused before anything changes. Zero skips
  // that test and clears the vertex format.
  if (fvf && !fvf_layout(fvf)) return D3DERR_INVALIDCALL;
  changing(kDirtyVertexInput);
  // An FVF replaces the declaration, as Direct3D makes one from it.
  if (state_.declaration) state_.declaration->Release();
  state_.declaration = nullptr;
  state_.fvf = fvf;
  // The vertex format has changed, so the layout worked out for the old one must not be used
  // again. SetVertexDeclaration does the same.
  layout_valid_ = false;
  return D3D_OK;
}

// An FVF and a declaration are alternatives: while a declaration is bound this reports 0.
HRESULT device_t::GetFVF(DWORD* fvf) {
  if (!fvf || read_fails(state_read_t::fvf)) return D3DERR_INVALIDCALL;
  *fvf = state_.declaration ? 0 : state_.fvf;
  return D3D_OK;
}

HRESULT device_t::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  record(call_t::set_vertex_declaration, declaration != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_vertex_declaration, declaration);
  // The cast is unchecked, so the pointer must be an object made by this backend. The same holds
  // for the buffers and shaders below.
  auto* d = static_cast<vertex_declaration_t*>(declaration);
  if (d == state_.declaration) return D3D_OK;
  changing(kDirtyVertexInput);
  if (d) d->AddRef();
  if (state_.declaration) state_.declaration->Release();
  state_.declaration = d;
  // Keeps the rule that a bound declaration goes with an FVF of 0. Unbinding does not bring back
  // an earlier FVF, as it was cleared when the declaration was set.
  if (d) state_.fvf = 0;
  layout_valid_ = false;
  return D3D_OK;
}

HRESULT device_t::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (!declaration || read_fails(state_read_t::vertex_declaration)) return D3DERR_INVALIDCALL;
  *declaration = state_.declaration;
  if (*declaration) (*declaration)->AddRef();
  return D3D_OK;
}

HRESULT device_t::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  record(call_t::set_stream_source, stream, buffer != nullptr, stride);
  const gl_hold_t held = frame_call(frame_op_t::set_stream_source, stream, buffer, offset, stride);
  if (stream >= D3D_MAX_STREAMS) return D3DERR_INVALIDCALL;
  auto* b = static_cast<vertex_buffer_t*>(buffer);
  stream_binding_t& slot = state_.streams[stream];
  // All three parts must match. The same buffer with a new offset or stride is a real change and
  // goes on to the code below.
  if (slot.buffer == b && slot.offset == offset && slot.stride == stride) return D3D_OK;
  // Streams are read at each draw; the pending batch never uses them.
  if (b) b->AddRef();
  // The new reference is taken before the old one is dropped because both may be the same buffer,
  // for example when only the offset changes. Releasing first could then free the buffer that is
  // about to be stored.
  if (slot.buffer) slot.buffer->Release();
  slot = {b, offset, stride};
  return D3D_OK;
}

HRESULT device_t::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
  // All three output pointers are required, even if the caller wants only one of the values. When
  // the call fails, none of them is written.
  if (stream >= D3D_MAX_STREAMS || !buffer || !offset || !stride ||
      read_fails(state_read_t::stream_source, stream))
    return D3DERR_INVALIDCALL;
  const stream_binding_t& slot = state_.streams[stream];
  *buffer = slot.buffer;
  if (slot.buffer) slot.buffer->AddRef();
  *offset = slot.offset;
  *stride = slot.stride;
  return D3D_OK;
}

// As with the streams, a new index buffer neither ends the pending batch nor sets a dirty bit.
// Only the reference held by the device moves to the new buffer.
HRESULT device_t::SetIndices(IDirect3DIndexBuffer9* buffer) {
  record(call_t::set_indices, buffer != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_indices, buffer);
  auto* b = static_cast<index_buffer_t*>(buffer);
  if (b == state_.indices) return D3D_OK;
  if (b) b->AddRef();
  if (state_.indices) state_.indices->Release();
  state_.indices = b;
  return D3D_OK;
}

HRESULT device_t::GetIndices(IDirect3DIndexBuffer9** buffer) {
  if (!buffer || read_fails(state_read_t::indices)) return D3DERR_INVALIDCALL;
  *buffer = state_.indices;
  if (*buffer) (*buffer)->AddRef();
  return D3D_OK;
}

HRESULT device_t::SetVertexShader(IDirect3DVertexShader9* shader) {
  record(call_t::set_vertex_shader, shader != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_vertex_shader, shader);
  auto* s = static_cast<vertex_shader_t*>(shader);
  if (s == state_.vertex_shader) return D3D_OK;
  // A vertex shader change marks the uniforms along with the program, whereas SetPixelShader marks
  // the program alone. A null shader unbinds the current one.
  changing(kDirtyProgram | kDirtyUniforms);
  if (s) s->AddRef();
  if (state_.vertex_shader) state_.vertex_shader->Release();
  state_.vertex_shader = s;
  return D3D_OK;
}

HRESULT device_t::GetVertexShader(IDirect3DVertexShader9** shader) {
  if (!shader || read_fails(state_read_t::vertex_shader)) return D3DERR_INVALIDCALL;
  *shader = state_.vertex_shader;
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT device_t::SetPixelShader(IDirect3DPixelShader9* shader) {
  record(call_t::set_pixel_shader, shader != nullptr);
  const gl_hold_t held = frame_call(frame_op_t::set_pixel_shader, shader);
  auto* s = static_cast<pixel_shader_t*>(shader);
  if (s == state_.pixel_shader) return D3D_OK;
  changing(kDirtyProgram);
  if (s) s->AddRef();
  if (state_.pixel_shader) state_.pixel_shader->Release();
  state_.pixel_shader = s;
  return D3D_OK;
}

HRESULT device_t::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (!shader || read_fails(state_read_t::pixel_shader)) return D3DERR_INVALIDCALL;
  *shader = state_.pixel_shader;
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

namespace {

// start and count are in registers, not in floats or bytes. Subtracting avoids the overflow that
// start + count could have; the first test keeps the subtraction from going below zero. With 256
// registers, start = 250 allows a count of 6 and refuses 10. A null pointer is refused even when
// count is 0.
template <typename T>
bool constants_in_range(UINT start, UINT count, size_t bank_size, const T* data) {
  return data && start <= bank_size && count <= bank_size - start;
}

// The caller's constants as a frame list copies them (none when the call is
// refused: it reads nothing).
template <typename Bank, typename T>
frame_blob_t constants_blob(const Bank& bank, UINT start, const T* data, UINT count) {
  if (!constants_in_range(start, count, bank.size(), data)) return {nullptr, 0};
  return {data, sizeof(bank[0]) * count};
}

}  // namespace

// Constants reach GL at the next draw with a shader; a change ends the
// pending batch, which may have been drawn with the old values.
template <typename Bank, typename T>
HRESULT device_t::set_constants(Bank& bank, UINT start, const T* data, UINT count, uint64_t& version) {
  // The range check must come first, since the compare and the copy below trust start and count
  // completely.
  if (!constants_in_range(start, count, bank.size(), data)) return D3DERR_INVALIDCALL;
  // The size follows the bank's element: three float registers are 3 * 16 = 48 bytes, while three
  // boolean registers are 3 * 4 = 12.
  const size_t bytes = sizeof(bank[0]) * count;
  if (std::memcmp(&bank[start], data, bytes) == 0) return D3D_OK;
  // The batch is ended before the copy, so that it is drawn with the constants it was built for.
  flush_batch();
  std::memcpy(&bank[start], data, bytes);
  // Constants use a version counter in place of dirty bits. It moves only when some byte differs,
  // so an unchanged number means unchanged constants.
  ++version;
  return D3D_OK;
}

template <typename Bank, typename T>
HRESULT device_t::get_constants(const Bank& bank, UINT start, T* data, UINT count) const {
  // Uses the same range rule as the setter but does not consult read_fails, unlike the state
  // getters above.
  if (!constants_in_range(start, count, bank.size(), data)) return D3DERR_INVALIDCALL;
  std::memcpy(data, &bank[start], sizeof(bank[0]) * count);
  return D3D_OK;
}

// The six constant setters follow one pattern: they pass the data to frame_call, then let
// set_constants validate and store it. The blob is empty for a refused call, so a bad range is
// never read, while start and count are still passed on as given. Unlike the other setters, they
// do not call record.
HRESULT device_t::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_vs_constant_f, start,
                                    constants_blob(state_.vs_float, start, data, count), count);
  return set_constants(state_.vs_float, start, data, count, vs_version_);
}
HRESULT device_t::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
  return get_constants(state_.vs_float, start, data, count);
}
// The integer bank has 16 registers of four ints, so start = 14 with count = 2 just fits. It
// shares vs_version_ with the float and boolean banks, so a change in any of the three moves the
// same counter.
HRESULT device_t::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_vs_constant_i, start,
                                    constants_blob(state_.vs_int, start, data, count), count);
  return set_constants(state_.vs_int, start, data, count, vs_version_);
}
HRESULT device_t::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
  return get_constants(state_.vs_int, start, data, count);
}
// A boolean register is a single BOOL, so count is also the number of values read. They are stored
// as given: replacing 1 with 2 counts as a change although both mean true.
HRESULT device_t::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_vs_constant_b, start,
                                    constants_blob(state_.vs_bool, start, data, count), count);
  return set_constants(state_.vs_bool, start, data, count, vs_version_);
}
HRESULT device_t::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
  return get_constants(state_.vs_bool, start, data, count);
}
// The pixel shader banks are separate from the vertex shader ones and count their changes in
// ps_version_, so setting pixel constants leaves vs_version_ alone.
HRESULT device_t::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_ps_constant_f, start,
                                    constants_blob(state_.ps_float, start, data, count), count);
  return set_constants(state_.ps_float, start, data, count, ps_version_);
}
HRESULT device_t::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
  return get_constants(state_.ps_float, start, data, count);
}
HRESULT device_t::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_ps_constant_i, start,
                                    constants_blob(state_.ps_int, start, data, count), count);
  return set_constants(state_.ps_int, start, data, count, ps_version_);
}
HRESULT device_t::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
  return get_constants(state_.ps_int, start, data, count);
}
// Passing ps_version_ here matters: with the vertex counter, a changed pixel boolean would move
// the wrong version.
HRESULT device_t::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  const gl_hold_t held = frame_call(frame_op_t::set_ps_constant_b, start,
                                    constants_blob(state_.ps_bool, start, data, count), count);
  return set_constants(state_.ps_bool, start, data, count, ps_version_);
}
// Returns the stored BOOLs exactly as they were set, without reducing them to TRUE or FALSE.
HRESULT device_t::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
  return get_constants(state_.ps_bool, start, data, count);
}

}  // namespace platform::d3d9
