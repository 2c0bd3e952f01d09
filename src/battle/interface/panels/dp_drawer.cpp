/*
 * Keeps a segmented gauge and its number in step with a table of levels and an eased counter.
 * rebuild compares the table with what the pieces were made for and remakes only what differs; it
 * does not call redraw, which gives new pieces their alpha and value, so its result tells the
 * caller when that is due. advance steps the counter and redraws when the shown integer changes.
 */
#include "battle/interface/panels/dp_drawer.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "battle/interface/panels/panel_widgets.h"
#include "data/battle/btConfig.h"
#include "data/queries.h"
#include "plib/saturate.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

namespace {

const D3DXVECTOR2 kDpStart{-300.0f, 50.0f};
constexpr int32_t kGaugeBase = 1107;
constexpr int32_t kEmptyBase = 1108;
constexpr int32_t kOverlayFirst = 1200;
const D3DXVECTOR2 kGaugeAt{65.0f, 16.0f};
// kSegmentImages has one row for each count up to this one, and the overlay picture is chosen by
// count as well (1200 to 1202), so a higher limit needs more pictures in both.
constexpr size_t kMostSegments = 3;
// The segment pictures for one, two and three segments.
constexpr std::array<std::array<int32_t, 3>, 3> kSegmentImages{{{1203}, {1204, 1205}, {1206, 1207, 1208}}};
constexpr int32_t kDpFont = 2;
const D3DXVECTOR2 kDpNumberAt{100.0f, 15.0f};
constexpr float kDpNumberScale = 0.8f;
constexpr uint32_t kDivisorConfig = 40;
constexpr int32_t kDefaultDivisor = 100;

// Drawing layers inside the panel, whatever order the pieces are made in.
constexpr draw::priority_id kBaseLayer = 0;
constexpr draw::priority_id kSegmentLayer = 1;
constexpr draw::priority_id kOverlayLayer = 2;
constexpr draw::priority_id kNumberLayer = 3;

template <class W>
std::shared_ptr<W> layered(std::shared_ptr<W> widget, draw::priority_id layer) {
  widget->priority = layer;
  return widget;
}

}  // namespace

int32_t dp_divisor() {
  const int32_t divisor = battle::config_int(kDivisorConfig, kDefaultDivisor);
  return divisor > 0 ? divisor : kDefaultDivisor;
}

// The loss factor belongs to has_update_loss_t, which has no constructor taking it, so it is set
// in the body.
dp_drawer_t::dp_drawer_t(const std::shared_ptr<dp_drawer_t>& self, core::core_t* core, double loss)
    : movable_widgets_drawer_t(self, core, kDpStart, true) {
  loss_factor = loss;
}

bool dp_drawer_t::rebuild(std::shared_ptr<const info::devilinf_t> shown) {
  table = std::move(shown);
  // The set sorts by threshold and drops exact duplicates. Two entries with one threshold but
  // different values both stay, and the second then gets a segment of zero width.
  std::set<std::pair<int32_t, int32_t>> entries;
  if (table) entries.insert(table->levels.begin(), table->levels.end());
  const auto k = static_cast<int32_t>(entries.size());
  // Five entries give n = 2, and only the three lowest thresholds are used. No entries give n = 0,
  // so an overlay is still made for the empty panel.
  const int32_t new_n = std::min(std::max(k, 1), static_cast<int32_t>(kMostSegments)) - 1;
  const int32_t new_mode = k > 0 ? 1 : -1;
  std::vector<int32_t> used;
  if (new_mode == 1) {
    for (auto it = entries.begin(); it != entries.end() && used.size() <= static_cast<size_t>(new_n); ++it)
      used.push_back(it->first);
  }

  bool changed = false;
  // The base picture depends on the mode alone, and this test has to come before the block below
  // overwrites `mode`.
  if (new_mode != mode) {
    base = add(layered(make_picture(new_mode == 1 ? kGaugeBase : kEmptyBase, {0, 0}, 0.0), kBaseLayer));
    changed = true;
  }
  // A table with as many entries but other thresholds gets its segments
  // made again too: the old ranges would show a wrong fill.
  if (new_n != n || new_mode != mode || used != thresholds) {
    n = new_n;
    mode = new_mode;
    thresholds = std::move(used);
    overlay = add(layered(make_picture(kOverlayFirst + n, kGaugeAt, 0.0), kOverlayLayer));
    segments.clear();
    if (mode == -1) {
      maximum = 0;
      number.reset();
    } else {
      // Each segment starts where the one before ends: thresholds 100, 250 and 400 give the ranges
      // 0 to 100, 100 to 250 and 250 to 400. redraw can therefore pass the same value to all of
      // them.
      int32_t from = 0;
      for (size_t i = 0; i < thresholds.size(); ++i) {
        auto segment = std::make_shared<widget::image_gauge_t>(kSegmentImages[static_cast<size_t>(n)][i],
                                                               widget::kRight, kGaugeAt, 1.0f, 0.0);
        segment->set_range({static_cast<double>(from), static_cast<double>(thresholds[i])});
        segments.push_back(add(layered(std::move(segment), kSegmentLayer)));
        from = thresholds[i];
      }
      // Mode 1 means at least one entry, so the list is not empty here. Entries beyond the third
      // do not raise the maximum.
      maximum = thresholds.back();
      number = add(layered(make_number(kDpFont, kDpNumberAt, {0, 0}, 0.0, kDpNumberScale), kNumberLayer));
    }
    changed = true;
  }
  return changed;
}

void dp_drawer_t::redraw() {
  if (base) base->set_alpha(1.0);
  if (overlay) overlay->set_alpha(loss_factor);
  const int32_t value = counter.shown();
  for (const auto& segment : segments) segment->set_alpha(loss_factor).set_value(value);
  if (number) {
    // Widened to 64 bits first, as the product can exceed int32. A value of 250 with divisor 200
    // shows 125; a counter never set gives a negative percentage, which is shown as 0.
    const int64_t percent = static_cast<int64_t>(value) * 100 / dp_divisor();
    number->set_alpha(loss_factor)
        .set_number(saturate_int32(static_cast<double>(std::max<int64_t>(percent, 0))));
  }
}

int32_t dp_drawer_t::shown_value(int32_t dp) const {
  // std::clamp needs ordered bounds, hence the lower limit of 0 on the maximum.
  return mode < 0 ? 0 : std::clamp(dp, 0, std::max(maximum, 0));
}

void dp_drawer_t::advance(const inputter::state_t& state) {
  if (state.running && counter.step(state.step)) redraw();
  // Last: a panel sliding out ends itself here.
  movable_widgets_drawer_t::advance(state);
}

}  // namespace plovik::Interface
