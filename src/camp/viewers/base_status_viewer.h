// The base of the camp's framed panels of white outlined texts (the status,
// money and youkon viewers): the frame at a screen rectangle and the helpers
// that make the panel's texts.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/balloons/balloon_viewer.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/basic_string.h"
#include "widget/properties.h"

namespace plovik::widget {
class font_text_t;
}

namespace plovik::camp {

class base_status_viewer_t : public base_viewer_t {
 public:
  static constexpr draw::priority_id kDrawPriority = 0x7FFF8011;
  static constexpr uint32_t kOutlineColour = 0xFF000000u;
  // Style flag of texts that hold inline icon codes.
  static constexpr uint32_t kIconCodesFlag = 0x800;
  // Horizontal alignments: the left or the right edge at x.
  static constexpr int32_t kLeft = -1;
  static constexpr int32_t kRight = 1;

  // The widgets a vector keeps alive.
  using texts_t = std::vector<std::shared_ptr<draw::node_t>>;
  using text_ptr = std::shared_ptr<widget::font_text_t>;

  base_status_viewer_t(const std::shared_ptr<base_status_viewer_t>& self, system_t& system,
                       const widget::rect_t& rect);
  ~base_status_viewer_t() override;

  // An empty text at the position, relative to the panel's top-left corner.
  text_ptr add_text(texts_t& keep, const D3DXVECTOR2& at);
  // At most 4095 bytes of the printf result.
  text_ptr add_formatted_text(texts_t& keep, const D3DXVECTOR2& at, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // A battle text of group 0 used as the format: formatted only when its
  // conversions are exactly `classes` (see battle::format_conversions_match),
  // else shown as written.
  text_ptr add_formatted_battle_text(texts_t& keep, const D3DXVECTOR2& at, int32_t id, const char* classes,
                                     ...);
  text_ptr add_string(texts_t& keep, const D3DXVECTOR2& at, const string_t& text);
  // Empty when group 0 has no such text.
  text_ptr add_battle_text(texts_t& keep, const D3DXVECTOR2& at, int32_t id);
  text_ptr add_number(texts_t& keep, const D3DXVECTOR2& at, int32_t value);

  // The same, with the left (kLeft) or the right (kRight) edge at x.
  text_ptr left_battle_text(texts_t& keep, const D3DXVECTOR2& at, int32_t id);
  text_ptr right_battle_text(texts_t& keep, const D3DXVECTOR2& at, int32_t id);
  text_ptr left_string(texts_t& keep, const D3DXVECTOR2& at, const string_t& text);
  text_ptr right_string(texts_t& keep, const D3DXVECTOR2& at, const char* text);
  text_ptr left_number(texts_t& keep, const D3DXVECTOR2& at, int32_t value);
  text_ptr right_number(texts_t& keep, const D3DXVECTOR2& at, int32_t value);
  text_ptr left_format(texts_t& keep, const D3DXVECTOR2& at, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  text_ptr right_format(texts_t& keep, const D3DXVECTOR2& at, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  text_ptr left_battle_format(texts_t& keep, const D3DXVECTOR2& at, int32_t id, const char* classes, ...);
  text_ptr right_battle_format(texts_t& keep, const D3DXVECTOR2& at, int32_t id, const char* classes, ...);

  float width;

 private:
  text_ptr vformat(texts_t& keep, const D3DXVECTOR2& at, const char* format, va_list args);
  text_ptr vbattle_format(texts_t& keep, const D3DXVECTOR2& at, int32_t id, const char* classes,
                          va_list args);
};

}  // namespace plovik::camp
