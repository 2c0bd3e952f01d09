/*
 * Draws the frame of a camp status panel and makes the texts inside it. The public helpers differ
 * in where the text comes from and how it is aligned, but all of them end in `add_text`, which
 * creates the outlined widget in the panel's group and stores it in the caller's vector. Formatted
 * texts pass through `vformat`, and those whose format comes from the battle texts first pass the
 * check in `vbattle_format`. The left and right variants build the same text and then change its
 * alignment.
 */
#include "camp/viewers/base_status_viewer.h"

#include <cstdio>

#include "camp/viewers/viewer_widgets.h"
#include "core/general/has_children.h"
#include "core/graphic/draw_values.h"
#include "data/battle/btText.h"
#include "widget/edge_pattern.h"
#include "widget/font_text.h"
#include "widget/frame_box.h"

namespace plovik::camp {

namespace {

constexpr size_t kFormatBuffer = 4096;

// Sets the horizontal alignment only.
base_status_viewer_t::text_ptr aligned(base_status_viewer_t::text_ptr text, int32_t horizontal) {
  // Alignment is set as a pair, so the present vertical value is handed back unchanged. The same
  // widget is returned, which lets the helpers wrap their result in one expression.
  text->set_align({horizontal, text->align.vertical});
  return text;
}

}  // namespace

// `rect` is in screen coordinates. The group's matrix moves the origin to its top-left corner, so
// the frame and later texts use panel coordinates: a rectangle from x 100 to 340 gives a width of
// 240 and a frame starting at 0.
base_status_viewer_t::base_status_viewer_t(const std::shared_ptr<base_status_viewer_t>& self,
                                           system_t& system, const widget::rect_t& rect)
    : base_viewer_t(self, system, kDrawPriority), width(rect.right - rect.left) {
  group->matrix = graphic::translation_matrix(rect.left, rect.top);
  kept.push_back(add_frame_box(*group, {0, 0, width, rect.bottom - rect.top}));
}

base_status_viewer_t::~base_status_viewer_t() = default;

// The vector holds a share of the widget, so a caller can keep texts that change in a vector of
// their own and clear that one to rebuild them.
base_status_viewer_t::text_ptr base_status_viewer_t::add_text(texts_t& keep, const D3DXVECTOR2& at) {
  auto text = add_status_text(*group, at);
  text->set_edge(widget::kEdgeOutline, kOutlineColour);
  keep.push_back(text);
  return text;
}

// Reads `args` once and leaves it unusable; the caller that started the list may afterwards only
// end it.
base_status_viewer_t::text_ptr base_status_viewer_t::vformat(texts_t& keep, const D3DXVECTOR2& at,
                                                             const char* format, va_list args) {
  auto text = add_text(keep, at);
  char buffer[kFormatBuffer];
  // A longer result is cut to fit and still terminated. A negative return means formatting failed,
  // and the text is then left empty.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
  set_text(*text, buffer);
  return text;
}

// The format comes from game data, so its conversions are compared with `classes` before any
// argument is read; a mismatch would make printf read arguments of the wrong type. A null
// `classes` stands for no conversions. On a mismatch the arguments stay unread and the raw text is
// shown.
base_status_viewer_t::text_ptr base_status_viewer_t::vbattle_format(texts_t& keep, const D3DXVECTOR2& at,
                                                                    int32_t id, const char* classes,
                                                                    va_list args) {
  const string_t& format = battle::text(0, id);
  if (!battle::format_conversions_match({format.c_str(), format.size()}, classes ? classes : ""))
    return add_string(keep, at, format);
  return vformat(keep, at, battle::printf_format(format).c_str(), args);
}

base_status_viewer_t::text_ptr base_status_viewer_t::add_formatted_text(texts_t& keep, const D3DXVECTOR2& at,
                                                                        const char* format, ...) {
  // Variable arguments cannot be passed on to another `...` function, so each variadic helper
  // starts its own list and hands it to the shared `va_list` version. The list must be ended
  // before returning.
  va_list args;
  va_start(args, format);
  auto text = vformat(keep, at, format, args);
  va_end(args);
  return text;
}

// The check compares the text with `classes`, not with the arguments, and the compiler does not
// check them here either. The caller must keep `classes` and the arguments in step.
base_status_viewer_t::text_ptr base_status_viewer_t::add_formatted_battle_text(texts_t& keep,
                                                                               const D3DXVECTOR2& at,
                                                                               int32_t id,
                                                                               const char* classes, ...) {
  va_list args;
  va_start(args, classes);
  auto text = vbattle_format(keep, at, id, classes, args);
  va_end(args);
  return text;
}

base_status_viewer_t::text_ptr base_status_viewer_t::add_string(texts_t& keep, const D3DXVECTOR2& at,
                                                                const string_t& value) {
  auto text = add_text(keep, at);
  set_text(*text, value);
  return text;
}

base_status_viewer_t::text_ptr base_status_viewer_t::add_battle_text(texts_t& keep, const D3DXVECTOR2& at,
                                                                     int32_t id) {
  return add_string(keep, at, battle::text(0, id));
}

base_status_viewer_t::text_ptr base_status_viewer_t::add_number(texts_t& keep, const D3DXVECTOR2& at,
                                                                int32_t value) {
  return add_formatted_text(keep, at, "%d", value);
}

base_status_viewer_t::text_ptr base_status_viewer_t::left_battle_text(texts_t& keep, const D3DXVECTOR2& at,
                                                                      int32_t id) {
  return aligned(add_battle_text(keep, at, id), kLeft);
}

base_status_viewer_t::text_ptr base_status_viewer_t::right_battle_text(texts_t& keep, const D3DXVECTOR2& at,
                                                                       int32_t id) {
  return aligned(add_battle_text(keep, at, id), kRight);
}

base_status_viewer_t::text_ptr base_status_viewer_t::left_string(texts_t& keep, const D3DXVECTOR2& at,
                                                                 const string_t& value) {
  return aligned(add_string(keep, at, value), kLeft);
}

base_status_viewer_t::text_ptr base_status_viewer_t::right_string(texts_t& keep, const D3DXVECTOR2& at,
                                                                  const char* value) {
  // The C string becomes a temporary `string_t` that lasts until the call is over.
  return aligned(add_string(keep, at, value), kRight);
}

base_status_viewer_t::text_ptr base_status_viewer_t::left_number(texts_t& keep, const D3DXVECTOR2& at,
                                                                 int32_t value) {
  return aligned(add_number(keep, at, value), kLeft);
}

// With the same x, 7 and 120 both end at that x, so a column of numbers lines up on its last
// digit.
base_status_viewer_t::text_ptr base_status_viewer_t::right_number(texts_t& keep, const D3DXVECTOR2& at,
                                                                  int32_t value) {
  return aligned(add_number(keep, at, value), kRight);
}

// Formats through `vformat` directly, since it could not forward its arguments to
// `add_formatted_text`.
base_status_viewer_t::text_ptr base_status_viewer_t::left_format(texts_t& keep, const D3DXVECTOR2& at,
                                                                 const char* format, ...) {
  va_list args;
  va_start(args, format);
  auto text = vformat(keep, at, format, args);
  va_end(args);
  return aligned(text, kLeft);
}

base_status_viewer_t::text_ptr base_status_viewer_t::right_format(texts_t& keep, const D3DXVECTOR2& at,
                                                                  const char* format, ...) {
  va_list args;
  va_start(args, format);
  auto text = vformat(keep, at, format, args);
  va_end(args);
  return aligned(text, kRight);
}

base_status_viewer_t::text_ptr base_status_viewer_t::left_battle_format(texts_t& keep, const D3DXVECTOR2& at,
                                                                        int32_t id, const char* classes,
                                                                        ...) {
  va_list args;
  va_start(args, classes);
  auto text = vbattle_format(keep, at, id, classes, args);
  va_end(args);
  return aligned(text, kLeft);
}

// A text shown as written after a failed check is still aligned to the right.
base_status_viewer_t::text_ptr base_status_viewer_t::right_battle_format(texts_t& keep, const D3DXVECTOR2& at,
                                                                         int32_t id, const char* classes,
                                                                         ...) {
  va_list args;
  va_start(args, classes);
  auto text = vbattle_format(keep, at, id, classes, args);
  va_end(args);
  return aligned(text, kRight);
}

}  // namespace plovik::camp
