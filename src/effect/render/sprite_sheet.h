// Render items whose texture rectangle steps through the cells of a sprite
// sheet: CBBSprite (a camera-facing quad) and CPRSprite (a world-space quad).
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"
#include "effect/render/primitive.h"
#include "effect/tween/tween_types.h"

// Modes of a sprite sheet once the eased progress passes 1.
constexpr int32_t kSpriteRestart = 0;  // back to the first cell
constexpr int32_t kSpriteLoop = 1;     // wraps round the frames
constexpr int32_t kSpriteHold = 2;     // stays on the last frame

struct SpriteAnim {
  int32_t mode;
  double period;  // seconds for one pass through the frames
  // One cell, in fractions of the item's texture rectangle.
  float cell_width, cell_height;
  uint32_t columns;
  uint32_t rows;  // for the creator; the frame computation does not read it
  uint32_t frame_count;
  uint32_t first_frame;  // added to the frame index
  EaseFunc easing;       // applied to elapsed / period
};

// The frame index at `elapsed` seconds (0 for a sheet without frames, a
// progress that is no number or an easing that is null).
uint32_t SpriteFrame(const SpriteAnim& anim, double elapsed);
// The cell rectangle (u0, v0, u1, v1) of frame `frame`: first frame added,
// laid out row by row over the columns (one column when there are none).
void SpriteCellRect(const SpriteAnim& anim, uint32_t frame, float out[4]);
// The update of a sprite-sheet item: the rectangle is reset to the base
// rectangle, the item's channels run (CBillboard::Update), then the cell of
// the current frame is mapped into the resulting rectangle. Returns what the
// channels returned.
bool UpdateSpriteSheet(CBillboard& item, const SpriteAnim& anim, double step);

class CBBSprite : public CBillboard {
 public:
  CBBSprite(const SpriteAnim& anim, const BillboardParams& params, int32_t pass, double lifetime);
  bool Update(double step) override;

  SpriteAnim anim;
};

class CPRSprite : public CPrimitive {
 public:
  // Always pass 2, both orientation flags clear; the two words are not used.
  CPRSprite(const SpriteAnim& anim, const BillboardParams& params, uint32_t unused_a, uint32_t unused_b,
            const D3DXVECTOR3& axis, double lifetime);
  bool Update(double step) override;

  SpriteAnim anim;
};
