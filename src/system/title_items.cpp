// Title items made from the item and animation files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"
#include "system/title_data.h"
#include "system/title_records.h"
#include "system/title_services.h"
#include "system/title_state.h"

namespace {

using L = title_item_layout;
using A = title_animation_layout;
namespace layout = plovik::layout;

std::unique_ptr<TitleState>& state_slot() {
  static std::unique_ptr<TitleState> state;
  return state;
}

// Whether `name` holds exactly one int conversion (flags, width and precision
// allowed, no length modifier) and otherwise plain text or "%%".
bool single_integer_format(const char* name) {
  int conversions = 0;
  for (const char* p = name; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (!*p || !std::strchr("diuxXo", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

TitleAnimation read_animation(const uint8_t* r) {
  TitleAnimation a;
  a.item_id = layout::read(r, A::item_id);
  a.flags = layout::read(r, A::flags);
  a.start = layout::read(r, A::start);
  a.duration = layout::read(r, A::duration);
  a.elapsed = layout::read(r, A::elapsed);
  a.kind = layout::read(r, A::kind);
  a.easing = layout::read(r, A::easing);
  a.reverse = layout::read(r, A::reverse);
  for (size_t k = 0; k < 4; ++k) a.value[k] = layout::read(r, A::value, k);
  return a;
}

// The state of a name-tied cell's entry: 2 seen, 1 not seen, −1 hidden or
// missing. An entry without a flag byte counts as not seen.
int32_t tie_state(int32_t entry) {
  const TitleData& data = Title();
  if (entry < 0 || static_cast<size_t>(entry) >= data.names.size()) return -1;
  const std::string& text = data.names[size_t(entry)];
  if (!text.empty() && text[0] == '*') return -1;
  const bool seen = static_cast<size_t>(entry) < data.flag_bits.size() && data.flag_bits[size_t(entry)] != 0;
  return seen ? 2 : 1;
}

bool page_condition_holds(int32_t condition, int32_t page) {
  if (condition == 0) return true;
  if (condition > 0) return page == condition;
  return page != -condition;
}

int32_t scaled(int32_t value) { return static_cast<int32_t>(std::trunc(value * SceneScale)); }

// Makes one cell's item; false when a picture fails.
bool make_item(TitleState& state, const uint8_t* r, int32_t i, int32_t j, int32_t tie, int32_t result,
               int32_t right, int32_t name_index, const std::vector<TitleAnimation>& animations) {
  auto item = std::make_unique<TitleItem>();
  item->id = layout::read(r, L::id);
  item->layer = layout::read(r, L::layer);
  item->flags = layout::read(r, L::flags);
  const int32_t width = layout::read(r, L::cell_width), height = layout::read(r, L::cell_height);
  const int32_t left = layout::read(r, L::x) + i * layout::read(r, L::step_x);
  const int32_t top = layout::read(r, L::y) + j * layout::read(r, L::step_y);
  item->destination.left = scaled(left) + SceneRect.left;
  item->destination.top = scaled(top) + SceneRect.top;
  item->destination.right = item->destination.left + scaled(width);
  item->destination.bottom = item->destination.top + scaled(height);
  for (size_t k = 0; k < 3; ++k) {
    RECT& source = item->sources[k];
    source.left = layout::read(r, L::source, 2 * k) + i * width;
    source.top = layout::read(r, L::source, 2 * k + 1) + j * height;
    source.right = source.left + width;
    source.bottom = source.top + height;
  }
  item->script = std::string(layout::read(r, L::script));
  if (item->script == "*") item->script = "title";
  item->label = std::string(layout::read(r, L::label));
  item->result = tie == 1 ? -1 : result;
  item->right_value = right;
  item->name_index = name_index;
  for (size_t k = 0; k < 3; ++k) {
    item->picture_names[k] = std::string(layout::read(r, L::picture[k]));
    if (item->picture_names[k].empty()) continue;
    D3DTexture* picture = TitleServices().LoadPicture(item->picture_names[k].c_str());
    if (!picture) return false;
    item->pictures[k] = picture;
    // A source past the picture wraps into it.
    RECT& source = item->sources[k];
    const int32_t w = picture->used_width, h = picture->used_height;
    if (w > 0 && h > 0) {
      const int32_t moved_left = source.left % w, moved_top = source.top % h;
      source.right += moved_left - source.left;
      source.bottom += moved_top - source.top;
      source.left = moved_left;
      source.top = moved_top;
    }
  }
  for (const TitleAnimation& animation : animations)
    if (animation.item_id == item->id) item->animations.push_back(animation);
  state.items.push_back(std::move(item));
  return true;
}

}  // namespace

double TitleBusyTime = 0;

TitleItem::~TitleItem() {
  for (D3DTexture* picture : pictures)
    if (picture) picture->Release();
}

TitleState* CurrentTitleState() { return state_slot().get(); }

void ResetTitleState(std::unique_ptr<TitleState> state) { state_slot() = std::move(state); }

std::string FormatTitleName(const char* name, int32_t number) {
  if (!name) return {};
  if (number < 0 || !single_integer_format(name)) return name;
  char buffer[264];
  std::snprintf(buffer, sizeof buffer, name, number);
  return buffer;
}

bool AddTitleItemsFromBytes(TitleState& state, const uint8_t* items, size_t item_size, const uint8_t* animation_bytes,
                            size_t animation_size) {
  if (!items) return false;
  std::vector<TitleAnimation> animations;
  if (animation_bytes)
    for (size_t at = 0; at + A::size <= animation_size; at += A::size)
      animations.push_back(read_animation(animation_bytes + at));

  const int32_t page = GetTitlePage();
  for (size_t at = 0; at + L::size <= item_size; at += L::size) {
    const uint8_t* r = items + at;
    if (!page_condition_holds(layout::read(r, L::page), page)) continue;
    const int32_t layout_kind = layout::read(r, L::layout);
    const int32_t columns = layout::read(r, L::columns), rows = layout::read(r, L::rows);
    const int32_t inner_count = layout_kind == 1 ? columns : rows;
    const int32_t outer_count = layout_kind == 1 ? rows : columns;
    const int32_t max_cells = layout::read(r, L::max_cells);
    const int32_t tie = layout::read(r, L::name_tie);
    int32_t result = layout::read(r, L::result);
    int32_t right = layout::read(r, L::right_value);
    int32_t entry = page == 0 ? -1 : result;
    int32_t visited = 0;
    for (int32_t outer = 0; outer < outer_count && visited < max_cells; ++outer) {
      for (int32_t inner = 0; inner < inner_count && visited < max_cells; ++inner) {
        ++visited;
        int32_t cell_tie = 0;
        int32_t name_index = -1;
        bool make = true;
        if (tie != -1) {
          name_index = entry;
          cell_tie = tie_state(entry);
          if (entry != -1) ++entry;
          make = cell_tie == (tie & 0xFF);
        }
        if (make) {
          int32_t i = 0, j = 0;
          switch (layout_kind) {
            case 1: i = inner, j = outer; break;
            case 2: i = outer, j = inner; break;
            case 3: i = j = std::max(inner, outer); break;
            default: break;
          }
          if (!make_item(state, r, i, j, cell_tie, result, right, name_index, animations)) return false;
        }
        if (result != -1) ++result;
        if (right != -1) ++right;
      }
    }
  }
  return true;
}

bool LoadTitleItems(const char* item_name, int32_t number, const char* animation_name) {
  TitleState* state = CurrentTitleState();
  if (!state) return false;
  const std::string item_file = FormatTitleName(item_name, number);
  const std::string animation_file = FormatTitleName(animation_name, number);
  const char* item_path = TitleResourcePath(int32_t(RESOURCE_FOLDER::DATA), item_file);
  const loaded_file_t items = item_path ? LoadFileOwned(item_path) : loaded_file_t{};
  if (!items || items.size() == 0) return false;
  loaded_file_t animations;
  if (!animation_file.empty()) {
    const char* animation_path = TitleResourcePath(int32_t(RESOURCE_FOLDER::DATA), animation_file);
    if (animation_path && FileExists(animation_path)) {
      animations = LoadFileOwned(animation_path);
      if (!animations || animations.size() == 0) return false;
    }
  }
  return AddTitleItemsFromBytes(*state, items.data(), items.size(), animations ? animations.data() : nullptr,
                                animations.size());
}
