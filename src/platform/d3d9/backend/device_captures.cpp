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
//
// A capture scaled on its way (a save's thumbnail of the whole picture,
// taken every frame) keeps its result instead, in a texture of the
// destination level's size where the destination rectangle lies: drawn in
// part, only the destination pixels whose samples may lie within the damage
// are taken again from the back buffer (through the scissor box, so each
// is sampled as a whole copy samples it), and the keep then goes to the
// destination whole.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/d3d9/backend/device.h"
#include "platform/d3d9/backend/gl_renderer.h"

namespace platform::d3d9 {

// A capture the keeps serve: from the back buffer into a texture's level,
// at its own size; whether it was copied. Nothing for any other copy, which
// goes straight to its destination (and for which the walk widens the damage).
namespace {

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The destination pixels of a copy from `s` to `d` that may sample a texel
// of `changed` (source pixels): each samples its two nearest texels a way,
// at (x + 0.5) * source / destination size; a pixel's margin more each side.
RECT pixels_sampling(const RECT& s, const RECT& d, const RECT& changed) {
  auto span = [](LONG s0, LONG s1, LONG d0, LONG d1, LONG from, LONG to, LONG* lo, LONG* hi) {
    const double scale = static_cast<double>(d1 - d0) / static_cast<double>(s1 - s0);
    *lo = std::max(d0, d0 + static_cast<LONG>(std::floor((from - s0 - 1) * scale)) - 1);
    *hi = std::min(d1, d0 + static_cast<LONG>(std::ceil((to - s0 + 1) * scale)) + 1);
  };
  RECT r{};
  span(s.left, s.right, d.left, d.right, changed.left, changed.right, &r.left, &r.right);
  span(s.top, s.bottom, d.top, d.bottom, changed.top, changed.bottom, &r.top, &r.bottom);
  return r;
}

}  // namespace

std::optional<bool> device_t::capture_through_keep(surface_t* source, const RECT& s, surface_t* destination,
                                                   const RECT& d, bool linear) {
  if (!listing_ || !gl_ || source != back_buffer_ || !destination->container() || source->info().depth)
    return std::nullopt;
  const size_t index = captures_taken_++;
  if (capture_keeps_.size() <= index) capture_keeps_.resize(index + 1);
  capture_keep_t& keep = capture_keeps_[index];
  if (s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top)
    return scaled_capture_through_keep(keep, source, s, destination, d, linear);
  const LONG width = s.right - s.left, height = s.bottom - s.top;
  const format_info_t& info = destination->info();
  bool fresh = false;
  if (!keep.texture || keep.scaled || keep.width != width || keep.height != height ||
      keep.format != info.format) {
    if (keep.texture) gl_->delete_texture(keep.texture);
    keep = {gl_->create_texture(false, info, static_cast<UINT>(width), static_cast<UINT>(height), 1), width,
            height, info.format};
    fresh = true;
  }
  const gl_image_t image{keep.texture, 0x0DE1 /* GL_TEXTURE_2D */, 0};
  // The part taken from the back buffer: the damage of a frame drawn in
  // part when the keep holds the capture of the frame before, else all;
  // only the damage of the draws before the capture, where the walk knows it.
  RECT part = s;
  if (clipping_ && keeps_valid_ && !fresh) {
    RECT changed = damage_clip_;
    for (const capture_damage_t& c : capture_damages_)
      if (c.at == replaying_at_) changed = intersection(c.damage, damage_clip_);
    part = intersection(s, changed);
  }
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

bool device_t::scaled_capture_through_keep(capture_keep_t& keep, surface_t* source, const RECT& s,
                                           surface_t* destination, const RECT& d, bool linear) {
  const format_info_t& info = destination->info();
  const auto width = static_cast<LONG>(destination->desc().Width);
  const auto height = static_cast<LONG>(destination->desc().Height);
  bool fresh = false;
  if (!keep.texture || !keep.scaled || keep.width != width || keep.height != height ||
      keep.format != info.format || !same(keep.source, s) || !same(keep.destination, d) ||
      keep.linear != linear) {
    if (keep.texture &&
        (!keep.scaled || keep.width != width || keep.height != height || keep.format != info.format)) {
      gl_->delete_texture(keep.texture);
      keep.texture = 0;
    }
    if (!keep.texture)
      keep.texture = gl_->create_texture(false, info, static_cast<UINT>(width), static_cast<UINT>(height), 1);
    keep = {keep.texture, width, height, info.format, true, s, d, linear};
    fresh = true;
  }
  const gl_image_t image{keep.texture, 0x0DE1 /* GL_TEXTURE_2D */, 0};
  bool ok = keep.texture != 0;
  if (ok && clipping_ && keeps_valid_ && !fresh) {
    const RECT changed = intersection(s, damage_clip_);
    if (changed.right > changed.left && changed.bottom > changed.top) {
      const RECT part = pixels_sampling(s, d, changed);
      if (part.right > part.left && part.bottom > part.top)
        ok = gl_->blit(source->gl_image(), source->info(), s, image, info, d, linear, &part);
    }
  } else if (ok) {
    ok = gl_->blit(source->gl_image(), source->info(), s, image, info, d, linear);
  }
  ok = ok && gl_->blit(image, info, d, destination->gl_image(), info, d, false);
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
