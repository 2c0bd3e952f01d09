// The CPU copy of every device state: every Get* is answered from it, and the
// GL side reads it when it draws.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

class surface_t;
class vertex_buffer_t;
class index_buffer_t;
class vertex_declaration_t;
class vertex_shader_t;
class pixel_shader_t;

struct light_slot_t {
  D3DLIGHT9 light;
  bool enabled = false;
};

struct stream_binding_t {
  vertex_buffer_t* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

constexpr UINT kMaxWorldMatrices = 256;

struct device_state_t {
  std::array<DWORD, D3DRS_COUNT> render;
  std::array<std::array<DWORD, D3DTSS_COUNT>, D3D_MAX_TEXTURE_STAGES> stage;
  std::array<std::array<DWORD, D3DSAMP_COUNT>, D3D_MAX_SAMPLERS> sampler;
  D3DMATRIX view;
  D3DMATRIX projection;
  std::array<D3DMATRIX, D3D_MAX_TEXTURE_STAGES> texture_transform;
  std::vector<D3DMATRIX> world;  // kMaxWorldMatrices
  D3DVIEWPORT9 viewport;
  RECT scissor;
  D3DMATERIAL9 material;
  std::vector<light_slot_t> lights;  // grows to the highest index set
  std::array<std::array<float, 4>, D3D_MAX_CLIP_PLANES> clip_planes;

  // Bindings; the device holds one reference on each.
  std::array<IDirect3DBaseTexture9*, D3D_MAX_SAMPLERS> textures{};
  std::array<stream_binding_t, D3D_MAX_STREAMS> streams{};
  index_buffer_t* indices = nullptr;
  vertex_declaration_t* declaration = nullptr;
  DWORD fvf = 0;
  vertex_shader_t* vertex_shader = nullptr;
  pixel_shader_t* pixel_shader = nullptr;
  surface_t* render_target = nullptr;
  surface_t* depth_stencil = nullptr;

  std::array<std::array<float, 4>, D3D_MAX_VS_CONSTANTS_F> vs_float{};
  std::array<std::array<int, 4>, 16> vs_int{};
  std::array<BOOL, 16> vs_bool{};
  std::array<std::array<float, 4>, D3D_MAX_PS_CONSTANTS_F> ps_float{};
  std::array<std::array<int, 4>, 16> ps_int{};
  std::array<BOOL, 16> ps_bool{};
};

// Whether two records hold the same values and bindings (bit for bit).
bool same_values(const device_state_t& a, const device_state_t& b);

// Direct3D's initial values of every state (bindings left empty); the
// depth test is on when the device has an automatic depth buffer.
void reset_state_values(device_state_t* state, bool auto_depth);

// The default light LightEnable makes for an index never set.
D3DLIGHT9 default_light();

inline float dword_float(DWORD value) {
  float f;
  static_assert(sizeof f == sizeof value);
  __builtin_memcpy(&f, &value, 4);
  return f;
}
inline DWORD float_dword(float value) {
  DWORD d;
  __builtin_memcpy(&d, &value, 4);
  return d;
}

}  // namespace platform::d3d9
