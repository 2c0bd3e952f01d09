// Looks: small objects that own their vertex data, rebuild it only after a
// setter changed something, and draw it under a draw context handed in by
// their owner. Shared pieces: the draw context, the vertex formats, colour
// helpers and the quad batch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

namespace menu2 {

// Translation and uniform scale of what a look draws, and its opacity.
struct SDrawContext {
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  float opacity = 1.0f;

  SDrawContext() = default;
  SDrawContext(float x_, float y_, float scale_ = 1.0f, float opacity_ = 1.0f)
      : x(x_), y(y_), scale(scale_), opacity(opacity_) {}
  SDrawContext(const SDrawContext& other);
  SDrawContext& operator=(const SDrawContext& other);

  // Scaling (scale, scale, 1) then translation (x, y, 0); a shared identity
  // when neither changes anything. Computed on first use.
  const D3DXMATRIX& Transform() const;
  bool IsIdentity() const { return &Transform() == &Identity(); }
  static const D3DXMATRIX& Identity();
  // A point through the transform.
  void Map(float px, float py, float* ox, float* oy) const;
  // A rectangle {left, top, right, bottom}: unchanged with the identity, else
  // its two corners mapped in that order.
  void MapRect(const float in[4], float out[4]) const;

 private:
  mutable const D3DXMATRIX* transform_ = nullptr;
  mutable D3DXMATRIX matrix_;
};

// Pre-transformed textured vertex (FVF 0x144, 28 bytes) and untextured one
// (FVF 0x44, 20 bytes).
struct textured_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(textured_vertex_t) == 28);
struct colored_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
};
static_assert(sizeof(colored_vertex_t) == 20);
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kColoredFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The colour with its alpha byte replaced by clamp(trunc(fraction × 255 + 0.5)).
D3DCOLOR WithAlpha(D3DCOLOR color, float fraction);
// White at the opacity (textured looks).
D3DCOLOR OpacityColor(float opacity);
// The colour's RGB kept, its alpha scaled by the opacity (looks with colours).
D3DCOLOR ApplyOpacity(D3DCOLOR color, float opacity);
// Rounding half away from zero.
int32_t RoundAway(float value);

class CAppearance {
 public:
  CAppearance();
  virtual ~CAppearance();
  CAppearance(const CAppearance&) = delete;
  CAppearance& operator=(const CAppearance&) = delete;

  virtual void Rebuild() = 0;
  virtual void Draw(const SDrawContext& context) = 0;

  int32_t serial() const { return serial_; }
  bool dirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }

 private:
  friend void DrawAppearance(CAppearance& look, const SDrawContext& context);
  int32_t serial_;
  bool dirty_ = true;
};

// Rebuilds a dirty look, then draws it.
void DrawAppearance(CAppearance& look, const SDrawContext& context);

// A shared texture of the texture cache (released through it).
using texture_ptr_t = std::shared_ptr<D3DTexture>;

// Quads of one image: source positions, vertices and the shared index
// pattern 0, 1, 2, 2, 3, 0 (+ 4 per quad).
class quad_batch_t {
 public:
  explicit quad_batch_t(size_t capacity);
  void Clear() { count_ = 0; }
  // Corners top-left, top-right, bottom-right, bottom-left; u0..u1, v0..v1.
  void Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
  // Any four corners in that order (turned quads).
  void AddCorners(const float corners[4][2], float u0, float v0, float u1, float v1);
  size_t count() const { return count_; }
  // Source position of corner `i` of quad `q` (x, y).
  const float* position(size_t q, int i) const { return positions_[q * 4 + i].data(); }
  const textured_vertex_t& vertex(size_t q, int i) const { return vertices_[q * 4 + i]; }
  // Indexed triangle list from user memory with the image on stage 0.
  void Draw(const SDrawContext& context, IDirect3DBaseTexture9* texture);
  // Screen bounds of every vertex: floor of minima, ceiling of maxima.
  void ScreenBounds(const SDrawContext& context, int32_t out[4]) const;

  texture_ptr_t image;

 private:
  size_t count_ = 0;
  std::vector<std::array<float, 3>> positions_;
  std::vector<textured_vertex_t> vertices_;
  std::vector<uint16_t> indices_;
};

}  // namespace menu2
