// What a change to a valet brought (rank, youkon, level, abilities unlocked,
// master skills learned), told to the player in one notice: the valet menus
// take a snapshot before the change and report against it afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/queries.h"

namespace plovik::camp {

class system_t;

// A valet's state as the report compares it.
struct valet_snapshot {
  valet_snapshot() = default;
  explicit valet_snapshot(int32_t valet);

  int32_t level = 0;  // 0 when the valet is not in the valet map
  int32_t rank = 0;   // youriki rank ("ryriki"), 0 when absent
  data::master_list_t masters;
  std::array<int32_t, 4> youkon{};
};

// The valet, its state before the change, and the viewer handles (its
// balloon, the youkon table) the caller wants kept until the notice closes.
struct valet_change_t {
  int32_t valet = 0;
  valet_snapshot before;
  std::vector<std::shared_ptr<void>> handles;
};

// The notice's text for the change from `before` to `after`; empty when
// nothing worth telling changed.
std::string valet_change_text(int32_t valet, const valet_snapshot& before, const valet_snapshot& after);

// Compares the record's snapshot with the valet now and shows the result.
// Without anything to tell, the handles are dropped, `done` runs at once and
// the handle is empty; otherwise the notice keeps the handles and runs
// `done` when it closes.
std::shared_ptr<void> report_valet_change(valet_change_t& record, double delay, system_t& system,
                                          std::function<void()> done);

}  // namespace plovik::camp
