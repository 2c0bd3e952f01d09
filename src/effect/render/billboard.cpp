/*
 * Gives render items their pooled storage, start values and per-step update. While elapsed is
 * below lifetime, an update runs the channels, which start from the base record and write into
 * current, the values that get drawn. After that only channels with an overtime bit run, and the
 * item ends once no bit is left. Elapsed is not advanced here, so the manager must add the step
 * before it calls.
 */
#include "effect/render/billboard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/render/item_pool.h"
#include "effect/render/state_scopes.h"
#include "effect/render/vertex_mgr.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

void InitBillboardParams(BillboardParams& params, const float position[3], const float size[2],
                         uint32_t colour, float rotation, const float uv[4]) {
  static constexpr float kWholeImage[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::memcpy(params.position, position, sizeof params.position);
  std::memcpy(params.size, size, sizeof params.size);
  params.pivot[0] = params.pivot[1] = 0.0f;
  params.rotation = rotation;
  params.colour = colour;
  std::memcpy(params.uv, uv ? uv : kWholeImage, sizeof params.uv);
}

// The alpha byte becomes the start opacity, so a colour of 0x80FFFFFF gives 128 / 255, about
// 0.502. Current starts equal to base, so fields no channel rewrites keep the creator's values.
CBillboard::CBillboard(double lifetime_seconds, const BillboardParams& params, int32_t draw_pass)
    : pass(draw_pass),
      base(params),
      lifetime(lifetime_seconds),
      start_opacity(static_cast<float>(params.colour >> 24) / 255.0f),
      time_mask(SpawnTimeMask()),
      current(params) {}

void* CBillboard::operator new(std::size_t size) {
  if (void* block = RenderItemPool().take(size)) return block;
  throw std::bad_alloc();
}

void* CBillboard::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return RenderItemPool().take(size);
}

// The destructor is virtual, so size is that of the derived item being deleted, which leads the
// block back to the list it was taken from.
void CBillboard::operator delete(void* block, std::size_t size) noexcept { RenderItemPool().give(block, size); }

// No size arrives here, so the block cannot be matched to a list and goes straight to the heap.
void CBillboard::operator delete(void* block, const std::nothrow_t&) noexcept {
  RenderItemPool().drop(block);
}

CBillboard::~CBillboard() {
  if (held()) ReleaseBillboardSlot(this);
  if (texture) texture->Release();
}

void CBillboard::RunChannels(bool overtime_only) {
  // Runs one channel unless overtime_only leaves it out (false then); in
  // overtime a channel keeps its bit only while its callback goes on.
  const auto run = [&](uint32_t bit, auto& channel, float* out, const float* from) {
    if (overtime_only && !(overtime & bit)) return false;
    // Within the lifetime the result is not acted on: a channel that stops early still has its
    // overtime bit when the lifetime ends.
    const bool going = channel.run(out, from, elapsed, lifetime);
    if (overtime_only && !going) overtime &= ~bit;
    return true;
  };
  run(kOvertimePosition, position_channel, current.position, base.position);
  run(kOvertimeSize, size_channel, current.size, base.size);
  run(kOvertimePivot, pivot_channel, current.pivot, base.pivot);
  run(kOvertimeRotation, rotation_channel, &current.rotation, &base.rotation);
  // Colour and opacity are skipped while empty (keeping their bits): an item
  // without them keeps the colour it was given. Opacity runs after colour and
  // overrides the alpha it made.
  if (!colour_channel.empty()) {
    float from[4], out[4];
    UnpackColor(base.colour, from);
    std::memcpy(out, from, sizeof out);
    if (run(kOvertimeColour, colour_channel, out, from)) current.colour = PackColor(out);
  }
  if (!opacity_channel.empty()) {
    float out = start_opacity;
    // When overtime leaves opacity out, run returns false and the last alpha stays, instead of
    // jumping back to the start opacity.
    if (run(kOvertimeOpacity, opacity_channel, &out, &start_opacity)) {
      const float alpha_only[4] = {0.0f, 0.0f, 0.0f, out};
      current.colour = (current.colour & 0x00FFFFFFu) | (PackColor(alpha_only) & 0xFF000000u);
    }
  }
  run(kOvertimeUv, uv_channel, current.uv, base.uv);
}

bool CBillboard::Update(double) {
  if (elapsed < lifetime) {
    RunChannels(false);
    return true;
  }
  if (overtime == 0) return false;
  RunChannels(true);
  // The update in which the last channel stops already returns false, though that channel has
  // written its final values.
  return overtime != 0;
}
