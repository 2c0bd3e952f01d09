// The one place the item rows reach the balloon's item page.
#include "camp/item_rows.h"

namespace plovik::camp {

namespace {

// Until the balloon viewer builds item pages this shows none.
std::shared_ptr<void> viewer_page(balloon_viewer_t&, const data::item_t&, int32_t) { return nullptr; }

}  // namespace

item_balloon_fn& item_balloon_page() {
  static item_balloon_fn page = viewer_page;
  return page;
}

void reset_item_balloon_page() { item_balloon_page() = viewer_page; }

}  // namespace plovik::camp
