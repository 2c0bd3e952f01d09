/*
 * Drives two Direct3D 9 effects from the device's own transforms, lights, material and fog, so
 * callers set those first. For shadows, BeginShadowScene clips the view frustum to the scene box,
 * fits warped light matrices to what remains and opens the effect; the depth pass then draws into
 * the shadow map, the receiver pass reads it with the same light matrices, and EndShadowScene puts
 * the render states back. The matrices view, projection and view_projection are shared by both
 * passes: they hold the light's in the depth pass and the camera's in the receiver pass. A
 * material runs Begin, SetParameters, the draw, then End.
 */
#include "field/field_shaders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/log.h"

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The order pairs each state with its slot in saved_states_, so this size, that array and the
// loops in BeginShadowScene and EndShadowScene must change together.
constexpr D3DRENDERSTATETYPE kShadowStates[11] = {
    D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_LIGHTING,        D3DRS_DITHERENABLE,
    D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE,   D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,  D3DRS_DESTBLEND,      D3DRS_CULLMODE};

// The clipped frustum is a convex body of at most a few dozen faces of a
// handful of corners: fixed arrays keep the per-frame work free of the heap.
constexpr int kMaxCorners = 24;
// Clipping starts with six faces and each of the six planes adds at most one, so a body reaches 12
// faces at most.
constexpr int kMaxFaces = 24;
struct polygon_t {
  D3DXVECTOR3 p[kMaxCorners];
  int n = 0;
  void add(const D3DXVECTOR3& v) {
    // A corner beyond the capacity is dropped silently instead of writing past the array.
    if (n < kMaxCorners) p[n++] = v;
  }
};
struct body_t {
  polygon_t face[kMaxFaces];
  int n = 0;
};

// The plane is the set of points with n·p = d. Points with a larger product are outside; a point
// exactly on the plane counts as inside and is kept.
struct plane_t {
  D3DXVECTOR3 n;
  float d;
  bool outside(const D3DXVECTOR3& p) const { return D3DXVec3Dot(&n, &p) - d > 0.0f; }
};

// The tolerance is 0.001 for small coordinates and a thousandth of b's for large ones: near 5000
// it is 5. Two faces compute the shared cut point separately, so exact equality would miss joins.
bool near_equal(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  for (int i = 0; i < 3; ++i)
    if (pa[i] != pb[i] && std::fabs(pa[i] - pb[i]) > std::max(0.001f, std::fabs(0.001f * pb[i])))
      return false;
  return true;
}

// Cuts the convex body by one plane and closes it with the cut polygon.
void clip_body(body_t& body, const plane_t& plane) {
  body_t kept;
  // Slot f of cuts belongs to face f of kept: both counts rise together, and a face that vanishes
  // leaves its slots to be reused by the next one.
  polygon_t cuts[kMaxFaces];
  int cut_count = 0;
  for (int f = 0; f < body.n; ++f) {
    const polygon_t& poly = body.face[f];
    polygon_t& out = kept.face[kept.n];
    polygon_t& cut = cuts[cut_count];
    out.n = cut.n = 0;
    for (int i = 0; i < poly.n; ++i) {
      const D3DXVECTOR3& a = poly.p[i];
      const D3DXVECTOR3& b = poly.p[(i + 1) % poly.n];
      const bool oa = plane.outside(a), ob = plane.outside(b);
      // An edge wholly outside adds nothing. Otherwise the crossing point goes in first and then
      // the end corner if it is inside, so each surviving corner is written once and in order
      // round the face.
      if (oa && ob) continue;
      if (oa != ob) {
        const D3DXVECTOR3 ab = b - a;
        const float denom = D3DXVec3Dot(&plane.n, &ab);
        // t is the crossing's fraction of the way from a to b. With n = (1,0,0), d = 1, a.x = 0
        // and b.x = 4 it is 0.25, which puts the hit at x = 1.
        const float t = denom != 0.0f ? (plane.d - D3DXVec3Dot(&plane.n, &a)) / denom : -1.0f;
        if (t >= 0.0f && t <= 1.0f) {
          const D3DXVECTOR3 hit = a + ab * t;
          out.add(hit);
          cut.add(hit);
        }
      }
      if (!ob) out.add(b);
    }
    if (out.n == 0) continue;
    ++kept.n;
    ++cut_count;
  }
  body = kept;
  while (cut_count > 0 && cuts[cut_count - 1].n != 2) --cut_count;
  // Fewer than three entries cannot bound a face. When the plane misses the body, no face has a
  // two-point cut, the count falls to zero and the body stays as it was; when everything is
  // outside, the body ends empty.
  if (cut_count < 3 || body.n >= kMaxFaces) return;
  // The closing polygon grows from one cut segment by looking for another that starts or ends at
  // its last corner and adding that segment's far end.
  polygon_t closing = cuts[--cut_count];
  while (cut_count > 0) {
    for (int k = cut_count; k-- > 0;) {
      if (cuts[k].n != 2) continue;
      const int match = near_equal(cuts[k].p[0], closing.p[closing.n - 1])   ? 0
                        : near_equal(cuts[k].p[1], closing.p[closing.n - 1]) ? 1
                                                                             : -1;
      if (match < 0) continue;
      // The used segment goes to the end of the list, where the decrement below removes it. When
      // nothing matches, the last entry is dropped instead, so the loop always ends.
      std::swap(cuts[k], cuts[cut_count - 1]);
      closing.add(cuts[cut_count - 1].p[1 - match]);
      break;
    }
    --cut_count;
  }
  // The chain comes back to its first corner, so the last one is a duplicate. For a box cut across
  // four sides it starts with 2 corners, gains 3 and ends with 4.
  --closing.n;
  body.face[body.n++] = closing;
}

// Where the ray p − t·light leaves the box, for t ≥ 0.
bool leave_box(const D3DXVECTOR3& p, const D3DXVECTOR3& light, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi,
               D3DXVECTOR3* out) {
  const float origin[3] = {p.x, p.y, p.z}, dir[3] = {-light.x, -light.y, -light.z};
  const float mins[3] = {lo.x, lo.y, lo.z}, maxs[3] = {hi.x, hi.y, hi.z};
  float t_near = -FLT_MAX, t_far = FLT_MAX;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of sides never crosses them: it misses the box if it starts
    // outside them, and otherwise they set no limit. Skipping them also avoids dividing by zero.
    if (dir[i] == 0.0f) {
      if (origin[i] < mins[i] || origin[i] > maxs[i]) return false;
      continue;
    }
    float t0 = (mins[i] - origin[i]) / dir[i], t1 = (maxs[i] - origin[i]) / dir[i];
    if (t0 > t1) std::swap(t0, t1);
    t_near = std::max(t_near, t0);
    t_far = std::min(t_far, t1);
  }
  // The ray misses when it enters one pair of sides after leaving another, or when the box lies
  // wholly behind it. With light (0,-1,0), a box from y = 0 to 10 and p.y = 4, t_far is 6 and the
  // point moves to y = 10.
  if (t_near > t_far || t_far < 0.0f) return false;
  *out = p - light * t_far;
  return true;
}

bool finite(const D3DXMATRIX& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m.m[i / 4][i % 4])) return false;
  return true;
}

// With no points the bounds stay inverted at ±FLT_MAX, so callers check for an empty list first.
// The transform divides by w, which lets the same code measure points after the perspective warp.
void bounds_of(const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& m, D3DXVECTOR3* lo,
               D3DXVECTOR3* hi) {
  *lo = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *hi = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const D3DXVECTOR3& p : points) {
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &p, &m);
    D3DXVec3Minimize(lo, lo, &q);
    D3DXVec3Maximize(hi, hi, &q);
  }
}

void set_texture(ID3DXEffect* fx, const char* name, D3DTexture* texture) {
  fx->SetTexture(name, texture ? texture->texture : nullptr);
}

// Stage `stage`'s texture transform when its flags are on, else identity.
D3DXMATRIX stage_transform(DWORD stage) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  IDirect3DDevice9* d = device();
  DWORD flags = 0;
  // Flags of zero mean the stage ignores its matrix, so whatever matrix is still set there must
  // not reach the shader.
  if (d && SUCCEEDED(d->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &flags)) && flags != 0)
    d->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
  return m;
}

// Direct3D hands float render states back as the raw bits of a DWORD; copying the bytes recovers
// the number, where a cast would convert the integer.
float state_float(IDirect3DDevice9* d, D3DRENDERSTATETYPE state) {
  DWORD bits = 0;
  d->GetRenderState(state, &bits);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

void CollectFocusPoints(const D3DXMATRIX& inverse, const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                        const D3DXVECTOR3& light, std::vector<D3DXVECTOR3>* out) {
  out->clear();
  D3DXVECTOR3 c[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose x, y and z, with depth running from 0 to 1 as Direct3D has it.
    // Corner 5 is (1, -1, 1).
    const D3DXVECTOR3 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f);
    D3DXVec3TransformCoord(&c[i], &ndc, &inverse);
  }
  // Neighbouring corners in each row differ in one bit, so every row walks round the edge of its
  // face; clip_body relies on that order.
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 2, 6, 4},
                                   {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}};
  body_t body;
  for (const auto& f : kFaces) {
    polygon_t& poly = body.face[body.n++];
    for (int k : f) poly.add(c[k]);
  }
  // The absolute values match the box only when minimum is at or below zero and maximum at or
  // above it: a minimum.x of 5 puts its plane at x = -5. leave_box tests the real bounds and drops
  // points whose ray misses them.
  const plane_t planes[6] = {
      {{0, -1, 0}, std::fabs(minimum.y)}, {{0, 1, 0}, std::fabs(maximum.y)},
      {{-1, 0, 0}, std::fabs(minimum.x)}, {{1, 0, 0}, std::fabs(maximum.x)},
      {{0, 0, 1}, std::fabs(maximum.z)},  {{0, 0, -1}, std::fabs(minimum.z)},
  };
  for (const plane_t& p : planes) clip_body(body, p);
  for (int f = 0; f < body.n; ++f)
    for (int i = 0; i < body.face[f].n; ++i) {
      D3DXVECTOR3 moved;
      // A corner shared by several faces is pushed once for each. The points are used only for
      // their bounds, which duplicates do not change.
      if (leave_box(body.face[f].p[i], light, minimum, maximum, &moved)) out->push_back(moved);
    }
}

shadow_fit_t FitShadowFrustum(const D3DXVECTOR3& eye, const D3DXVECTOR3& view_direction,
                              const D3DXVECTOR3& light, const std::vector<D3DXVECTOR3>& points) {
  shadow_fit_t fit;
  D3DXVECTOR3 side, up;
  D3DXVec3Cross(&side, &light, &view_direction);
  // This gives the part of the view direction perpendicular to the light, so in light space z runs
  // along the light and y runs away from the viewer.
  D3DXVec3Cross(&up, &side, &light);
  D3DXVec3Normalize(&up, &up);
  D3DXVECTOR3 at = eye + light;
  D3DXMatrixLookAtLH(&fit.light_view, &eye, &at, &up);
  D3DXMATRIX warp;
  D3DXMatrixIdentity(&warp);
  D3DXVECTOR3 lo(0, 0, 0), hi(0, 0, 0);
  if (!points.empty()) {
    bounds_of(points, fit.light_view, &lo, &hi);
    const float cos_g = D3DXVec3Dot(&light, &view_direction);
    // The clamp keeps rounding from putting a negative number under the root when the two
    // directions are almost parallel.
    const float sin_g = std::sqrt(std::max(0.0f, 1.0f - cos_g * cos_g));
    const float zn = 10.0f / sin_g;
    const float d = std::fabs(hi.y - lo.y);
    // n and f are the near and far distances of the warp along light-space y. With sin_g = 1 and a
    // depth d of 30, zn is 10, n = 10 + sqrt(40 · 10) = 30 and f = 60.
    const float n = (zn + std::sqrt((zn + d * sin_g) * zn)) / sin_g;
    const float f = n + d;
    // The centre of projection moves back along up until the eye is 10 short of the near distance:
    // 20 units for n = 30.
    const D3DXVECTOR3 back = eye - up * (n - 10.0f);
    at = back + light;
    D3DXMatrixLookAtLH(&fit.light_view, &back, &at, &up);
    // The warp is a perspective along y, with w equal to y, so what is near the viewer gets more
    // of the map. For n = 30 and f = 60, _22 is 3 and _42 is -120: y = 30 gives -30/30 = -1 and y
    // = 60 gives 60/60 = 1.
    warp._22 = (f + n) / (f - n);
    warp._24 = 1.0f;
    warp._42 = -2.0f * f * n / (f - n);
    warp._44 = 0.0f;
    D3DXMATRIX both;
    D3DXMatrixMultiply(&both, &fit.light_view, &warp);
    // The bounds are taken again after the warp, so that the orthographic step below crops to the
    // warped points and the map is filled by them.
    bounds_of(points, both, &lo, &hi);
  }
  D3DXMATRIX ortho;
  D3DXMatrixOrthoOffCenterLH(&ortho, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
  D3DXMatrixMultiply(&fit.light_projection, &warp, &ortho);
  // A light along the view, an empty or flat fit: NaN or infinite matrices
  // that would smear the whole frame; such a frame has no shadows.
  fit.usable = !points.empty() && finite(fit.light_view) && finite(fit.light_projection);
  return fit;
}

// Identity gives the matrices defined values before the first BeginShadowScene.
SFieldShadowRenderer::SFieldShadowRenderer() {
  for (D3DXMATRIX* m : {&light_projection, &light_view, &view, &projection, &view_projection})
    D3DXMatrixIdentity(m);
}

SFieldShadowRenderer::~SFieldShadowRenderer() { Release(); }

// Each pointer is cleared as it is released, so the destructor can follow an explicit call without
// releasing twice.
void SFieldShadowRenderer::Release() {
  shadow_map.reset();
  if (depth) std::exchange(depth, nullptr)->Release();
  if (effect) std::exchange(effect, nullptr)->Release();
}

HRESULT SFieldShadowRenderer::CreateShadowMap(UINT width, UINT height) {
  IDirect3DDevice9* d = device();
  if (!d) return E_FAIL;
  D3DFORMAT format = D3DFMT_R16F;
  // The format check needs a real display format, so an unknown back buffer format is replaced by
  // X8R8G8B8.
  const D3DFORMAT display = g_D3DApp->presentation.BackBufferFormat == D3DFMT_UNKNOWN
                                ? D3DFMT_X8R8G8B8
                                : g_D3DApp->presentation.BackBufferFormat;
  HRESULT hr = g_D3DApp->direct3d->CheckDeviceFormat(g_D3DApp->adapter, g_D3DApp->device_type, display,
                                                     D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format);
  if (FAILED(hr)) {
    format = D3DFMT_R32F;
    hr = g_D3DApp->direct3d->CheckDeviceFormat(g_D3DApp->adapter, g_D3DApp->device_type, display,
                                               D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format);
    if (FAILED(hr)) return hr;
  }
  // Both format checks come before this line, so a device that supports neither format keeps its
  // old map. A failure in the creation below leaves no map, and both passes then return E_FAIL.
  shadow_map.reset();
  D3DTexture* texture = nullptr;
  if (FAILED(hr = CreateD3DTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT)))
    return hr;
  shadow_map.reset(texture);
  SetResourceName(texture, "SHADOWMAP");
  if (depth) std::exchange(depth, nullptr)->Release();
  if (FAILED(hr = CreateD3DDepthSurface(width, height, &depth))) return hr;
  return depth->SetShadowDepthName();
}

HRESULT SFieldShadowRenderer::BeginShadowScene() {
  IDirect3DDevice9* d = device();
  ID3DXEffect* e = fx();
  if (!d || !e) return E_FAIL;
  for (int i = 0; i < 11; ++i) d->GetRenderState(kShadowStates[i], &saved_states_[i]);
  // EndShadowScene restores only while this is set, so a Begin that returned early never causes
  // unsaved values to be written.
  states_saved_ = true;
  e->SetTechnique("RenderShadowScene");
  const D3DXVECTOR3 eye = g_D3DApp->eye;
  D3DXVECTOR3 v = g_D3DApp->target - eye, l(light.Direction.x, light.Direction.y, light.Direction.z);
  D3DXVec3Normalize(&v, &v);
  D3DXVec3Normalize(&l, &l);
  // The box is widened in place to contain the eye. The wider bounds stay until the caller sets
  // scene_min and scene_max again.
  D3DXVec3Minimize(&scene_min, &scene_min, &eye);
  D3DXVec3Maximize(&scene_max, &scene_max, &eye);
  D3DXMATRIX vp, inverse;
  D3DXMatrixMultiply(&vp, &g_D3DApp->view, &g_D3DApp->projection);
  focus_points_.clear();
  // A singular view-projection leaves the list empty, which makes the fit unusable.
  if (D3DXMatrixInverse(&inverse, nullptr, &vp))
    CollectFocusPoints(inverse, scene_min, scene_max, l, &focus_points_);
  const shadow_fit_t fit = FitShadowFrustum(eye, v, l, focus_points_);
  light_view = fit.light_view;
  light_projection = fit.light_projection;
  // The result goes only into frame_usable(); the return value below does not reflect it, so
  // callers have to ask for both.
  usable_ = fit.usable;
  return effect->Begin();
}

// The cull mode is saved with these states but not set here, so a caller may change it and
// EndShadowScene still puts it back. The device is not checked; both callers have done so.
void SFieldShadowRenderer::SetPassStates(DWORD z_write, DWORD src_blend, DWORD dest_blend) {
  IDirect3DDevice9* d = device();
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_FOGENABLE, FALSE},       {D3DRS_SPECULARENABLE, FALSE},  {D3DRS_LIGHTING, FALSE},
      {D3DRS_DITHERENABLE, FALSE},    {D3DRS_ZENABLE, TRUE},          {D3DRS_ZWRITEENABLE, z_write},
      {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, src_blend},
      {D3DRS_DESTBLEND, dest_blend}};
  for (const auto& [state, value] : states) d->SetRenderState(state, value);
}

HRESULT SFieldShadowRenderer::BeginDepthPass() {
  IDirect3DDevice9* d = device();
  if (!shadow_map || !d || !fx()) return E_FAIL;
  // An open pass is closed first. Otherwise the shadow map would be recorded as the target to
  // restore and the references already held would be lost.
  if (in_pass_) EndDepthPass();
  kept_viewport_ = g_D3DApp->viewport;
  HRESULT hr = d->GetRenderTarget(0, &kept_target_);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = d->GetDepthStencilSurface(&kept_depth_))) {
    // The getter added a reference to the target, which must be given back because EndDepthPass
    // does nothing until in_pass_ is set.
    std::exchange(kept_target_, nullptr)->Release();
    return hr;
  }
  // From here EndDepthPass must be called even if BeginPass fails, since it alone brings back the
  // former target.
  in_pass_ = true;
  D3D_SetRenderTarget(shadow_map.get());
  d->SetDepthStencilSurface(depth ? depth->surface : nullptr);
  D3D_SetViewport(D3DVIEWPORT9{0, 0, static_cast<DWORD>(shadow_map->texture_width),
                               static_cast<DWORD>(shadow_map->texture_height), 0.0f, 1.0f});
  // The map's formats store only red, so this colour leaves 1.0, the far end of the depth range,
  // wherever no caster is drawn.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
  SetPassStates(TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // With the light's matrices stored here, SetObjectMatrices places casters in light space without
  // knowing which pass is running.
  projection = light_projection;
  fx()->SetMatrix("mP", &projection);
  view = light_view;
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  return fx()->BeginPass(0);
}

HRESULT SFieldShadowRenderer::EndDepthPass() {
  IDirect3DDevice9* d = device();
  if (!in_pass_ || !d) return E_FAIL;
  in_pass_ = false;
  // Setting a render target resets the viewport to the whole surface, so the kept viewport has to
  // be restored after it.
  d->SetRenderTarget(0, kept_target_);
  d->SetDepthStencilSurface(kept_depth_);
  D3D_SetViewport(kept_viewport_);
  if (kept_target_) std::exchange(kept_target_, nullptr)->Release();
  if (kept_depth_) std::exchange(kept_depth_, nullptr)->Release();
  return fx() ? fx()->EndPass() : E_FAIL;
}

HRESULT SFieldShadowRenderer::BeginReceiverPass() {
  IDirect3DDevice9* d = device();
  ID3DXEffect* e = fx();
  if (!shadow_map || !d || !e) return E_FAIL;
  // These factors multiply the scene by the shader's colour: a result of 0.3 turns 0.8 into 0.24.
  // Depth writes are off because this pass only tints surfaces.
  SetPassStates(FALSE, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  set_texture(e, "ShadowTex", shadow_map.get());
  e->SetFloat("TexSize", static_cast<float>(shadow_map->texture_width));
  // The camera's matrices are read back from the device here and replace the light's from the
  // depth pass.
  d->GetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX lvp;
  D3DXMatrixMultiply(&lvp, &light_view, &light_projection);
  // This matrix has no world part yet; SetReceiverParameters replaces it for each object with one
  // that does.
  e->SetMatrix("mLVP", &lvp);
  d->GetTransform(D3DTS_PROJECTION, &projection);
  e->SetMatrix("mP", &projection);
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  e->SetFloat("Bias", bias);
  return e->BeginPass(1);
}

HRESULT SFieldShadowRenderer::EndReceiverPass() { return fx() ? fx()->EndPass() : E_FAIL; }

// Reads the device's world matrix, so set that first for each object. The values are not committed
// here: inside an open pass the caller has to call CommitChanges before drawing, as
// SetReceiverParameters does.
void SFieldShadowRenderer::SetObjectMatrices(bool use_view_projection, bool with_light_matrix) {
  IDirect3DDevice9* d = device();
  ID3DXEffect* e = fx();
  if (!d || !e) return;
  D3DXMATRIX world, m;
  d->GetTransform(D3DTS_WORLD, &world);
  if (with_light_matrix) {
    D3DXMatrixMultiply(&m, &world, &light_view);
    D3DXMatrixMultiply(&m, &m, &light_projection);
    e->SetMatrix("mLVP", &m);
  }
  if (use_view_projection) {
    D3DXMatrixMultiply(&m, &world, &view_projection);
    e->SetMatrix("mWVP", &m);
  } else {
    // Only world and view are combined here; the projection reaches the effect separately as mP,
    // set when the pass begins.
    D3DXMatrixMultiply(&m, &world, &view);
    e->SetMatrix("mWV", &m);
  }
  const D3DXMATRIX t = stage_transform(0);
  e->SetMatrix("mTex0", &t);
}

HRESULT SFieldShadowRenderer::SetReceiverParameters(D3DTexture* texture, float see_through_alpha) {
  ID3DXEffect* e = fx();
  if (!e) return E_FAIL;
  set_texture(e, "SceneTex", texture);
  SetObjectMatrices(false, true);
  // This is the brightness left in shadow. With darkness 0.7, an alpha of 1 gives 0.3, 0.5 gives
  // 0.65, and 0 gives 1, which is no shadow.
  e->SetFloat("LightAmbient", 1.0f - darkness * see_through_alpha);
  return e->CommitChanges();
}

HRESULT SFieldShadowRenderer::EndShadowScene() {
  IDirect3DDevice9* d = device();
  // The states are restored before the effect is checked, so they come back even when the effect
  // is gone.
  if (d && states_saved_)
    for (int i = 0; i < 11; ++i) d->SetRenderState(kShadowStates[i], saved_states_[i]);
  states_saved_ = false;
  if (!effect) return E_FAIL;
  effect->End();
  return S_OK;
}

const char* FieldTechniqueName(int kind) {
  // The order must follow FieldMaterialKind, whose value is the index: kKindWater is 5 and gives
  // "WaterMap".
  static const char* const kNames[] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                       "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
  return kind >= 0 && kind < 8 ? kNames[kind] : kNames[0];
}

void BuildLightObjects(IDirect3DDevice9* d, bool lighting, const D3DXMATRIX& inverse_world,
                       float out[8 * kLightObjFloats]) {
  // Records are copied byte for byte into the float array, so the Direct3D structure must be
  // exactly 104 bytes.
  static_assert(sizeof(D3DLIGHT9) == kLightObjFloats * 4);
  const DWORD active = g_D3DApp ? g_D3DApp->caps.MaxActiveLights : 8;
  for (DWORD i = 0; i < 8; ++i) {
    D3DLIGHT9 l{};
    BOOL enabled = FALSE;
    if (i < active && SUCCEEDED(d->GetLightEnable(i, &enabled)) && enabled && SUCCEEDED(d->GetLight(i, &l))) {
      D3DXVECTOR3 dir(l.Direction.x, l.Direction.y, l.Direction.z),
          pos(l.Position.x, l.Position.y, l.Position.z);
      // Lights are moved into object space, so the shader can use untransformed vertices.
      // Directions are normalised again because a scale in the world matrix changes their length.
      D3DXVec3TransformNormal(&dir, &dir, &inverse_world);
      D3DXVec3Normalize(&dir, &dir);
      D3DXVec3TransformCoord(&pos, &pos, &inverse_world);
      l.Direction = {dir.x, dir.y, dir.z};
      l.Position = {pos.x, pos.y, pos.z};
      // With lighting off, an enabled light still supplies a direction or position, but with plain
      // white diffuse and no specular or ambient.
      if (!lighting) {
        l.Diffuse = {1, 1, 1, 1};
        l.Specular = {0, 0, 0, 0};
        l.Ambient = {0, 0, 0, 0};
      }
    } else {
      l = D3DLIGHT9{};
      // This value equals none of the three light types, so an unused slot falls through the
      // branches below and ends with its position, direction, range and cone cleared.
      l.Type = static_cast<D3DLIGHTTYPE>(0x7FFFFFFF);
    }
    if (l.Type == D3DLIGHT_POINT) {
      // A point light keeps its position and attenuation; fields it does not use get fixed values.
      // The other types instead get a constant attenuation of 1.
      l.Range = 1.0f;
      l.Falloff = 0;
      l.Direction = {0, 0, 0};
      l.Theta = l.Phi = 0;
    } else {
      l.Attenuation0 = 1.0f;
      l.Attenuation1 = l.Attenuation2 = 0;
      if (l.Type != D3DLIGHT_SPOT) {
        l.Range = l.Falloff = 0;
        l.Position = {0, 0, 0};
      }
      if (l.Type == D3DLIGHT_DIRECTIONAL) {
        // A directional light has no cone, so these two fields carry the lighting switch: 1 and 0
        // when lit, 0 and 1 when unlit.
        l.Theta = lighting ? 1.0f : 0.0f;
        l.Phi = lighting ? 0.0f : 1.0f;
      } else if (l.Type != D3DLIGHT_SPOT) {
        l.Direction = {0, 0, 0};
        l.Theta = l.Phi = 0;
      }
    }
    std::memcpy(out + i * kLightObjFloats, &l, sizeof l);
  }
}

SFieldMaterialShader::~SFieldMaterialShader() {
  if (effect) std::exchange(effect, nullptr)->Release();
}

HRESULT SFieldMaterialShader::Load(const char* path) {
  // The old effect is released before the new one is looked up, so a failed load does not bring it
  // back.
  if (effect) std::exchange(effect, nullptr)->Release();
  if (D3DEffect* found = D3DEffect::Find(path)) {
    // An effect already loaded is shared; the added reference is the one that the destructor or
    // the next Load gives back.
    ++found->ref_count;
    effect = found;
    return S_OK;
  }
  return LoadD3DEffect(&effect, path);
}

HRESULT SFieldMaterialShader::Begin(int material_kind) {
  // SetParameters reads this later to decide which inputs the technique takes.
  kind = material_kind;
  ID3DXEffect* e = fx();
  if (!e) return E_FAIL;
  D3DXHANDLE technique = e->GetTechniqueByName(FieldTechniqueName(kind));
  if (!technique) return E_FAIL;
  HRESULT hr = e->SetTechnique(technique);
  if (SUCCEEDED(hr)) hr = effect->Begin();
  if (SUCCEEDED(hr)) hr = e->BeginPass(0);
  return hr;
}

// Call this between Begin and End for each object, after its transforms, lights, material, fog and
// texture stages are set on the device, since all of them are read back here.
HRESULT SFieldMaterialShader::SetParameters(D3DTexture* decal, D3DTexture* normal_map, D3DTexture* reflect,
                                            D3DTexture* cube, D3DTexture* under, float water_wave,
                                            float under_wave, float height_scale) {
  IDirect3DDevice9* d = device();
  ID3DXEffect* e = fx();
  if (!d || !e) return E_FAIL;
  D3DXMATRIX world, view, wv, inverse;
  d->GetTransform(D3DTS_WORLD, &world);
  d->GetTransform(D3DTS_VIEW, &view);
  D3DXMatrixMultiply(&wv, &world, &view);
  e->SetMatrix("mWV", &wv);
  D3DXVECTOR4 eye(0, 0, 0, 1);
  // The origin of view space taken back through world and view is the camera in object space, the
  // same space as the lights. With the world moved by (5,0,0) and an identity view it is (-5,0,0).
  // A singular matrix leaves it at the origin.
  if (D3DXMatrixInverse(&inverse, nullptr, &wv)) {
    D3DXVECTOR3 p;
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVec3TransformCoord(&p, &origin, &inverse);
    eye = D3DXVECTOR4(p.x, p.y, p.z, 1);
  }
  e->SetVector("vEyePos", &eye);
  DWORD lighting = FALSE, ambient = 0, fog = FALSE;
  d->GetRenderState(D3DRS_LIGHTING, &lighting);
  d->GetRenderState(D3DRS_AMBIENT, &ambient);
  d->GetRenderState(D3DRS_FOGENABLE, &fog);
  // The ambient state is packed as ARGB bytes: 0x00FF8000 becomes about (1, 0.5, 0).
  const D3DXVECTOR4 ambient_color =
      lighting ? D3DXVECTOR4(((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                             (ambient & 0xFF) / 255.0f, 0.0f)
               : D3DXVECTOR4(0, 0, 0, 0);
  e->SetVector("AmbientColor", &ambient_color);
  D3DXMATRIX inverse_world;
  if (!D3DXMatrixInverse(&inverse_world, nullptr, &world)) D3DXMatrixIdentity(&inverse_world);
  float lights[8 * kLightObjFloats];
  BuildLightObjects(d, lighting != FALSE, inverse_world, lights);
  e->SetValue("LightObj", lights, sizeof lights);
  D3DMATERIAL9 material{};
  d->GetMaterial(&material);
  e->SetValue("Material", &material, sizeof material);
  const D3DXVECTOR4 specular =
      lighting ? D3DXVECTOR4(material.Specular.r, material.Specular.g, material.Specular.b, 0)
               : D3DXVECTOR4(0, 0, 0, 0);
  e->SetVector("LightSpecular", &specular);
  e->SetFloat("Power", lighting ? material.Power : 0.0f);
  D3DXVECTOR4 fog_vector(0, 0, 0, 0);
  if (fog) {
    const float start = state_float(d, D3DRS_FOGSTART), end = state_float(d, D3DRS_FOGEND);
    // x + y · distance falls from 1 at the start to 0 at the end. For 100 and 500 the pair is 1.25
    // and -0.0025, which gives 0.5 at 300. Equal distances keep the zero vector and avoid a
    // division by zero.
    if (end != start) fog_vector = D3DXVECTOR4(end / (end - start), -1.0f / (end - start), 0, 0);
  }
  e->SetVector("vFog", &fog_vector);
  set_texture(e, "DecaleTex", decal);
  const D3DXMATRIX t0 = stage_transform(0), t1 = stage_transform(1);
  e->SetMatrix("mTex0", &t0);
  e->SetMatrix("mTex1", &t1);
  // The two default kinds use only the values above. For the others, a null texture leaves the
  // previous binding in the effect, so the ReflectEnable and CubeEnable flags are written every
  // time.
  if (kind > kKindDefault2) {
    if (normal_map) set_texture(e, "NormalMap", normal_map);
    if (reflect || under) e->SetFloat("WaterWave", water_wave);
    if (reflect) {
      set_texture(e, "ReflectMap", reflect);
      // A zero size (nothing measured yet) gives no aspect rather than 0 ÷ 0.
      if (size_a != 0) e->SetFloat("Aspect", static_cast<float>(size_b) / static_cast<float>(size_a));
    }
    e->SetBool("ReflectEnable", reflect != nullptr);
    if (cube) set_texture(e, "CubeMap", cube);
    e->SetBool("CubeEnable", cube != nullptr);
    if (under) {
      set_texture(e, "UnderMap", under);
      e->SetFloat("UnderWave", under_wave);
    }
    e->SetFloat("HeightScale", height_scale);
  }
  // Begin has already opened the pass, so without this commit the next draw would use the earlier
  // values.
  return e->CommitChanges();
}

HRESULT SFieldMaterialShader::End() {
  ID3DXEffect* e = fx();
  if (!e) return E_FAIL;
  // The pass has to be closed before the effect; the pass's result is the one returned.
  const HRESULT hr = e->EndPass();
  effect->End();
  return hr;
}
