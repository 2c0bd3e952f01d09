// Render items: the small quads out of which effects are drawn. An effect
// builds one, sets its lifetime, pass, parameter record and the tween
// channels it wants, and hands it to the batch manager of its pass
// (AddBillboardToManager, vertex_mgr.h), which from then on advances, draws
// and deletes it. CBillboard is the camera-facing quad; the variants derive
// from it and share its table of operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "effect/base/effect.h"
#include "effect/tween/tween_types.h"
#include "platform/d3d9/d3d9types.h"

class D3DTexture;

// The parameter record of a render item, as its creator fills it.
struct BillboardParams {
  float position[3];  // world position of the pivot
  float size[2];      // half-width, half-height
  // Where the position lies in the quad, in half-sizes: x −1 puts the left
  // edge on it, +1 the right edge; y −1 the top edge, +1 the bottom edge.
  float pivot[2];
  float rotation;   // radians
  uint32_t colour;  // ARGB; its alpha / 255 is the start opacity
  float uv[4];      // ua, va, ub, vb as fractions of the image
};

// Writes position, size, pivot (0, 0), rotation, colour and texture
// rectangle (the whole image when `uv` is null).
void InitBillboardParams(BillboardParams& params, const float position[3], const float size[2],
                         uint32_t colour, float rotation, const float uv[4] = nullptr);

// Pre-transformed vertex: position with rhw, diffuse, specular (the vertex
// fog factor in its alpha byte), one texture coordinate pair.
struct BillboardVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(BillboardVertex) == 32, "a pre-transformed item vertex is 32 bytes");
constexpr uint32_t kBillboardFvf = 0x1C4;  // XYZRHW | DIFFUSE | SPECULAR | TEX1

// Flag bits of CBillboard::flags.
constexpr uint32_t kBillboardHeld = 0x1;     // a manager holds it
constexpr uint32_t kBillboardStarted = 0x2;  // its first update returned true
constexpr uint32_t kBillboardKeep = 0x4;     // its owner deletes it, not the manager

// Overtime bits: a channel whose bit is set keeps running after the
// lifetime, for as long as its callback goes on.
constexpr uint32_t kOvertimePosition = 0x02;
constexpr uint32_t kOvertimeSize = 0x04;
constexpr uint32_t kOvertimePivot = 0x08;
constexpr uint32_t kOvertimeRotation = 0x10;
constexpr uint32_t kOvertimeColour = 0x20;
constexpr uint32_t kOvertimeOpacity = 0x40;
constexpr uint32_t kOvertimeUv = 0x80;

// Draw passes that have a manager: 0..15.
constexpr int32_t kBillboardPassCount = 16;
// The pass whose items are drawn premultiplied by their alpha.
constexpr int32_t kPremultipliedPass = 6;

class CBillboard {
 public:
  CBillboard(double lifetime, const BillboardParams& params, int32_t pass);
  // Copies every field, the texture pointer included, without taking a
  // reference: whoever keeps both copies adds one.
  CBillboard(const CBillboard& other) = default;
  CBillboard& operator=(const CBillboard& other) = default;
  // Drops the texture reference. An item deleted while a manager still holds
  // it (a kept item its owner ends early) first leaves its slot.
  virtual ~CBillboard();

  // Items of every kind live in the render item pool (RenderItemPool), so
  // a steady stream of them does not go to the heap item by item.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  // A constructor that throws out of a nothrow new.
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}

  // Runs the tween channels (the manager has added the step to elapsed).
  // False once the item has finished.
  virtual bool Update(double step);
  // Draws this item alone; false when nothing was built.
  virtual bool Draw();
  // Writes the item's vertices at `out`; returns how many (0 behind the
  // camera).
  virtual int32_t BuildVertices(void* out);
  virtual uint32_t GetFVF() const;
  virtual uint32_t GetStride() const;
  // The world rectangle of the quad from the current values, rotation left out.
  virtual EffectBounds GetBounds() const;

  bool held() const { return (flags & kBillboardHeld) != 0; }
  bool started() const { return (flags & kBillboardStarted) != 0; }
  bool kept() const { return (flags & kBillboardKeep) != 0; }

  int32_t slot = -1;
  int32_t pass;
  BillboardParams base;
  double lifetime;
  float start_opacity;
  uint32_t flags = 0;
  uint32_t time_mask;
  uint32_t draw_mask = kEffectGroupOrdinary;
  double elapsed = 0;
  double time_scale = 1.0;
  // Counted: the item holds one reference.
  D3DTexture* texture = nullptr;
  uint8_t depth_test = 1;
  // What is drawn: the base values as the channels rewrite them.
  BillboardParams current;
  TweenChannel<3> position_channel;
  TweenChannel<2> size_channel;
  TweenChannel<2> pivot_channel;
  TweenChannel<1> rotation_channel;
  TweenChannel<4> colour_channel;  // r, g, b, a in 0..1
  TweenChannel<1> opacity_channel;
  TweenChannel<4> uv_channel;
  uint32_t overtime = 0;

 protected:
  // The current colour as drawn: premultiplied by its alpha in the
  // premultiplied pass.
  uint32_t DrawnColour() const;
  // The current texture rectangle in texture coordinates: with a texture,
  // scaled to the part of the allocated texture its image fills.
  void DrawnRect(float uv[4]) const;
  // Writes the four corners of a screen-space quad around the screen point
  // (x, y, z, rhw) with pixel half-extents hw, hh: pivot, rotation, drawn
  // colour and rectangle from the current values. Returns 4.
  int32_t WriteScreenQuad(void* out, const float screen[4], float hw, float hh, uint32_t specular) const;
  // Draws the vertices BuildVertices writes as `count` primitives of `type`;
  // false when none were built.
  bool DrawAlone(D3DPRIMITIVETYPE type, uint32_t count);

 private:
  // One pass over the channels; `running` limits it to the overtime bits.
  void RunChannels(bool overtime_only);
};
