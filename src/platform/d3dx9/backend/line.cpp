// The line drawer: every segment becomes a quad (with a one-pixel soft band on
// each side when antialiased) in screen space, and a strip is one triangle
// list drawn from a buffer the drawer keeps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/d3dx9line.h"

namespace platform::d3dx9 {
namespace {

// The member order and sizes must match kFvf, because the device reads these vertices raw with
// sizeof(vertex_t) as the stride.
struct vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// A point on the screen with its depth and reciprocal w.
struct screen_point_t {
  float x, y, z, rhw;
};

// Plain linear steps are right for z and rhw too: after the division by w, both vary linearly
// across the screen.
screen_point_t mix(const screen_point_t& a, const screen_point_t& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.rhw + (b.rhw - a.rhw) * t};
}

// The render and stage states Begin sets, with the values it sets.
struct render_state_t {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// Source-alpha blending turns the falling vertex alpha of the soft bands into a fade. Culling is
// off because the bands on the two sides of a line wind in opposite directions. Begin and End walk
// this table by index, so entry i belongs to saved_render_[i].
constexpr render_state_t kRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},  {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_CULLMODE, D3DCULL_NONE},      {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},        {D3DRS_LIGHTING, FALSE},             {D3DRS_FILLMODE, D3DFILL_SOLID},
};
struct stage_state_t {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};
// Stage 0 passes the vertex colour and alpha through unchanged, and stage 1 ends the texture
// cascade.
constexpr stage_state_t kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};
constexpr size_t kRenderCount = std::size(kRenderStates);
constexpr size_t kStageCount = std::size(kStageStates);

// Draw calls turn their points into triangles in triangles_, counted by used_, and flush sends
// them to the device. Triangles are built at draw time from the current width, pattern and
// antialias settings, so a setter affects only later draws. The object holds a reference to the
// device for its whole life.
class line_t final : public com_object_t<ID3DXLine> {
 public:
  explicit line_t(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
  ~line_t() override {
    // Restores the device's states and drops the references Begin took, while the device is still
    // held.
    if (begun_) End();
    device_->Release();
  }

  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

  HRESULT Begin() override {
    // A second Begin would overwrite the saved states with the drawer's own, and End could then no
    // longer bring back the caller's.
    if (begun_) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < kRenderCount; ++i) {
      device_->GetRenderState(kRenderStates[i].state, &saved_render_[i]);
      device_->SetRenderState(kRenderStates[i].state, kRenderStates[i].value);
    }
    for (size_t i = 0; i < kStageCount; ++i) {
      const stage_state_t& s = kStageStates[i];
      device_->GetTextureStageState(s.stage, s.type, &saved_stage_[i]);
      device_->SetTextureStageState(s.stage, s.type, s.value);
    }
    device_->GetFVF(&saved_fvf_);
    // This and the two shader getters return counted references, which the drawer keeps until End
    // releases them.
    device_->GetTexture(0, &saved_texture_);
    device_->GetVertexShader(&saved_vertex_shader_);
    device_->GetPixelShader(&saved_pixel_shader_);
    device_->SetFVF(kFvf);
    device_->SetTexture(0, nullptr);
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    begun_ = true;
    return D3D_OK;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < kRenderCount; ++i) device_->SetRenderState(kRenderStates[i].state, saved_render_[i]);
    for (size_t i = 0; i < kStageCount; ++i)
      device_->SetTextureStageState(kStageStates[i].stage, kStageStates[i].type, saved_stage_[i]);
    device_->SetFVF(saved_fvf_);
    device_->SetTexture(0, saved_texture_);
    device_->SetVertexShader(saved_vertex_shader_);
    device_->SetPixelShader(saved_pixel_shader_);
    // Released only after being set again, so that the objects stay alive until the device has
    // taken them back. A null one simply means nothing was bound.
    for (IUnknown* held : {static_cast<IUnknown*>(saved_texture_), static_cast<IUnknown*>(saved_vertex_shader_),
                           static_cast<IUnknown*>(saved_pixel_shader_)})
      if (held) held->Release();
    saved_texture_ = nullptr;
    saved_vertex_shader_ = nullptr;
    saved_pixel_shader_ = nullptr;
    begun_ = false;
    return D3D_OK;
  }

  HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR color) override {
    if (!vertices && count) return D3DERR_INVALIDCALL;
    // The shared triangle storage is about to be overwritten, so the batch kept by
    // DrawTransformStrips no longer matches it.
    batch_.valid = false;
    strip_.clear();
    // The points are already in pixels; depth 0 and reciprocal w 1 fill the rest of the vertex.
    // Fewer than two points make no segment, and the call succeeds without drawing.
    for (DWORD i = 0; i < count; ++i) strip_.push_back({vertices[i].x, vertices[i].y, 0.0f, 1.0f});
    return draw_strip(color);
  }

  HRESULT DrawTransform(const D3DXVECTOR3* vertices, DWORD count, const D3DXMATRIX* transform,
                        D3DCOLOR color) override {
    if ((!vertices && count) || !transform) return D3DERR_INVALIDCALL;
    batch_.valid = false;
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    // add_transformed appends, so the count has to be reset first.
    used_ = 0;
    add_transformed(vertices, count, *transform, viewport, color);
    return flush();
  }

  HRESULT DrawTransformStrips(const D3DXVECTOR3* vertices, DWORD strip_length, const DWORD* strips,
                              DWORD strip_count, const D3DXMATRIX* transform, D3DCOLOR color) override {
    if (((!vertices || !strips) && strip_count) || !transform) return D3DERR_INVALIDCALL;
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    // The same batch again (an overlay's second pass in another colour):
    // the triangles stand, only their colours change.
    if (same_batch(vertices, strip_length, strips, strip_count, *transform, viewport) && (batch_.color >> 24) != 0) {
      if (color != batch_.color) recolour(color);
      return flush();
    }
    used_ = 0;
    // An entry of strips is a strip number, not a vertex index: with strip_length 5, entry 3 reads
    // vertices 15 to 19.
    for (DWORD i = 0; i < strip_count; ++i)
      add_transformed(vertices + static_cast<size_t>(strips[i]) * strip_length, strip_length, *transform,
                      viewport, color);
    keep_batch(vertices, strip_length, strips, strip_count, *transform, viewport, color);
    return flush();
  }

  HRESULT SetPattern(DWORD pattern) override {
    pattern_ = pattern;
    return D3D_OK;
  }
  DWORD GetPattern() override { return pattern_; }
  HRESULT SetPatternScale(float scale) override {
    pattern_scale_ = scale;
    return D3D_OK;
  }
  float GetPatternScale() override { return pattern_scale_; }
  HRESULT SetWidth(float width) override {
    width_ = width;
    return D3D_OK;
  }
  float GetWidth() override { return width_; }
  HRESULT SetAntialias(BOOL antialias) override {
    antialias_ = antialias;
    return D3D_OK;
  }
  BOOL GetAntialias() override { return antialias_; }
  HRESULT SetGLLines(BOOL gl_lines) override {
    gl_lines_ = gl_lines;
    return D3D_OK;
  }
  BOOL GetGLLines() override { return gl_lines_; }
  // Triangles are kept in system memory and passed by DrawPrimitiveUP, so there is no vertex
  // buffer to release or recreate around a reset.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  HRESULT draw_strip(D3DCOLOR color) {
    used_ = 0;
    // The pattern starts afresh with the strip and then runs on through its corners.
    pattern_position_ = 0.0f;
    for (size_t i = 1; i < strip_.size(); ++i) add_segment(strip_[i - 1], strip_[i], color);
    return flush();
  }

  // One strip multiplied into clip space; each segment is cut at the near
  // plane (z >= 0 in clip space), so parts behind the eye never reach the
  // division.
  void add_transformed(const D3DXVECTOR3* vertices, DWORD count, const D3DXMATRIX& transform,
                       const D3DVIEWPORT9& viewport, D3DCOLOR color) {
    pattern_position_ = 0.0f;
    D3DXVECTOR4 previous{};
    for (DWORD i = 0; i < count; ++i) {
      D3DXVECTOR4 clip;
      D3DXVec3Transform(&clip, &vertices[i], &transform);
      if (i > 0) add_clipped(previous, clip, viewport, color);
      previous = clip;
    }
  }

  // The points are taken by value because the one in front of the near plane's limit is replaced
  // by the cut.
  void add_clipped(D3DXVECTOR4 a, D3DXVECTOR4 b, const D3DVIEWPORT9& viewport, D3DCOLOR color) {
    if (a.z < 0.0f && b.z < 0.0f) return;
    if (a.z < 0.0f || b.z < 0.0f) {
      // The signs differ here, so the divisor is not zero. With a.z = -1 and b.z = 3, t is 0.25
      // and a moves a quarter of the way to b.
      const float t = a.z / (a.z - b.z);
      const D3DXVECTOR4 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f, a.w + (b.w - a.w) * t};
      (a.z < 0.0f ? a : b) = cut;
    }
    if (!(a.w > 0.0f) || !(b.w > 0.0f)) return;  // behind the eye, or an unset (NaN) point
    add_segment(to_screen(a, viewport), to_screen(b, viewport), color);
  }

  // Needs clip.w above 0, which add_clipped has checked. Clip y points up and screen y down, hence
  // the subtraction: in a 640 by 480 viewport at the origin, x = 1, y = 0, w = 2 lands on (480,
  // 240).
  static screen_point_t to_screen(const D3DXVECTOR4& clip, const D3DVIEWPORT9& viewport) {
    const float rhw = 1.0f / clip.w;
    return {static_cast<float>(viewport.X) + (clip.x * rhw + 1.0f) * 0.5f * static_cast<float>(viewport.Width),
            static_cast<float>(viewport.Y) + (1.0f - clip.y * rhw) * 0.5f * static_cast<float>(viewport.Height),
            viewport.MinZ + clip.z * rhw * (viewport.MaxZ - viewport.MinZ), rhw};
  }

  // One segment, cut into the runs of set pattern bits.
  void add_segment(const screen_point_t& a, const screen_point_t& b, D3DCOLOR color) {
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Screen pixels covered by one pattern bit; a scale of zero or less counts as 1.
    const float bit = pattern_scale_ > 0.0f ? pattern_scale_ : 1.0f;
    // A solid pattern needs a single quad, and a segment without length has nothing to divide. The
    // position still advances, keeping the running length complete for the next segment.
    if (pattern_ == 0xFFFFFFFFu || length <= 0.0f) {
      pattern_position_ += length;
      if (pattern_ != 0) add_quad(a, b, color);
      return;
    }
    float done = 0.0f;
    while (done < length) {
      const float along = pattern_position_ + done;
      const auto index = static_cast<uint64_t>(along / bit);
      // Runs up to the end of the current bit or of the segment. With 2 pixels per bit and along =
      // 3, the index is 1 and the step at most 1. Bit 0 comes first, and the pattern repeats after
      // 32 bits.
      const float step = std::min(length - done, static_cast<float>(index + 1) * bit - along);
      if (pattern_ >> (index % 32) & 1u) add_quad(mix(a, b, done / length), mix(a, b, (done + step) / length), color);
      // Rounding can make the step zero or slightly negative at a bit boundary; the minimum
      // advance keeps the loop from standing still.
      done += std::max(step, 1e-4f);
    }
    pattern_position_ += length;
  }

  void add_quad(const screen_point_t& a, const screen_point_t& b, D3DCOLOR color) {
    float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);  // screen distances: no overflow to guard
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
    } else {
      // Any unit direction serves for coinciding ends, since the quad has no area; dividing by the
      // zero length would put NaN into the vertices.
      dx = 1.0f;
      dy = 0.0f;
    }
    const float nx = -dy, ny = dx;
    const float half = width_ * 0.5f;
    // Antialiased, the solid core gives up half a pixel per side and the soft band reaches half a
    // pixel beyond the width. Width 3 is solid to 1 and fades out at 2; width 1 has no core, only
    // two bands from 0 to 1.
    const float core = antialias_ ? std::max(half - 0.5f, 0.0f) : half;
    band(a, b, nx, ny, -core, core, color, color);
    if (antialias_) {
      // Only the alpha is dropped. Keeping the colour stops the fade from shifting towards black.
      const D3DCOLOR clear = color & 0x00FFFFFFu;
      band(a, b, nx, ny, core, half + 0.5f, color, clear);
      band(a, b, nx, ny, -core, -(half + 0.5f), color, clear);
    }
  }

  // The band between offsets `inner` and `outer` along the normal, coloured
  // `inner_color` and `outer_color` at its two long edges.
  void band(const screen_point_t& a, const screen_point_t& b, float nx, float ny, float inner, float outer,
            D3DCOLOR inner_color, D3DCOLOR outer_color) {
    // Skips the empty core of thin antialiased lines and lines of width 0.
    if (inner == outer) return;
    const auto at = [&](const screen_point_t& p, float offset, D3DCOLOR c) {
      return vertex_t{p.x + nx * offset, p.y + ny * offset, p.z, p.rhw, c};
    };
    const vertex_t a0 = at(a, inner, inner_color), a1 = at(a, outer, outer_color);
    const vertex_t b0 = at(b, inner, inner_color), b1 = at(b, outer, outer_color);
    // Two triangles that share the diagonal from a0 to b1. The pointer is good only until the next
    // grow, which may move the storage.
    vertex_t* v = grow(6);
    v[0] = a0;
    v[1] = b0;
    v[2] = b1;
    v[3] = b1;
    v[4] = a1;
    v[5] = a0;
  }

  // Whether the last batch was built from these points (compared by value),
  // this transform and viewport and the drawer's present settings.
  bool same_batch(const D3DXVECTOR3* vertices, DWORD strip_length, const DWORD* strips, DWORD strip_count,
                  const D3DXMATRIX& transform, const D3DVIEWPORT9& viewport) const {
    const batch_t& b = batch_;
    // The size test comes first because the point comparison below indexes b.points.
    if (!b.valid || b.points.size() != static_cast<size_t>(strip_count) * strip_length || b.width != width_ ||
        b.antialias != antialias_ || b.pattern != pattern_ || b.pattern_scale != pattern_scale_ ||
        std::memcmp(&b.transform, &transform, sizeof transform) != 0 ||
        std::memcmp(&b.viewport, &viewport, sizeof viewport) != 0)
      return false;
    // Points are compared bit for bit, so equal values with different bits, such as 0.0 and -0.0,
    // merely cause a rebuild.
    const size_t bytes = sizeof(D3DXVECTOR3) * strip_length;
    for (DWORD i = 0; i < strip_count; ++i)
      if (std::memcmp(&b.points[static_cast<size_t>(i) * strip_length],
                      vertices + static_cast<size_t>(strips[i]) * strip_length, bytes) != 0)
        return false;
    return true;
  }

  // Called after the triangles are built. It copies the points instead of keeping the pointers, so
  // a caller that edits its array in place is noticed at the next comparison.
  void keep_batch(const D3DXVECTOR3* vertices, DWORD strip_length, const DWORD* strips, DWORD strip_count,
                  const D3DXMATRIX& transform, const D3DVIEWPORT9& viewport, D3DCOLOR color) {
    batch_t& b = batch_;
    b.points.resize(static_cast<size_t>(strip_count) * strip_length);
    for (DWORD i = 0; i < strip_count; ++i)
      std::copy_n(vertices + static_cast<size_t>(strips[i]) * strip_length, strip_length,
                  b.points.begin() + static_cast<std::ptrdiff_t>(i) * strip_length);
    b.transform = transform;
    b.viewport = viewport;
    b.width = width_;
    b.antialias = antialias_;
    b.pattern = pattern_;
    b.pattern_scale = pattern_scale_;
    b.color = color;
    b.valid = true;
  }

  // The kept triangles in `color`: the solid edges take it whole, the soft
  // edges without alpha (the kept colour's alpha is not 0, so they differ).
  void recolour(D3DCOLOR color) {
    const D3DCOLOR clear = color & 0x00FFFFFFu;
    // Going from 0xFF112233 to 0x80445566, solid vertices become 0x80445566 and soft ones
    // 0x00445566. batch_.color must follow, as the next recolouring compares against it.
    for (size_t i = 0; i < used_; ++i) triangles_[i].color = triangles_[i].color == batch_.color ? color : clear;
    batch_.color = color;
  }

  // Room for `count` more vertices; the storage only grows, and what it
  // held before is not cleared (every vertex handed out is written).
  vertex_t* grow(size_t count) {
    // At least doubling keeps reallocations rare: with 12 vertices full and 6 more wanted, the
    // size becomes 24. Vertices already written in this draw survive the resize.
    if (used_ + count > triangles_.size()) triangles_.resize(std::max(triangles_.size() * 2, used_ + count));
    vertex_t* at = triangles_.data() + used_;
    used_ += count;
    return at;
  }

  HRESULT flush() {
    // Leaves before touching any device state when everything was clipped or the pattern set no
    // bits.
    if (used_ == 0) return D3D_OK;
    // Outside a Begin and End pair the draw sets and restores the states itself; inside one it
    // leaves them for the caller's End. used_ is not reset, since a repeated strip batch draws the
    // same vertices again.
    const bool own_begin = !begun_;
    if (own_begin) Begin();
    const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(used_ / 3),
                                                triangles_.data(), sizeof(vertex_t));
    if (own_begin) End();
    return hr;
  }

  IDirect3DDevice9* device_;
  bool begun_ = false;
  DWORD saved_render_[kRenderCount] = {};
  DWORD saved_stage_[kStageCount] = {};
  DWORD saved_fvf_ = 0;
  IDirect3DBaseTexture9* saved_texture_ = nullptr;
  IDirect3DVertexShader9* saved_vertex_shader_ = nullptr;
  IDirect3DPixelShader9* saved_pixel_shader_ = nullptr;

  DWORD pattern_ = 0xFFFFFFFFu;
  float pattern_scale_ = 1.0f;
  float width_ = 1.0f;
  BOOL antialias_ = FALSE;
  BOOL gl_lines_ = FALSE;

  // Reused between draws.
  std::vector<screen_point_t> strip_;
  std::vector<vertex_t> triangles_;
  // Can be smaller than triangles_.size(); vertices beyond it are left from earlier draws and are
  // not sent.
  size_t used_ = 0;  // vertices of triangles_ in the current draw
  // What the triangles of the last DrawTransformStrips were built from.
  struct batch_t {
    std::vector<D3DXVECTOR3> points;  // the listed strips' points in order
    D3DXMATRIX transform;
    D3DVIEWPORT9 viewport;
    float width = 0, pattern_scale = 0;
    DWORD pattern = 0;
    BOOL antialias = FALSE;
    D3DCOLOR color = 0;
    bool valid = false;
  };
  batch_t batch_;
  // Pixels already covered in the current strip, from which add_segment finds its pattern bit.
  // Parts that add_clipped removes do not count.
  float pattern_position_ = 0.0f;
};

}  // namespace
}  // namespace platform::d3dx9

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line) {
  // On this failure *line is left untouched, whereas a failed allocation sets it to null.
  if (!device || !line) return D3DERR_INVALIDCALL;
  *line = new (std::nothrow) platform::d3dx9::line_t(device);
  return *line ? D3D_OK : E_OUTOFMEMORY;
}
