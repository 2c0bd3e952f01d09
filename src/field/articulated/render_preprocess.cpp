/*
 * Prepares the Direct3D device for drawing figures and puts it back afterwards. The
 * CRenderPreprocess constructor takes a camera snapshot, records the states in the tables below
 * with the bound buffers and texture, and sets the common drawing states; the destructor replays
 * the record. In between, SetBlend selects the blend for each code and switches an extra texture
 * stage for multiply blending. BeginMask gives each mask its own stencil reference and clears the
 * stencil only when the references run out. A process-wide stamp tells users of CameraStamp that
 * the view-projection matrix has changed.
 */
#include "field/articulated/render_preprocess.h"

#include <algorithm>
#include <cstring>

#include "app/app_globals.h"
#include "field/articulated/part_set.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"

namespace articulated {

namespace {

// Only states listed in these three tables are put back by the destructor. A state newly changed
// while drawing must be added here as well.
constexpr D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ZWRITEENABLE,
    D3DRS_ZENABLE,
    D3DRS_ZFUNC,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_BLENDOP,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_BLENDOPALPHA,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAREF,
    D3DRS_TEXTUREFACTOR,
    D3DRS_CULLMODE,
    D3DRS_SCISSORTESTENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILREF,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILPASS,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_COLORWRITEENABLE,
};
constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                                  D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER};
constexpr std::pair<DWORD, D3DTEXTURESTAGESTATETYPE> kStageStates[] = {
    {0, D3DTSS_COLORARG1}, {0, D3DTSS_ALPHAARG1}, {1, D3DTSS_CONSTANT}, {1, D3DTSS_COLOROP},
    {1, D3DTSS_COLORARG1}, {1, D3DTSS_COLORARG2}, {1, D3DTSS_ALPHAOP},  {1, D3DTSS_ALPHAARG1},
    {2, D3DTSS_COLOROP},   {2, D3DTSS_ALPHAOP},
};

struct stamp_t {
  unsigned value = 0;
  // False until a matrix has been stored, so the first comparison does not read an unset camera.
  bool seen = false;
  D3DXMATRIX camera;
};

stamp_t& stamp() {
  static stamp_t s;
  return s;
}

void advance_stamp_if_camera_changed() {
  if (!g_D3DApp) return;
  stamp_t& s = stamp();
  // Compares bytes, not values: a change from 0.0 to -0.0 also advances the stamp, which costs at
  // most a needless update.
  if (s.seen && std::memcmp(&s.camera, &g_D3DApp->view_projection, sizeof(D3DXMATRIX)) == 0) return;
  s.seen = true;
  s.camera = g_D3DApp->view_projection;
  // Skips -1, the value with which part_set_t starts its camera_stamp, so a real stamp never
  // equals that initial mark.
  if (static_cast<int>(++s.value) == -1) s.value = 1;
}

// The largest stencil reference of the depth-stencil format in use.
DWORD largest_reference(IDirect3DDevice9* device) {
  D3DFORMAT format = g_D3DApp ? g_D3DApp->presentation.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  IDirect3DSurface9* surface = nullptr;
  // The surface bound now decides, since it may differ from the one made with the device; the
  // presentation format is only the fallback. GetDepthStencilSurface adds a reference, hence the
  // Release.
  if (SUCCEEDED(device->GetDepthStencilSurface(&surface)) && surface) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(surface->GetDesc(&desc))) format = desc.Format;
    surface->Release();
  }
  // The result also serves as a bit mask in BeginMask, so it must be of the form 2^n - 1.
  switch (format) {
    case D3DFMT_D24S8:
      return 255;
    case D3DFMT_D24X4S4:
      return 15;
    default:
      return 1;
  }
}

}  // namespace

int CameraStamp() { return static_cast<int>(stamp().value); }

camera_snapshot_t camera_snapshot_t::FromDevice() {
  camera_snapshot_t c;
  // The matrices start as identity so that they are usable without a device. The world matrix is
  // not read from the device and stays identity.
  D3DXMatrixIdentity(&c.view);
  D3DXMatrixIdentity(&c.projection);
  D3DXMatrixIdentity(&c.world);
  if (g_D3DApp && g_D3DApp->device) {
    IDirect3DDevice9* d = g_D3DApp->device;
    d->GetViewport(&c.viewport);
    d->GetTransform(D3DTS_VIEW, &c.view);
    d->GetTransform(D3DTS_PROJECTION, &c.projection);
  }
  c.view_projection_world = c.view * c.projection * c.world;
  return c;
}

CRenderPreprocess::CRenderPreprocess(const camera_snapshot_t* camera, int alpha_reference)
    : device_(g_D3DApp ? g_D3DApp->device : nullptr), alpha_reference_(alpha_reference) {
  camera_ = camera ? *camera : camera_snapshot_t::FromDevice();
  if (!device_) return;
  DWORD v = 0;
  stage0_constant_ = SUCCEEDED(device_->GetTextureStageState(0, D3DTSS_CONSTANT, &v)) ? v : 1;
  mag_filter_ = SUCCEEDED(device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &v)) ? v : 1;
  min_filter_ = SUCCEEDED(device_->GetSamplerState(0, D3DSAMP_MINFILTER, &v)) ? v : 1;
  mip_filter_ = SUCCEEDED(device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &v)) ? v : 0;
  // Filter values below D3DTEXF_LINEAR are none and point, so either filter being one of these
  // counts as point filtering.
  point_filtering_ = mag_filter_ < D3DTEXF_LINEAR || min_filter_ < D3DTEXF_LINEAR;
  mask_mode_ = true;

  // The tables hold 25 + 5 + 10 = 40 entries, exactly the limit. One more state needs this number
  // and the room in saved_ raised together.
  static_assert(std::size(kRenderStates) + std::size(kSamplerStates) + std::size(kStageStates) <= 40);
  auto save = [this](DWORD kind, DWORD stage, DWORD state, DWORD value) {
    saved_[saved_count_++] = {kind, stage, state, value};
  };
  // Everything is read before the first Set call below; otherwise the record would hold this
  // class's values instead of the caller's. A state that cannot be read is left out.
  for (D3DRENDERSTATETYPE s : kRenderStates)
    if (SUCCEEDED(device_->GetRenderState(s, &v))) save(0, 0, static_cast<DWORD>(s), v);
  for (D3DSAMPLERSTATETYPE s : kSamplerStates)
    if (SUCCEEDED(device_->GetSamplerState(0, s, &v))) save(1, 0, static_cast<DWORD>(s), v);
  for (auto [stage, s] : kStageStates)
    if (SUCCEEDED(device_->GetTextureStageState(stage, s, &v))) save(2, stage, static_cast<DWORD>(s), v);
  fvf_read_ = SUCCEEDED(device_->GetFVF(&fvf_));
  if (FAILED(device_->GetVertexDeclaration(&declaration_))) declaration_ = nullptr;
  if (FAILED(device_->GetIndices(&indices_))) indices_ = nullptr;
  if (FAILED(device_->GetTexture(0, &texture_))) texture_ = nullptr;

  // XYZRHW marks vertices already in screen space, which is how PlaceVertices writes them, so the
  // device applies no transform.
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_ZENABLE, 1);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Mipmaps are blended only when the setting is on and minification is at least linear; with
  // point filtering they are off.
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER,
                           MipMap && min_filter_ >= D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_NONE);
  advance_stamp_if_camera_changed();
}

CRenderPreprocess::~CRenderPreprocess() {
  if (!device_) return;
  // Replays the record by kind: 2 for texture stages, 1 for samplers, 0 for render states.
  for (int kind : {2, 1, 0})
    for (size_t i = 0; i < saved_count_; ++i) {
      const saved_t& s = saved_[i];
      if (static_cast<int>(s.kind) != kind) continue;
      if (kind == 2)
        device_->SetTextureStageState(s.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state), s.value);
      else if (kind == 1)
        device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(s.state), s.value);
      else
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state), s.value);
    }
  if (fvf_read_) device_->SetFVF(fvf_);
  if (declaration_) {
    // An FVF and a vertex declaration replace each other on the device. The declaration is set
    // only when no FVF was read or it was 0, which means a declaration alone was in use.
    if (!fvf_read_ || fvf_ == 0) device_->SetVertexDeclaration(declaration_);
    declaration_->Release();
  }
  device_->SetIndices(indices_);
  if (indices_) indices_->Release();
  // Also runs with null, which unbinds the last figure texture when none was bound before. The
  // getter added a reference, so the saved pointer is released after the device has it again.
  device_->SetTexture(0, texture_);
  if (texture_) texture_->Release();
}

// Gives the value from before construction, not the current one; empty when the state is not in
// the table or could not be read.
std::optional<DWORD> CRenderPreprocess::Saved(D3DRENDERSTATETYPE state) const {
  for (size_t i = 0; i < saved_count_; ++i)
    if (saved_[i].kind == 0 && saved_[i].state == static_cast<DWORD>(state)) return saved_[i].value;
  return std::nullopt;
}

void CRenderPreprocess::SetMultiplyStage(bool on) {
  if (on) {
    device_->SetTextureStageState(1, D3DTSS_CONSTANT, stage0_constant_);
    // Fades the colour toward the white texture factor as alpha falls: colour 0.4 at alpha 0.5
    // becomes 0.4 * 0.5 + 1 * 0.5 = 0.7. The alpha itself passes through unchanged.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Transparent texels turn white, which multiplies to no change.
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  } else {
    // Disabling stage 1 ends the texture cascade, so stage 2 needs no change here.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  multiply_stage_ = on;
}

// An unlisted code keeps the current blend factors, yet still turns the multiply stage off.
void CRenderPreprocess::SetBlend(int code) {
  auto rs = [this](D3DRENDERSTATETYPE s, DWORD v) { device_->SetRenderState(s, v); };
  switch (code) {
    case 1:
    case -1:
      rs(D3DRS_SEPARATEALPHABLENDENABLE, 0), rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    case 2:
      // Additive: the source weighted by its alpha is added to an undimmed target.
      rs(D3DRS_SEPARATEALPHABLENDENABLE, 0), rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
      break;
    case 3:
      // Subtractive: the target minus the source times its alpha, so 0.8 with source 0.5 at alpha
      // 0.6 gives 0.8 - 0.3 = 0.5.
      rs(D3DRS_SEPARATEALPHABLENDENABLE, 1), rs(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
      rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
      rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_REVSUBTRACT), rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
      rs(D3DRS_DESTBLENDALPHA, D3DBLEND_DESTALPHA);
      break;
    case 4:
      rs(D3DRS_SEPARATEALPHABLENDENABLE, 1), rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      // The target is multiplied by the source colour. Source alpha plays no part in these
      // factors, which is why the extra stage works it into the colour first.
      rs(D3DRS_SRCBLEND, D3DBLEND_ZERO), rs(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD), rs(D3DRS_SRCBLENDALPHA, D3DBLEND_INVSRCALPHA);
      rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
      break;
    default:
      break;
  }
  // Switches the stage only on a change, which spares the device calls when successive parts share
  // a kind of blend.
  if (code == 4 && !multiply_stage_)
    SetMultiplyStage(true);
  else if (code != 4 && multiply_stage_)
    SetMultiplyStage(false);
}

namespace detail {

void CRenderPreprocess3D::BeginMask() {
  device_->SetRenderState(D3DRS_STENCILENABLE, 1);
  device_->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  device_->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  if (stencil_initialised) {
    // A new reference separates this mask from earlier ones without a clear. With 8 stencil bits,
    // 255 + 1 masks to 0 and falls through to the clear; with one bit, 1 + 1 gives 0, so each mask
    // clears.
    reference = (reference + 1) & largest_reference(device_);
    if (reference != 0) {
      device_->SetRenderState(D3DRS_STENCILREF, reference);
      return;
    }
  }
  stencil_initialised = true;
  // Restarts at 1 because 0 is the value the clear writes, and untouched pixels must not match the
  // mask.
  reference = 1;
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->Clear(has_rect ? 1 : 0, has_rect ? &rect : nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

void CRenderPreprocess3D::SetClearRect(float left, float top, float right, float bottom) {
  // SafeInt drops the fraction, and the 2-pixel margin makes up for it: a right edge of 100.7
  // becomes 102. The limits keep the rectangle's corners from passing the screen's outer edges.
  rect.x1 = std::max(0, SafeInt(left) - 2);
  rect.y1 = std::max(0, SafeInt(top) - 2);
  rect.x2 = std::min(static_cast<int>(ScreenWidth), SafeInt(right) + 2);
  rect.y2 = std::min(static_cast<int>(ScreenHeight), SafeInt(bottom) + 2);
  has_rect = true;
}

}  // namespace detail
}  // namespace articulated
