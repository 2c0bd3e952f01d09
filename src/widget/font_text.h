// A text drawn with a toolkit font whose height follows the vertical scale
// of the pass, with an optional shadow or outline. All font texts share one
// record of the last pass transform and a cache of fonts by height.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/nodes.h"
#include "framework/graphics/font/d3d_font.h"
#include "plib/basic_string.h"
#include "widget/draw_helpers.h"
#include "widget/edge_pattern.h"
#include "widget/properties.h"

namespace plovik::widget {

class font_text_t final : public draw::node_t,
                          public writable_position_t<font_text_t, D3DXVECTOR2>,
                          public writable_align_t<font_text_t>,
                          public writable_color_t<font_text_t> {
 public:
  // Shared by every live font text; ends with the last of them.
  struct data_t {
    data_t();
    std::shared_ptr<D3DXMATRIX> transform;
    D3DXVECTOR3 translation{0, 0, 0};
    D3DXVECTOR3 scale{1, 1, 1};
    D3DXQUATERNION rotation{0, 0, 0, 1};
    float vertical_scale = 1;
    std::map<int32_t, std::weak_ptr<D3DFont>> fonts;
  };

  font_text_t(int32_t base_height, const D3DXVECTOR2& position, uint32_t color, double alpha);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // printf-style; a text equal to the current one changes nothing.
  font_text_t& set_text(const char* format, ...) __attribute__((format(printf, 2, 3)));
  font_text_t& set_edge(int32_t type, uint32_t edge_color);
  font_text_t& set_draw_flags(uint32_t flags);
  font_text_t& set_icon_sheet(const std::shared_ptr<D3DFont_UserIcon>& sheet);

  // The font height the last refresh asked for.
  int32_t font_height() const { return held_height_; }

  const int32_t base_height;
  std::shared_ptr<data_t> shared;
  bool first_refresh = true;
  std::shared_ptr<D3DFont> font;
  plovik::basic_string_t<char> text;
  int32_t edge_type = kEdgeNone;
  uint32_t edge_color = 0xFF000000u;
  uint32_t draw_flags = 0x10C00;
  std::shared_ptr<D3DFont_UserIcon> icon_sheet;
  float offset_x = 0;
  float offset_y = 0;

 private:
  void update_scale(const draw::state_t& state);
  void layout();

  int32_t held_height_ = 0;
  uint32_t laid_geometry_;
  uint32_t laid_content_;
};

}  // namespace plovik::widget
