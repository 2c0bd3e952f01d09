#include "battle/interface/guide/operation_guides.h"

#include <algorithm>

#include "battle/interface/manual/manual_draw.h"

namespace plovik::Interface {

operation_guide_list_t& operation_guides() {
  static operation_guide_list_t guides;
  return guides;
}

void replace_operation_guides(bool show, float vertical, double fade_seconds) {
  close_operation_guides(fade_seconds);
  if (show) operation_guides().push_back(std::make_shared<manual_draw_t>(vertical, fade_seconds));
}

bool is_operation_guide_shown() {
  const operation_guide_list_t& guides = operation_guides();
  return std::any_of(guides.begin(), guides.end(), [](const auto& guide) { return guide && guide->shown(); });
}

void close_operation_guides(double fade_seconds) {
  // A second close would restart the fade-out of a panel already going.
  for (const auto& guide : operation_guides())
    if (guide && guide->shown()) guide->hide(fade_seconds);
}

void draw_operation_guides() {
  operation_guide_list_t& guides = operation_guides();
  for (auto it = guides.begin(); it != guides.end();) {
    manual_draw_t* guide = it->get();
    if (!guide || !guide->step()) {
      it = guides.erase(it);
      continue;
    }
    guide->draw();
    ++it;
  }
}

void flush_operation_guides() {
  // Closed at once a panel has nothing left to show, so none needs the
  // frame's pass before it goes.
  close_operation_guides(0.0);
  operation_guides().clear();
}

}  // namespace plovik::Interface
