/*
 * Lays out a row of picture glyphs from character codes or a number. Glyph and kerning tables are
 * built per font id on first request and shared between texts. predraw works in stages: content
 * creates a box per glyph and the text's extents, geometry places the boxes from those extents,
 * and colour is passed on last. draw then draws the prepared boxes.
 */
#include "widget/image_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/graphic/state_keepers.h"

namespace plovik::widget {

namespace {

struct font_tables_t {
  std::map<int32_t, std::shared_ptr<const glyph_table_t>> glyphs;
  std::map<int32_t, std::shared_ptr<const kerning_table_t>> kerning;
  std::shared_ptr<const glyph_table_t> no_glyphs = std::make_shared<glyph_table_t>();
  std::shared_ptr<const kerning_table_t> no_kerning = std::make_shared<kerning_table_t>();
};

font_tables_t& font_tables() {
  static font_tables_t tables;
  return tables;
}

// Fills both tables in one pass over the font's rows, so asking for either one makes the other
// ready too.
void build_tables(int32_t font_id) {
  font_tables_t& tables = font_tables();
  auto glyphs = std::make_shared<glyph_table_t>();
  auto kerning = std::make_shared<kerning_table_t>();
  for (const data::chcode_record_t row : data::chcode_rows(font_id)) {
    for (int i = 0; i < data::kChCodeEntries; ++i) {
      const data::chcode_entry_t entry = data::chcode_entry(row, i);
      if (entry.kerning) {
        // A kerning entry with both codes 0 is treated as unused.
        if (entry.first == 0 && entry.second == 0) continue;
        (*kerning)[entry.first][entry.second] = entry.adjustment;
        continue;
      }
      // A row's unused slots are all zero; taking them as glyphs of code 0
      // would overwrite a real code 0 of an earlier row.
      if (entry.code == 0 && entry.image_id == 0 && entry.bearing == 0 && entry.advance == 0 &&
          entry.width == 0)
        continue;
      // Codes index the table directly; absurd codes would make it huge.
      if (entry.code >= 0x10000u) continue;
      // The table grows to the largest code seen plus one, at most 65536 entries given the limit
      // above.
      if (entry.code >= glyphs->size()) glyphs->resize(entry.code + 1);
      (*glyphs)[entry.code] = entry;
    }
  }
  // An empty result is stored too, so a font id without rows is not read again on later requests.
  tables.glyphs[font_id] = glyphs->empty() ? tables.no_glyphs : glyphs;
  tables.kerning[font_id] = kerning->empty() ? tables.no_kerning : kerning;
}

}  // namespace

std::shared_ptr<const glyph_table_t> glyph_table(int32_t font_id) {
  font_tables_t& tables = font_tables();
  if (!tables.glyphs.count(font_id)) build_tables(font_id);
  return tables.glyphs[font_id];
}

std::shared_ptr<const kerning_table_t> kerning_table(int32_t font_id) {
  font_tables_t& tables = font_tables();
  if (!tables.kerning.count(font_id)) build_tables(font_id);
  return tables.kerning[font_id];
}

// Texts that already exist hold their own references and keep the old tables.
void forget_glyph_tables() {
  font_tables().glyphs.clear();
  font_tables().kerning.clear();
}

image_text_t::image_text_t(int32_t font_id, const D3DXVECTOR2& at, double opacity, float factor)
    : glyphs(glyph_table(font_id)), kerning(kerning_table(font_id)) {
  position = at;
  alpha = opacity;
  scale = factor;
  round = false;
  built_geometry_ = geometry_revision - 1;
  built_content_ = content_revision - 1;
  built_color_ = color_revision - 1;
}

image_text_t& image_text_t::set_codes(const std::vector<uint32_t>& value) {
  // In number mode codes holds generated digits, so the mode must be left even when they happen to
  // equal the new value.
  if (number_record || value != codes) {
    number_record.reset();
    codes = value;
    ++content_revision;
  }
  return *this;
}

image_text_t::number_t& image_text_t::number_mode() {
  // Entering number mode keeps the old codes until the next build replaces them.
  if (!number_record) number_record.emplace();
  return *number_record;
}

image_text_t& image_text_t::set_number(int32_t value) {
  detail::assign(number_mode().number, value, content_revision);
  return *this;
}

image_text_t& image_text_t::set_prefix_10() {
  detail::assign(number_mode().prefix, 10, content_revision);
  return *this;
}

image_text_t& image_text_t::set_suffix_10() {
  detail::assign(number_mode().suffix, 10, content_revision);
  return *this;
}

void image_text_t::build_content() {
  if (number_record) {
    codes.clear();
    if (number_record->prefix != -1) codes.push_back(static_cast<uint32_t>(number_record->prefix));
    // Read as unsigned, so -1 shows as 4294967295.
    uint32_t n = static_cast<uint32_t>(number_record->number);
    const size_t first_digit = codes.size();
    // Digits come out lowest first and are reversed without touching the prefix: 305 with a prefix
    // becomes 10, 3, 0, 5. Testing at the end of the loop lets 0 produce one digit.
    do {
      codes.push_back(n % 10);
      n /= 10;
    } while (n != 0);
    std::reverse(codes.begin() + static_cast<std::ptrdiff_t>(first_digit), codes.end());
    if (number_record->suffix != -1) codes.push_back(static_cast<uint32_t>(number_record->suffix));
  }

  std::vector<glyph_t> built;
  built.reserve(codes.size());
  total = 0;
  // The limits start reversed so that the first picture found sets both.
  minimum = FLT_MAX;
  maximum = -FLT_MAX;
  uint32_t previous = static_cast<uint32_t>(-1);
  const data::chcode_entry_t* last = nullptr;
  for (const uint32_t code : codes) {
    // A code beyond the table gets no box, yet it still becomes the previous code, so the next
    // glyph is kerned against it.
    if (code < glyphs->size()) {
      const data::chcode_entry_t& glyph = (*glyphs)[code];
      if (const data::image_entry_t record = data::find_image_entry(glyph.image_id)) {
        const float height = record.bottom() - record.top();
        const float y0 = std::isnan(record.anchor_y()) ? -height / 2 : record.anchor_y();
        if (y0 < minimum) minimum = y0;
        if (y0 + height > maximum) maximum = y0 + height;
      }
      float kern = 0;
      if (const auto outer = kerning->find(previous); outer != kerning->end())
        if (const auto inner = outer->second.find(code); inner != outer->second.end()) kern = inner->second;
      auto box = std::make_shared<image_box_t>(glyph.image_id, D3DXVECTOR2(0, 0), 1.0, 1.0f);
      box->set_round(round);
      built.push_back({kern, glyph, std::move(box)});
      total += glyph.advance + kern;
      // Points into the glyph table, which the text keeps alive, so it remains valid after the
      // loop.
      last = &glyph;
    }
    previous = code;
  }
  // The last glyph counts by its width instead of its advance. Two advances of 10 with a kerning
  // of -1 make 19, and a last width of 8 brings the total to 17.
  if (last) total += last->width - last->advance;
  entries.swap(built);  // the old boxes go after the new ones are made
}

void image_text_t::build_geometry() {
  if (entries.empty()) return;
  const float first_bearing = entries.front().glyph.bearing;
  const float last_bearing = entries.back().glyph.bearing;
  float x = round_even(position.x);
  // Moves the rounded start 0.15 back toward the requested position, or to the right when they are
  // equal: 11 from 10.6 becomes 10.85.
  x = x > position.x ? x - 0.15f : x + 0.15f;
  switch (align.horizontal) {
    case -1:
      x += first_bearing * scale;
      break;
    case 0:
      // With total 40, first bearing 2 and last bearing 4 at scale 1, centring starts 17 to the
      // left of the position, and the default case starts 36 to the left.
      x -= (total * 0.5f - (last_bearing + first_bearing) * 0.5f) * scale;
      break;
    default:
      x -= (total - last_bearing) * scale;
      break;
  }
  float y = position.y;
  // With extents from -12 to 4 at scale 1, y moves by +12 for -1 (top at the position), by +4 for
  // 0 (middle) and by -4 for the default (bottom). Alignment 1 leaves the glyph origin line at the
  // position.
  switch (align.vertical) {
    case -1:
      y -= scale * minimum;
      break;
    case 0:
      y -= ((maximum - minimum) * 0.5f + minimum) * scale;
      break;
    case 1:
      break;
    default:
      y -= maximum * scale;
      break;
  }
  y = round_even(y);
  float pen = x;
  for (glyph_t& entry : entries) {
    // Kerning shifts this glyph and, through the pen, those after it. Positions along the row are
    // not rounded one by one, which would make the spacing uneven.
    const float at = pen + entry.kern * scale;
    entry.box->set_position(D3DXVECTOR2(at, y)).set_scale(D3DXVECTOR2(scale, scale));
    pen = at + entry.glyph.advance * scale;
  }
}

void image_text_t::build_color() {
  // The boxes multiply in the pass alpha themselves when drawn.
  for (glyph_t& entry : entries) entry.box->set_color(color).set_alpha(alpha);
}

void image_text_t::predraw(const draw::state_t& state) {
  bool forced = false;
  if (built_content_ != content_revision) {
    built_content_ = content_revision;
    build_content();
    // New boxes have neither their position nor their colour yet, so a content build forces both
    // later stages.
    forced = true;
  }
  if (forced || built_geometry_ != geometry_revision) {
    built_geometry_ = geometry_revision;
    build_geometry();
    forced = true;
  }
  if (forced || built_color_ != color_revision) {
    built_color_ = color_revision;
    build_color();
  }
  // Runs after the stages above so that the boxes build their quads from the positions just set.
  for (glyph_t& entry : entries) entry.box->predraw(state);
}

void image_text_t::draw(const draw::state_t& state) {
  if (round) {
    for (glyph_t& entry : entries) entry.box->draw(state);
    return;
  }
  // With rounding off, linear filtering is requested before the boxes are drawn; the keeper stays
  // in scope until the last one is done.
  graphic::texture_filter_keeper_t filter(D3DTEXF_LINEAR);
  for (glyph_t& entry : entries) entry.box->draw(state);
}

}  // namespace plovik::widget
