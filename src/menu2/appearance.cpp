/*
 * Turns a position, scale and opacity into screen vertices, and draws a look after rebuilding it
 * if it is dirty. DrawAppearance is the entry: it clears the flag, rebuilds, then draws under the
 * given context. The context caches its matrix on first use, and Map reads the point's new place
 * from it. The quad batch keeps untransformed corners beside the vertices handed to the device, so
 * the same quads can be drawn under changing contexts without being added again.
 */
#include "menu2/appearance.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/graphic_device.h"
#include "menu2/render_guards.h"

namespace menu2 {

namespace {
int32_t g_live_looks = 0;
int32_t g_next_serial = 0;
}  // namespace

SDrawContext::SDrawContext(const SDrawContext& other) { *this = other; }

SDrawContext& SDrawContext::operator=(const SDrawContext& other) {
  x = other.x;
  y = other.y;
  scale = other.scale;
  opacity = other.opacity;
  matrix_ = other.matrix_;
  // A source that points at its own matrix needs its copy pointed at the copy's matrix, or the
  // copy would refer into another object that may be gone by then. Null and the shared identity
  // are copied as they are.
  transform_ = other.transform_ == &other.matrix_ ? &matrix_ : other.transform_;
  return *this;
}

const D3DXMATRIX& SDrawContext::Identity() {
  static const D3DXMATRIX identity = [] {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }();
  return identity;
}

const D3DXMATRIX& SDrawContext::Transform() const {
  // The cached result is not recomputed when a field changes, so x, y and scale have to be set
  // before the first call that gets here.
  if (!transform_) {
    if (x == 0.0f && y == 0.0f && scale == 1.0f) {
      transform_ = &Identity();
    } else {
      D3DXMatrixIdentity(&matrix_);
      matrix_._11 = scale;
      matrix_._22 = scale;
      matrix_._41 = x;
      matrix_._42 = y;
      transform_ = &matrix_;
    }
  }
  return *transform_;
}

void SDrawContext::Map(float px, float py, float* ox, float* oy) const {
  const D3DXMATRIX& m = Transform();
  *ox = px * m._11 + py * m._21 + m._41;
  *oy = px * m._12 + py * m._22 + m._42;
}

void SDrawContext::MapRect(const float in[4], float out[4]) const {
  if (IsIdentity()) {
    std::copy(in, in + 4, out);
    return;
  }
  Map(in[0], in[1], &out[0], &out[1]);
  Map(in[2], in[3], &out[2], &out[3]);
}

D3DCOLOR WithAlpha(D3DCOLOR color, float fraction) {
  // A fraction of 0.5 gives 127.5 + 0.5 = 128, alpha 0x80. The clamp keeps fractions a little
  // outside 0..1 within the byte.
  const int a = std::clamp(static_cast<int>(fraction * 255.0f + 0.5f), 0, 255);
  return (color & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(a) << 24);
}

D3DCOLOR OpacityColor(float opacity) {
  if (opacity <= 0.0f) return 0x00FFFFFFu;
  if (opacity >= 1.0f) return 0xFFFFFFFFu;
  return WithAlpha(0xFFFFFFFFu, opacity);
}

D3DCOLOR ApplyOpacity(D3DCOLOR color, float opacity) {
  if (opacity <= 0.0f) return color & 0x00FFFFFFu;
  if (opacity >= 1.0f) return color;
  return WithAlpha(color, static_cast<float>(color >> 24) / 255.0f * opacity);
}

int32_t RoundAway(float value) {
  // The cast truncates toward zero, so the half has to follow the sign: -2.5 becomes -3 and 2.5
  // becomes 3.
  return value < 0.0f ? static_cast<int32_t>(value - 0.5f) : static_cast<int32_t>(value + 0.5f);
}

CAppearance::CAppearance() : serial_(++g_next_serial) { ++g_live_looks; }

CAppearance::~CAppearance() {
  if (--g_live_looks == 0) g_next_serial = 0;
}

void DrawAppearance(CAppearance& look, const SDrawContext& context) {
  if (look.dirty_) {
    // Cleared first, so that a MarkDirty made during Rebuild survives until the next draw.
    look.dirty_ = false;
    look.Rebuild();
  }
  look.Draw(context);
}

quad_batch_t::quad_batch_t(size_t capacity) : positions_(capacity * 4), vertices_(capacity * 4) {
  indices_.reserve(capacity * 6);
  // Indices are 16 bits wide, so the capacity may be at most 16384 quads, whose last index is
  // 65535.
  for (size_t q = 0; q < capacity; ++q)
    for (int i : {0, 1, 2, 2, 3, 0}) indices_.push_back(static_cast<uint16_t>(q * 4 + i));
  for (textured_vertex_t& v : vertices_) v = {0, 0, 0, 1.0f, 0xFFFFFFFFu, 0, 0};
}

void quad_batch_t::Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  AddCorners(corners, u0, v0, u1, v1);
}

void quad_batch_t::AddCorners(const float corners[4][2], float u0, float v0, float u1, float v1) {
  // A quad beyond the capacity is dropped without notice; the buffers do not grow.
  if (count_ * 4 >= positions_.size()) return;
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) {
    positions_[count_ * 4 + i] = {corners[i][0], corners[i][1], 0.0f};
    vertices_[count_ * 4 + i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  }
  ++count_;
}

void quad_batch_t::Draw(const SDrawContext& context, IDirect3DBaseTexture9* texture) {
  IDirect3DDevice9* device = plovik::graphic::device();
  if (!device || count_ == 0 || !texture || context.opacity <= 0.0f) return;
  const D3DCOLOR color = OpacityColor(context.opacity);
  for (size_t i = 0; i < count_ * 4; ++i) {
    context.Map(positions_[i][0], positions_[i][1], &vertices_[i].x, &vertices_[i].y);
    vertices_[i].color = color;
  }
  texture_guard_t set_texture(texture);
  fvf_guard_t fvf(kTexturedFvf);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count_ * 4),
                                 static_cast<UINT>(count_ * 2), indices_.data(), D3DFMT_INDEX16,
                                 vertices_.data(), sizeof(textured_vertex_t));
}

void quad_batch_t::ScreenBounds(const SDrawContext& context, int32_t out[4]) const {
  // The start values are inverted so that the first corner replaces them. An empty batch must
  // return zeros before the casts below, since INT32_MAX held as a float no longer fits int32_t.
  float l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (size_t i = 0; i < count_ * 4; ++i) {
    float x, y;
    context.Map(positions_[i][0], positions_[i][1], &x, &y);
    l = std::min(l, x);
    t = std::min(t, y);
    r = std::max(r, x);
    b = std::max(b, y);
  }
  if (count_ == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = static_cast<int32_t>(std::floor(l));
  out[1] = static_cast<int32_t>(std::floor(t));
  out[2] = static_cast<int32_t>(std::ceil(r));
  out[3] = static_cast<int32_t>(std::ceil(b));
}

}  // namespace menu2
