// A radar widget that records the modes set on it: the mode set last (0
// counts as 2), 1 without a map.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/radar_widget.h"

namespace battle_test {

class radar_double_t : public plovik::Interface::radar_widget_t {
 public:
  int32_t mode() const override {
    if (!has_map) return 1;
    return shown == 0 ? 2 : shown;
  }
  void set_mode(int32_t mode) override {
    shown = mode;
    sets.push_back(mode);
  }
  int32_t shown = 2;
  bool has_map = true;
  std::vector<int32_t> sets;
};

}  // namespace battle_test
