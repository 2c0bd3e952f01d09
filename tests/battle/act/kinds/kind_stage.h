// A stage for one kind's body on the recording screen: the chain point is a
// node started on the first queue, a probe command is chained after the node
// the body yields, and the screen's calls are read back in the order they
// start.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/kinds/bodies.h"
#include "core/driver/driver.h"
#include "support/battle_screen_double.h"

namespace kind_stage {

using plovik::battle::act::node_ptr;
using waves_t = std::vector<std::vector<std::string>>;

// What later orders chain on: a log line "next" after the yielded node.
inline const char* const kProbe = R"(log("next"))";

template <class Screen>
class basic_stage_t {
 public:
  basic_stage_t() : after(std::make_shared<plovik::driver::dummy_t>()) {
    plovik::driver::push(screen.driver_a(), after);
  }

  template <class K>
  node_ptr play(K& order) {
    return yield(plovik::battle::act::body(order, screen, after));
  }

  node_ptr yield(node_ptr node) {
    yielded = std::move(node);
    plovik::driver::push(yielded, screen.log("next"));
    return yielded;
  }

  // The calls as "name(arguments)", grouped by when they start: first those
  // chained right after the chain point, then each group that starts as the
  // group before finishes. A call that is no command joins the group after
  // the commands that made it.
  waves_t waves() {
    waves_t out;
    std::vector<bool> taken;
    for (;;) {
      screen.advance();
      taken.resize(screen.records.size(), false);
      std::vector<std::string> wave;
      for (size_t i = 0; i < screen.records.size(); ++i) {
        const auto& record = screen.records[i];
        if (taken[i] || (!record.queue && !record.finished)) continue;
        taken[i] = true;
        wave.push_back(record.name + "(" + record.arguments + ")");
      }
      if (wave.empty()) return out;
      out.push_back(std::move(wave));
      screen.finish_started();
    }
  }

  Screen screen;
  node_ptr after;
  node_ptr yielded;
};
using stage_t = basic_stage_t<test_support::battle_screen_double_t>;

}  // namespace kind_stage
