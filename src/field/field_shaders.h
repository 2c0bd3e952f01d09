// The field renderer's two shader helpers: the light-space perspective shadow
// map (effect "ShadowMap": a depth pass of the casters, then a receiver pass
// that multiplies the scene) and the material shader (effect "NormalMap":
// one technique per material kind).
#pragma once

#include <vector>

#include "field/texture_ref.h"
#include "framework/graphics/d3d_effect.h"
#include "framework/graphics/d3d_surface.h"
#include "platform/d3dx9/d3dx9math.h"

// The light matrices of one shadow frame.
struct shadow_fit_t {
  D3DXMATRIX light_view;
  D3DXMATRIX light_projection;
  // False when the fit cannot be made (a degenerate aspect, a light along the
  // view, no focus point): the shadow passes skip the frame.
  bool usable = false;
};

// The points of the view frustum (inverse view-projection `inverse`) inside
// the box −|minimum| .. +|maximum|, each moved toward the light (direction
// `light`) to where it leaves the box from minimum to maximum.
void CollectFocusPoints(const D3DXMATRIX& inverse, const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                        const D3DXVECTOR3& light, std::vector<D3DXVECTOR3>* out);
// The light-space perspective fit of `points` for the eye, view direction and
// light direction (both normalised).
shadow_fit_t FitShadowFrustum(const D3DXVECTOR3& eye, const D3DXVECTOR3& view_direction,
                              const D3DXVECTOR3& light, const std::vector<D3DXVECTOR3>& points);

struct SFieldShadowRenderer {
  SFieldShadowRenderer();
  ~SFieldShadowRenderer();
  SFieldShadowRenderer(const SFieldShadowRenderer&) = delete;
  SFieldShadowRenderer& operator=(const SFieldShadowRenderer&) = delete;

  void Release();
  HRESULT CreateShadowMap(UINT width, UINT height);
  void SetLight(const D3DLIGHT9& record) { light = record; }
  HRESULT BeginShadowScene();
  HRESULT BeginDepthPass();
  HRESULT EndDepthPass();
  HRESULT BeginReceiverPass();
  HRESULT EndReceiverPass();
  void SetObjectMatrices(bool use_view_projection, bool with_light_matrix);
  HRESULT SetReceiverParameters(D3DTexture* texture, float see_through_alpha);
  HRESULT EndShadowScene();
  // Whether this frame's light matrices are finite; the passes are skipped
  // while they are not.
  bool frame_usable() const { return usable_; }
  ID3DXEffect* fx() const { return effect ? effect->effect : nullptr; }

  texture_ref_t shadow_map;
  D3DSurface* depth = nullptr;
  D3DEffect* effect = nullptr;
  float darkness = 0.7f;
  float bias = 0.01f;
  D3DLIGHT9 light{};
  D3DXVECTOR3 scene_min{0, 0, 0};
  D3DXVECTOR3 scene_max{0, 0, 0};
  D3DXMATRIX light_projection, light_view, view, projection, view_projection;

 private:
  void SetPassStates(DWORD z_write, DWORD src_blend, DWORD dest_blend);
  DWORD saved_states_[11] = {};
  bool states_saved_ = false;
  bool usable_ = false;
  // The target, depth surface and viewport the depth pass replaced.
  IDirect3DSurface9* kept_target_ = nullptr;
  IDirect3DSurface9* kept_depth_ = nullptr;
  D3DVIEWPORT9 kept_viewport_{};
  bool in_pass_ = false;
  // Reused every frame.
  std::vector<D3DXVECTOR3> focus_points_;
};

// Material kinds of the effect "NormalMap".
enum FieldMaterialKind : int {
  kKindDefault = 0,
  kKindDefault2,
  kKindNormal,
  kKindParallax,
  kKindReflect,
  kKindWater,
  kKindUnder,
  kKindWaterUnder
};
// The technique of a kind; any other kind gives "DefaultMap".
const char* FieldTechniqueName(int kind);

// The shader records of the eight device lights as the effect reads them:
// D3DLIGHT9 layout, 26 floats each.
constexpr size_t kLightObjFloats = 26;
void BuildLightObjects(IDirect3DDevice9* device, bool lighting, const D3DXMATRIX& inverse_world,
                       float out[8 * kLightObjFloats]);

struct SFieldMaterialShader {
  SFieldMaterialShader() = default;
  ~SFieldMaterialShader();
  SFieldMaterialShader(const SFieldMaterialShader&) = delete;
  SFieldMaterialShader& operator=(const SFieldMaterialShader&) = delete;

  HRESULT Load(const char* path);
  HRESULT Begin(int kind);
  HRESULT SetParameters(D3DTexture* decal, D3DTexture* normal_map, D3DTexture* reflect, D3DTexture* cube,
                        D3DTexture* under, float water_wave, float under_wave, float height_scale);
  HRESULT End();
  ID3DXEffect* fx() const { return effect ? effect->effect : nullptr; }

  D3DEffect* effect = nullptr;
  int kind = kKindNormal;
  // The reflection target's sizes: "Aspect" is size_b / size_a.
  unsigned size_a = 0;
  unsigned size_b = 0;
};
