/*
 * Animates an item's texture rectangle by turning elapsed time into a frame number, the frame into
 * a cell, and the cell into a part of the rectangle. Both item classes hand their Update to
 * UpdateSpriteSheet, which works the rectangle out afresh from the base one after the item's own
 * channels have run.
 */
#include "effect/render/sprite_sheet.h"

#include <cmath>
#include <cstring>

uint32_t SpriteFrame(const SpriteAnim& anim, double elapsed) {
  if (anim.frame_count == 0 || !anim.easing) return 0;
  const double count = anim.frame_count;
  const double p = anim.easing(elapsed / anim.period);
  // Stops NaN and minus infinity here; plus infinity goes on to the choice by mode.
  if (!std::isfinite(p) && !(p > 1)) return 0;
  double frame;
  if (p > 1) {
    if (anim.mode == kSpriteLoop) {
      // An infinite progress has no place in the loop: the first frame.
      frame = std::isfinite(p) ? std::trunc(std::fmod(p, 1.0) * (count - 0.5)) : 0.0;
      if (!(frame < count)) frame = 0;
    } else if (anim.mode == kSpriteHold) {
      frame = count - 1;
    } else {
      frame = 0;
    }
  } else {
    // With 4 frames, p = 0.5 gives trunc(2.5) = 2 and p = 1 gives 5, cut to 3; a negative p ends
    // as 0 below.
    frame = std::fmin(count - 1, std::trunc((count + 1) * p));
  }
  return frame > 0 ? static_cast<uint32_t>(frame) : 0;
}

void SpriteCellRect(const SpriteAnim& anim, uint32_t frame, float out[4]) {
  const uint32_t cell = frame + anim.first_frame;
  const uint32_t columns = anim.columns > 0 ? anim.columns : 1;
  out[0] = static_cast<float>(cell % columns) * anim.cell_width;
  out[1] = static_cast<float>(cell / columns) * anim.cell_height;
  out[2] = out[0] + anim.cell_width;
  out[3] = out[1] + anim.cell_height;
}

bool UpdateSpriteSheet(CBillboard& item, const SpriteAnim& anim, double step) {
  // Without this reset each update would map a cell inside the previous cell, and the rectangle
  // would keep shrinking.
  std::memcpy(item.current.uv, item.base.uv, sizeof item.current.uv);
  // The qualified call avoids the item's override, which would come back here without end.
  const bool going = item.CBillboard::Update(step);
  float cell[4];
  SpriteCellRect(anim, SpriteFrame(anim, item.elapsed), cell);
  float* r = item.current.uv;
  const float du = r[2] - r[0], dv = r[3] - r[1];
  const float mapped[4] = {r[0] + cell[0] * du, r[1] + cell[1] * dv, r[0] + cell[2] * du, r[1] + cell[3] * dv};
  std::memcpy(r, mapped, sizeof mapped);
  return going;
}

CBBSprite::CBBSprite(const SpriteAnim& sheet, const BillboardParams& params, int32_t pass, double lifetime)
    : CBillboard(lifetime, params, pass), anim(sheet) {}

bool CBBSprite::Update(double step) { return UpdateSpriteSheet(*this, anim, step); }

CPRSprite::CPRSprite(const SpriteAnim& sheet, const BillboardParams& params, uint32_t, uint32_t,
                     const D3DXVECTOR3& axis, double lifetime)
    : CPrimitive(lifetime, params, 2, axis), anim(sheet) {}

bool CPRSprite::Update(double step) { return UpdateSpriteSheet(*this, anim, step); }
