// Title items made from the item and animation files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"
#include "system/title_cells.h"
#include "system/title_data.h"
#include "system/title_device_services.h"
#include "system/title_records.h"
#include "system/title_resource_path.h"
#include "system/title_state.h"

namespace {

using L = title_item_layout;
namespace layout = plovik::layout;

// The slot owns the title state. Being a function-local static, it is built on first use, and
// CurrentTitleState and ResetTitleState both go through it.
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
    // "%%" prints a plain percent sign and takes no argument, so it isn't counted.
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // The end of the text is tested first because strchr would also match the terminating zero.
    // "%s", "%ld" and "%*d" are refused here: FormatTitleName passes exactly one int.
    if (!*p || !std::strchr("diuxXo", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// Screen pixels of a logical length, kept inside the int range.
int32_t clamp32(double value) {
  // The negated test also catches NaN, which fails every comparison. Casting a NaN or an
  // out-of-range double to an integer is undefined.
  if (!(value > INT32_MIN)) return INT32_MIN;
  if (value >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}
// Truncates toward zero: at a scale of 1.5, 101 becomes 151 and −101 becomes −151.
int32_t scaled(int64_t value) { return clamp32(std::trunc(double(value) * SceneScale)); }

// Builds the item for one cell of a record and adds it to the state only after its named pictures
// have loaded. On failure the unfinished item is destroyed and releases the pictures it already
// holds; items of earlier cells stay in the state.
bool make_item(TitleState& state, const title_cell_t& cell, const std::vector<TitleAnimation>& animations) {
  const uint8_t* r = cell.record;
  const int32_t i = cell.i, j = cell.j;
  auto item = std::make_unique<TitleItem>();
  item->id = layout::read(r, L::id);
  item->layer = layout::read(r, L::layer);
  item->flags = layout::read(r, L::flags);
  // Damaged records may hold any numbers: the sums are formed wide.
  const int64_t width = layout::read(r, L::cell_width), height = layout::read(r, L::cell_height);
  // The index is widened before the multiplication so the product can't overflow. With x 100,
  // step_x 50 and i 2 the logical left is 200.
  const int64_t left = layout::read(r, L::x) + int64_t(i) * layout::read(r, L::step_x);
  const int64_t top = layout::read(r, L::y) + int64_t(j) * layout::read(r, L::step_y);
  item->destination.left = clamp32(double(scaled(left)) + SceneRect.left);
  item->destination.top = clamp32(double(scaled(top)) + SceneRect.top);
  // The size is scaled on its own and added to the finished left edge, so all cells of a record
  // are equally large. At scale 1.5 with a scene left of 0, left 101 and width 101 give 151 to
  // 302; scaling the sum 202 would give 303.
  item->destination.right = clamp32(double(item->destination.left) + scaled(width));
  item->destination.bottom = clamp32(double(item->destination.top) + scaled(height));
  for (size_t k = 0; k < 3; ++k) {
    RECT& source = item->sources[k];
    // Each cell takes its own block of the picture, in unscaled picture pixels: source x 10, width
    // 64 and i 2 give 138 to 202.
    source.left = clamp32(double(layout::read(r, L::source, 2 * k)) + double(i) * double(width));
    source.top = clamp32(double(layout::read(r, L::source, 2 * k + 1)) + double(j) * double(height));
    source.right = clamp32(double(source.left) + double(width));
    source.bottom = clamp32(double(source.top) + double(height));
  }
  item->script = std::string(layout::read(r, L::script));
  if (item->script == "*") item->script = "title";
  item->label = std::string(layout::read(r, L::label));
  item->result = cell.result;
  item->right_value = cell.right;
  item->name_index = cell.name_index;
  for (size_t k = 0; k < 3; ++k) {
    item->picture_names[k] = std::string(layout::read(r, L::picture[k]));
    // A look without a name keeps a null picture and is no error.
    if (item->picture_names[k].empty()) continue;
    D3DTexture* picture = TitleDeviceServices().LoadPicture(item->picture_names[k].c_str());
    if (!picture) return false;
    item->pictures[k] = picture;
    // A source past the picture wraps into it.
    RECT& source = item->sources[k];
    const int32_t w = picture->used_width, h = picture->used_height;
    if (w > 0 && h > 0) {
      // The far edges move by the same distance as the near ones, which keeps the size, and must
      // be changed before left and top are overwritten. In a picture 256 wide, 300 to 364 becomes
      // 44 to 108.
      const int64_t moved_left = source.left % w, moved_top = source.top % h;
      source.right = clamp32(double(source.right) + double(moved_left - source.left));
      source.bottom = clamp32(double(source.bottom) + double(moved_top - source.top));
      source.left = int32_t(moved_left);
      source.top = int32_t(moved_top);
    }
  }
  // Cells of one record share its id, so each of them gets its own copies of the matching
  // animations.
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

// The former state is destroyed with its items, so pointers from CurrentTitleState must not be
// kept across this call.
void ResetTitleState(std::unique_ptr<TitleState> state) { state_slot() = std::move(state); }

// "item%02d.dat" with 3 gives "item03.dat". A negative number, or a name without exactly one int
// conversion, returns the name untouched, with any "%%" still doubled.
std::string FormatTitleName(const char* name, int32_t number) {
  if (!name) return {};
  if (number < 0 || !single_integer_format(name)) return name;
  char buffer[264];
  std::snprintf(buffer, sizeof buffer, name, number);
  return buffer;
}

bool AddTitleItemsFromBytes(TitleState& state, const uint8_t* items, size_t item_size,
                            const uint8_t* animation_bytes, size_t animation_size) {
  if (!items) return false;
  const std::vector<TitleAnimation> animations = ReadTitleAnimations(animation_bytes, animation_size);
  return ForEachTitleCell(items, item_size,
                          [&](const title_cell_t& cell) { return make_item(state, cell, animations); });
}

// The item file is required. The animation file may be absent, but one that exists and is empty or
// unreadable fails the load before any item is added.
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
