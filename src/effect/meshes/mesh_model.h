// C3DModel: a procedural mesh of rows × segments around a vertical axis
// (a ring band or a sphere band) in pooled device buffers, recoloured as a
// whole or row by row, drawn as an indexed triangle list, and broken into
// flying triangles when an effect ends.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/meshes/mesh_buffers.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class C3DModel {
 public:
  C3DModel() = default;
  C3DModel(const C3DModel&) = delete;
  C3DModel& operator=(const C3DModel&) = delete;
  // Gives the buffers back to the pool of their shape.
  ~C3DModel();

  // Buffers for (segments + 1)(rows + 1) vertices and 6 × segments × rows
  // indices in grid order (vertex (r, i) is r(segments + 1) + i). False, with
  // no buffers, for a shape the 16-bit indices cannot reach or when a buffer
  // cannot be made or locked.
  bool Allocate(uint32_t segments, uint32_t rows);
  // A band one unit high: row 0 at y = 1 with the first radius, row 1 at
  // y = 0 with the last; texture u around, v down the rows.
  bool BuildRing(uint32_t segments, float first_radius, float last_radius);
  // A unit sphere band from the top: row r at polar angle
  // start + π/2 + (end − start) r / rows.
  bool BuildDome(uint32_t segments, uint32_t rows, float end_angle, float start_angle);

  // Every vertex colour; stored.
  bool SetColor(uint32_t argb);
  // Every vertex alpha, clamped to 0..255; stored in the colour's alpha.
  bool SetAlpha(int32_t alpha);
  // Row r: clamp(first + trunc(e(r / rows) × (last − first)), 0, 255).
  bool SetRowAlpha(int32_t first, int32_t last, EaseFunc easing);
  // Row r: first + e(r / rows) × (last − first) on r, g, b, a in 0..1, each
  // clamped to 0..1 and stored as trunc(c × 255 + 0.5).
  bool SetRowColor(EaseFunc easing, const float first[4], const float last[4]);
  // The indexed triangle list, lighting off for a format without normals.
  bool Draw() const;
  // One CTriangle render item per mesh triangle, flying out from the mesh
  // centre (positions through `position_transform`, texture coordinates
  // through the 2-D `uv_transform`, either optional).
  bool Shatter(const char* texture, int32_t pass, const D3DXMATRIX* position_transform,
               const D3DXMATRIX* uv_transform, float speed, double base_lifetime) const;

  uint32_t segments() const { return segments_; }
  uint32_t rows() const { return rows_; }
  uint32_t colour() const { return colour_; }
  const MeshBuffers* buffers() const { return buffers_.get(); }
  UINT vertex_count() const { return buffers_ ? buffers_->vertices.count : 0; }
  UINT index_count() const { return buffers_ ? buffers_->indices.count : 0; }
  // Times the vertices were locked for writing.
  uint64_t vertex_locks() const { return vertex_locks_; }

 private:
  // Locks the vertices, hands them to `edit` (vertices, count) and unlocks.
  template <typename Edit>
  bool EditVertices(Edit edit);
  // Gives the buffers back to the pool.
  void Recycle();

  std::unique_ptr<MeshBuffers> buffers_;
  uint32_t segments_ = 0;
  uint32_t rows_ = 0;
  uint32_t colour_ = 0xFFFFFFFFu;
  uint64_t vertex_locks_ = 0;
};
