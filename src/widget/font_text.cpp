/*
 * Draws one formatted string with a font picked to suit the current transform. Setters store
 * values and, where the measured size can change, raise a revision counter. predraw turns the base
 * height and the transform's vertical scale into a font height, takes or makes that font in the
 * shared cache, and measures the text again when the font or a revision changed. draw relies on
 * the font and offsets predraw left behind, and draws nothing without a font.
 */
#include "widget/font_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "core/graphic/state_keepers.h"
#include "menu2/font.h"

namespace plovik::widget {

namespace {

constexpr int32_t kFacePreset = 2;
constexpr uint32_t kLowFlags = 7;
// Edge copies ignore colour codes and leave inline icons out.
constexpr uint32_t kEdgeCopyFlags = 0x300;

// The static pointer is weak, so the texts themselves own the record. Once the last one is
// destroyed the record goes too, and the next text constructed starts a fresh one.
std::shared_ptr<font_text_t::data_t> shared_record() {
  static std::weak_ptr<font_text_t::data_t> record;
  std::shared_ptr<font_text_t::data_t> live = record.lock();
  if (!live) {
    live = std::make_shared<font_text_t::data_t>();
    record = live;
  }
  return live;
}

}  // namespace

font_text_t::data_t::data_t() : transform(graphic::identity_matrix()) {}

font_text_t::font_text_t(int32_t height, const D3DXVECTOR2& at, uint32_t c, double a)
    : base_height(height), shared(shared_record()) {
  position = at;
  color = c;
  alpha = a;
  // Starting one behind the current revisions makes predraw see both as changed.
  laid_geometry_ = geometry_revision - 1;
  laid_content_ = content_revision - 1;
}

font_text_t& font_text_t::set_text(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // Output longer than 4095 characters is cut to fit the buffer with its terminator. A negative
  // result means formatting failed, and the text then becomes empty.
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) buffer[0] = '\0';
  if (std::strcmp(buffer, text.c_str()) != 0) {
    text = buffer;
    ++content_revision;
  }
  return *this;
}

// No revision is raised, because layout uses neither value and draw reads both afresh.
font_text_t& font_text_t::set_edge(int32_t type, uint32_t c) {
  edge_type = type;
  edge_color = c;
  return *this;
}

// The flags take part in measuring the text, so a change counts as a content change.
font_text_t& font_text_t::set_draw_flags(uint32_t flags) {
  detail::assign(draw_flags, flags, content_revision);
  return *this;
}

font_text_t& font_text_t::set_icon_sheet(const std::shared_ptr<D3DFont_UserIcon>& sheet) {
  if (sheet != icon_sheet) {
    icon_sheet = sheet;
    ++content_revision;
  }
  return *this;
}

void font_text_t::update_scale(const draw::state_t& state) {
  data_t& record = *shared;
  // Compares the matrix pointers, not their contents. The record holds a reference to its matrix,
  // so that address cannot be reused by a new one while it is being compared. A new text passes
  // this test once regardless, through its own first_refresh.
  if (state.transform.get() == record.transform.get() && !first_refresh) return;
  record.transform = state.transform;
  first_refresh = false;
  // Stays at 1 when the matrix cannot be decomposed.
  record.vertical_scale = 1;
  if (!draw::decompose(record.transform, record.scale, record.rotation, record.translation)) return;
  D3DXQuaternionNormalize(&record.rotation, &record.rotation);
  const D3DXQUATERNION& q = record.rotation;
  if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1) {
    record.vertical_scale = record.scale.y;
    return;
  }
  // The scale as seen along the screen's vertical axis once the rotation is
  // taken out.
  D3DXQUATERNION inverse;
  D3DXQuaternionInverse(&inverse, &q);
  D3DXQuaternionNormalize(&inverse, &inverse);
  D3DXMATRIX rotation;
  D3DXMatrixRotationQuaternion(&rotation, &inverse);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &record.scale, &rotation);
  record.vertical_scale = turned.y;
}

void font_text_t::layout() {
  offset_x = 0;
  offset_y = 0;
  if (!font) return;
  SIZE size{};
  // The low three flag bits are masked out here just as in draw, so the measurement matches what
  // is drawn; alignment comes from the offsets instead.
  font->GetTextExtent(&size, text.c_str(), nullptr, draw_flags & ~kLowFlags, icon_sheet);
  const float w = static_cast<float>(size.cx), th = static_cast<float>(size.cy);
  switch (align.horizontal) {
    case -1:
      offset_x = 0;
      break;
    case 0:
      offset_x = -w * 0.5f;
      break;
    default:
      offset_x = -w;
      break;
  }
  // A measured height of 32 gives k = 20, which becomes 0, 9 or 16 for alignments -1, 0 and 1, and
  // stays 20 for other values. With a tallest value of 24 a further 6 is added, so the text moves
  // up by 6, 15, 22 or 26.
  float k = th * 0.625f;
  switch (align.vertical) {
    case -1:
      k = 0;
      break;
    case 0:
      k *= 0.45f;
      break;
    case 1:
      k *= 0.8f;
      break;
    default:
      break;
  }
  const float g = font->shared() ? static_cast<float>(font->shared()->tallest) : 0.0f;
  offset_x = round_even(offset_x);
  offset_y = round_even(-(g * 0.25f + k));
}

void font_text_t::predraw(const draw::state_t& state) {
  update_scale(state);
  // A base height of 20 at vertical scale 1.5 asks for height 30. The sign is dropped so that a
  // mirrored transform works, and the floor of 1 covers a scale of 0.
  const int32_t wanted = std::max<int32_t>(
      static_cast<int32_t>(std::fabs(round_even(static_cast<float>(base_height) * shared->vertical_scale))),
      1);
  bool forced = false;
  if (font && held_height_ != wanted) font.reset();
  if (!font) {
    // The cache holds weak references, so a font lives as long as something else owns it. An
    // expired entry stays in the map and is refilled here.
    std::weak_ptr<D3DFont>& cached = shared->fonts[wanted];
    font = cached.lock();
    if (!font) {
      font = menu2::MakeFont(wanted, kFacePreset, false);
      cached = font;
    }
    held_height_ = wanted;
    // Offsets measured with another font no longer apply, so a new font forces a layout even with
    // unchanged revisions.
    forced = true;
  }
  if (forced || laid_geometry_ != geometry_revision || laid_content_ != content_revision) {
    laid_geometry_ = geometry_revision;
    laid_content_ = content_revision;
    layout();
  }
}

void font_text_t::draw(const draw::state_t& state) {
  const uint32_t c = scale_alpha(color, alpha * state.alpha);
  if (invisible(c) || !font || text.empty()) return;
  graphic::stage0_texture_clearer_t texture;
  graphic::fvf_keeper_t fvf;
  D3DXVECTOR2 at = position;
  // Only the anchor point goes through the transform. The offsets are added afterwards, since they
  // were measured with a font already made at the scaled height.
  if (!is_identity(state)) D3DXVec2TransformCoord(&at, &position, state.transform.get());
  const int32_t x = static_cast<int32_t>(round_even(at.x + offset_x));
  const int32_t y = static_cast<int32_t>(round_even(at.y + offset_y));
  const float scale[2] = {font->scale_x, font->scale_y};
  const uint32_t flags = draw_flags & ~kLowFlags;
  const char* begin = text.c_str();

  const int32_t tallest = font->shared() ? font->shared()->tallest : 1;
  // The edge copies go first so that the text itself lands on top of them.
  if (edge_type >= kEdgeShadow && edge_type <= kEdgeThickOutline && !invisible(edge_color)) {
    const edge_pattern_t* pattern = edge_pattern(edge_type, tallest);
    // Edge opacity is derived from the text's final alpha, so the edge fades with the text. The
    // top byte of edge_color serves the visibility test above and is then replaced.
    const uint32_t copy_alpha = pattern ? edge_copy_alpha(c >> 24, *pattern) : 0;
    if (copy_alpha != 0) {
      const std::vector<float>& offsets = scaled_edge_offsets(edge_type, tallest);
      // The offsets are a flat list of x, y pairs, hence half the size as the copy count.
      font->Draw(x, y, offsets.data(), static_cast<int32_t>(offsets.size() / 2), begin, nullptr, scale,
                 flags | kEdgeCopyFlags, (edge_color & 0x00FFFFFFu) | (copy_alpha << 24), nullptr, nullptr,
                 icon_sheet);
    }
  }
  const float origin[2] = {0.0f, 0.0f};
  font->Draw(x, y, origin, 1, begin, nullptr, scale, flags, c, nullptr, nullptr, icon_sheet);
}

}  // namespace plovik::widget
