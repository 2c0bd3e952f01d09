// Captures of the back buffer through kept copies. A window that blurs what
// lies under it copies that area of the back buffer into a texture each
// frame and draws the texture back. Drawn in part, the back buffer holds the
// frame's picture at the capture only within the damage (outside it, the
// last frame's finished picture), so the capture would have to be redrawn
// whole. Instead each capture goes through a copy the device keeps: the
// area of the back buffer is copied into the keep, then the keep into the
// destination. Drawn in part, only the damage is copied into the keep, over
// what the same capture of the frame before left there; outside the damage
// nothing under the capture changed, so the keep ends with the very texels a
// whole capture takes. The damage walk is told (captures_kept) so that it no
// longer widens the damage to the whole captured area.
#include <algorithm>
#include <optional>

#include "platform/d3d9/backend/device.h"
#include "platform/d3d9/backend/gl_renderer.h"

namespace platform::d3d9 {

// A capture the keeps serve: from the back buffer into a texture's level,
// at its own size; whether it was copied. Nothing for any other copy, which
// goes straight to its destination (and for which the walk widens the damage).
std::optional<bool> device_t::capture_through_keep(surface_t* source, const RECT& s, surface_t* destination,
                                                   const RECT& d) {
  if (!listing_ || !gl_ || source != back_buffer_ || !destination->container() || source->info().depth ||
      s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top)
    return std::nullopt;
  const size_t index = captures_taken_++;
  if (capture_keeps_.size() <= index) capture_keeps_.resize(index + 1);
  capture_keep_t& keep = capture_keeps_[index];
  const LONG width = s.right - s.left, height = s.bottom - s.top;
  const format_info_t& info = destination->info();
  bool fresh = false;
  if (!keep.texture || keep.width != width || keep.height != height || keep.format != info.format) {
    if (keep.texture) gl_->delete_texture(keep.texture);
    keep = {gl_->create_texture(false, info, static_cast<UINT>(width), static_cast<UINT>(height), 1), width,
            height, info.format};
    fresh = true;
  }
  const gl_image_t image{keep.texture, 0x0DE1 /* GL_TEXTURE_2D */, 0};
  // The part taken from the back buffer: the damage of a frame drawn in
  // part when the keep holds the capture of the frame before, else all.
  RECT part = s;
  if (clipping_ && keeps_valid_ && !fresh)
    part = {std::max(s.left, damage_clip_.left), std::max(s.top, damage_clip_.top),
            std::min(s.right, damage_clip_.right), std::min(s.bottom, damage_clip_.bottom)};
  bool ok = keep.texture != 0;
  if (ok && part.right > part.left && part.bottom > part.top) {
    const RECT into{part.left - s.left, part.top - s.top, part.right - s.left, part.bottom - s.top};
    ok = gl_->blit(source->gl_image(), source->info(), part, image, info, into, false);
  }
  ok = ok && gl_->blit(image, info, RECT{0, 0, width, height}, destination->gl_image(), info, d, false);
  // A keep that missed its capture, or was taken over a back buffer that
  // held the frame only in part, serves no later frame.
  if (!ok || (clipping_ && (!keeps_valid_ || fresh))) keeps_failed_ = true;
  return ok;
}

// At the end of each frame that reached Present: a frame drawn whole took
// every capture whole; one drawn in part kept them whole only when those of
// the frame before were. A frame reused took none and leaves them as they are.
void device_t::captures_presented(bool drawn) {
  if (drawn) keeps_valid_ = listing_ && !keeps_failed_ && (!drew_in_part_ || keeps_valid_);
  captures_taken_ = 0;
  keeps_failed_ = false;
}

void device_t::delete_capture_keeps() {
  if (gl_)
    for (const capture_keep_t& keep : capture_keeps_)
      if (keep.texture) gl_->delete_texture(keep.texture);
  capture_keeps_.clear();
  forget_capture_keeps();
}

void device_t::forget_capture_keeps() {
  keeps_valid_ = false;
  captures_taken_ = 0;
  keeps_failed_ = false;
}

}  // namespace platform::d3d9
