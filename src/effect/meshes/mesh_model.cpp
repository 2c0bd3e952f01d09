/*
 * Fills pooled vertex buffers with ring and dome grids, recolours them in place and draws them. A
 * build first trades the held buffers for a record of the new shape in Allocate; vertex writes
 * then go through EditVertices, which locks, edits and unlocks. The row-wise recolouring relies on
 * segments_ and rows_ matching the grid order the builders wrote. Without buffers the edits and
 * Draw return false.
 */
#include "effect/meshes/mesh_model.h"

#include <cmath>
#include <optional>
#include <vector>

#include "effect/meshes/mesh_pool.h"
#include "effect/render/state_scopes.h"
#include "framework/graphics/d3d_application.h"

namespace {

struct segment_point_t {
  float cos, sin, u;
};

// cos α, sin α and u = i / n of every segment i in 0..n, α = 2π i / n − π/2.
// Spells build many meshes of one segment count in a row: the last count's
// table is kept (main thread only).
const std::vector<segment_point_t>& segment_points(uint32_t n) {
  static std::vector<segment_point_t> table;
  static uint32_t table_n = 0;
  // The table is rewritten in place, so a returned reference shows other values after a call with
  // another n.
  if (table_n != n) {
    // There is one point more than segments: point n repeats the position of point 0 but has u =
    // 1, so the last segment does not run its texture back to 0.
    table.resize(static_cast<size_t>(n) + 1);
    for (uint32_t i = 0; i <= n; ++i) {
      const float a = 2.0f * D3DX_PI * static_cast<float>(i) / static_cast<float>(n) - D3DX_PI / 2;
      table[i] = {std::cos(a), std::sin(a), static_cast<float>(i) / static_cast<float>(n)};
    }
    table_n = n;
  }
  return table;
}

int32_t mesh_clamp_byte(double v) {
  if (!(v > 0)) return 0;  // NaN too
  // The range is tested before the cast, since casting a double that does not fit an int32_t is
  // undefined.
  return v >= 255 ? 255 : static_cast<int32_t>(v);
}

// trunc(c × 255 + 0.5) of c clamped to 0..1 (NaN as 0).
uint32_t mesh_colour_byte(float c) {
  const float clamped = c > 1.0f ? 1.0f : (c > 0.0f ? c : 0.0f);
  return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
}

}  // namespace

C3DModel::~C3DModel() { Recycle(); }

void C3DModel::Recycle() {
  // The shape picks the free list, so it is passed before it is zeroed. The move leaves buffers_
  // null, which makes a second call harmless to the pool.
  RecycleMeshBuffers(std::move(buffers_), segments_, rows_);
  segments_ = rows_ = 0;
}

bool C3DModel::Allocate(uint32_t segments, uint32_t rows) {
  // Giving the old record back first lets a rebuild of the same shape take it again. A pooled
  // record still holds its last user's vertices, so a builder must write every one.
  Recycle();
  buffers_ = AcquireMeshBuffers(segments, rows);
  if (!buffers_) return false;
  segments_ = segments;
  rows_ = rows;
  return true;
}

template <typename Edit>
bool C3DModel::EditVertices(Edit edit) {
  if (!buffers_) return false;
  void* data = nullptr;
  IDirect3DVertexBuffer9* vb = buffers_->vertices.get();
  if (FAILED(vb->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK)) || !data) return false;
  // Counts successful locks only.
  ++vertex_locks_;
  edit(static_cast<MeshVertex*>(data), buffers_->vertices.count);
  vb->Unlock();
  return true;
}

bool C3DModel::BuildRing(uint32_t segments, float first_radius, float last_radius) {
  if (!Allocate(segments, 1)) return false;
  const std::vector<segment_point_t>& points = segment_points(segments);
  return EditVertices([&](MeshVertex* v, UINT) {
    for (uint32_t r = 0; r <= 1; ++r) {
      const float radius = first_radius + static_cast<float>(r) * (last_radius - first_radius);
      for (const segment_point_t& p : points) {
        *v++ = {radius * p.cos,       1.0f - static_cast<float>(r), radius * p.sin, colour_, p.u,
                static_cast<float>(r)};
      }
    }
  });
}

bool C3DModel::BuildDome(uint32_t segments, uint32_t rows, float end_angle, float start_angle) {
  if (!Allocate(segments, rows)) return false;
  const std::vector<segment_point_t>& points = segment_points(segments);
  return EditVertices([&](MeshVertex* v, UINT) {
    for (uint32_t r = 0; r <= rows; ++r) {
      const float row = static_cast<float>(r) / static_cast<float>(rows);
      // With start 0 and end π/2, phi runs from π/2 to π: row 0 is the pole at y = 1 and the last
      // row lies at y = 0. cos_phi is then 0 to −1, so points sit opposite their segment angle.
      const float phi = start_angle + D3DX_PI / 2 + (end_angle - start_angle) * row;
      const float cos_phi = std::cos(phi), sin_phi = std::sin(phi);
      for (const segment_point_t& p : points) {
        *v++ = {p.cos * cos_phi, sin_phi, p.sin * cos_phi, colour_, p.u, row};
      }
    }
  });
}

bool C3DModel::SetColor(uint32_t argb) {
  // Stored before the buffers are checked, so a later build uses it even when this call returns
  // false.
  colour_ = argb;
  return EditVertices([&](MeshVertex* v, UINT n) {
    for (UINT i = 0; i < n; ++i) v[i].diffuse = argb;
  });
}

bool C3DModel::SetAlpha(int32_t alpha) {
  const auto a = static_cast<uint32_t>(mesh_clamp_byte(alpha)) << 24;
  colour_ = (colour_ & 0x00FFFFFFu) | a;
  return EditVertices([&](MeshVertex* v, UINT n) {
    // Only the alpha byte changes, so colours set row by row keep their RGB.
    for (UINT i = 0; i < n; ++i) v[i].diffuse = (v[i].diffuse & 0x00FFFFFFu) | a;
  });
}

bool C3DModel::SetRowAlpha(int32_t first, int32_t last, EaseFunc easing) {
  if (!easing) return false;
  return EditVertices([&](MeshVertex* v, UINT) {
    const uint32_t per_row = segments_ + 1;
    for (uint32_t r = 0; r <= rows_; ++r) {
      // Buffers exist only for shapes with at least one row, so this never divides by zero.
      const float e = easing(static_cast<double>(r) / rows_);
      // From 255 to 0 at e = 0.5 the step is trunc(−127.5) = −127, giving alpha 128. The
      // difference is taken in 64 bits because two int32_t values can overflow 32.
      const double step =
          std::trunc(static_cast<double>(e * static_cast<float>(static_cast<int64_t>(last) - first)));
      const auto a = static_cast<uint32_t>(mesh_clamp_byte(first + step)) << 24;
      for (uint32_t i = 0; i < per_row; ++i, ++v) v->diffuse = (v->diffuse & 0x00FFFFFFu) | a;
    }
  });
}

bool C3DModel::SetRowColor(EaseFunc easing, const float first[4], const float last[4]) {
  if (!easing) return false;
  return EditVertices([&](MeshVertex* v, UINT) {
    const uint32_t per_row = segments_ + 1;
    for (uint32_t r = 0; r <= rows_; ++r) {
      const float e = easing(static_cast<double>(r) / rows_);
      float c[4];
      for (int k = 0; k < 4; ++k) c[k] = first[k] + e * (last[k] - first[k]);
      const uint32_t argb = mesh_colour_byte(c[3]) << 24 | mesh_colour_byte(c[0]) << 16 |
                            mesh_colour_byte(c[1]) << 8 | mesh_colour_byte(c[2]);
      for (uint32_t i = 0; i < per_row; ++i, ++v) v->diffuse = argb;
    }
  });
}

bool C3DModel::Draw() const {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device || !buffers_) return false;
  const CBasicVertexBuffer& vertices = buffers_->vertices;
  device->SetIndices(buffers_->indices.get());
  device->SetStreamSource(0, vertices.get(), 0, vertices.stride);
  device->SetFVF(vertices.fvf);
  // Declared outside the condition so that the scope lasts until the draw call below has been
  // made.
  std::optional<RenderStateScope> lighting;
  if (!(vertices.fvf & D3DFVF_NORMAL)) lighting.emplace(D3DRS_LIGHTING, FALSE);
  return SUCCEEDED(device->DrawIndexedPrimitive(buffers_->primitive, 0, 0, vertices.count, 0,
                                                buffers_->indices.count / 3));
}
