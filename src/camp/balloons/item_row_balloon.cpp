// The one place the item rows reach the balloon's item page.
#include "camp/balloons/balloon_viewer.h"
#include "camp/menus/item_rows.h"

namespace plovik::camp {

namespace {

// The balloon's own item page.
std::shared_ptr<void> viewer_page(balloon_viewer_t& viewer, const data::item_t& item, int32_t delta) {
  return viewer.item(item, delta);
}

}  // namespace

item_balloon_fn& item_balloon_page() {
  static item_balloon_fn page = viewer_page;
  return page;
}

void reset_item_balloon_page() { item_balloon_page() = viewer_page; }

}  // namespace plovik::camp
