// A text made of glyph pictures: each character code of a glyph font
// ("btChCode") names a picture of the image table, with its bearing, advance
// and kerning. Numbers can be shown with an optional prefix and suffix glyph.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/bt_ch_code.h"
#include "widget/image_box.h"

namespace plovik::widget {

// The glyphs of one glyph font id, indexed by code (codes without a glyph
// below the largest have an all-zero entry), and its kerning by first, then
// second code.
using glyph_table_t = std::vector<data::chcode_entry_t>;
using kerning_table_t = std::map<uint32_t, std::map<uint32_t, float>>;
// Built once per font id and kept for the run; an id without glyphs or pairs
// shares one empty table.
std::shared_ptr<const glyph_table_t> glyph_table(int32_t font_id);
std::shared_ptr<const kerning_table_t> kerning_table(int32_t font_id);
// Forgets every built table (tests that replace the data).
void forget_glyph_tables();

// The number an image text shows, with the glyphs before and after it (-1:
// none). Declared outside the class so that an optional of it can be a member
// (its default initialisers must be complete first).
struct image_text_number_t {
  int32_t number = -1;
  int32_t prefix = -1;
  int32_t suffix = -1;
};

class image_text_t final : public draw::node_t,
                           public writable_position_t<image_text_t, D3DXVECTOR2>,
                           public writable_scale_t<image_text_t, float>,
                           public writable_align_t<image_text_t>,
                           public writable_color_t<image_text_t>,
                           public writable_round_t<image_text_t> {
 public:
  using number_t = image_text_number_t;
  struct glyph_t {
    float kern;
    data::chcode_entry_t glyph;
    std::shared_ptr<image_box_t> box;
  };

  image_text_t(int32_t font_id, const D3DXVECTOR2& position, double alpha, float scale);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // The codes shown; leaves number mode.
  image_text_t& set_codes(const std::vector<uint32_t>& codes);
  // Number mode: the decimal digits of the number (as unsigned 32-bit), with
  // code 10 before or after them when asked for.
  image_text_t& set_number(int32_t number);
  image_text_t& set_prefix_10();
  image_text_t& set_suffix_10();

  std::shared_ptr<const glyph_table_t> glyphs;
  std::shared_ptr<const kerning_table_t> kerning;
  std::vector<uint32_t> codes;
  std::optional<number_t> number_record;
  std::vector<glyph_t> entries;
  float total = 0;
  float minimum = 0;
  float maximum = 0;

 private:
  number_t& number_mode();
  void build_content();
  void build_geometry();
  void build_color();

  uint32_t built_geometry_;
  uint32_t built_content_;
  uint32_t built_color_;
};

}  // namespace plovik::widget
