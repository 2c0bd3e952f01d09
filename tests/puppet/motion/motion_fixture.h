// A figure body for the motion tests: the test's own puppet table and a fake
// holder, with a clean motion state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "puppet/body/implement.h"
#include "puppet/motion/anime.h"
#include "puppet/motion/base_requests.h"
#include "puppet/support/fake_holder.h"
#include "puppet/table/puppet_table.h"

namespace plovik::puppet::testing {

// Segment codes the tests use most.
inline constexpr int32_t kTimed = kSegmentDuration | kSegmentName;
inline constexpr int32_t kCounted = kSegmentCount | kSegmentName;

inline anime_part_t segment(int32_t code, const char* name = nullptr, double amount = 0, int32_t count = 0,
                            double start = 0) {
  anime_part_t part;
  part.code = code;
  part.amount = amount;
  part.count = count;
  part.start = start;
  if (name) part.name = name;
  return part;
}

// A definition as the table reader leaves it: not compiled yet.
inline anime_inf_t& define(table_entry_t& entry, const char* name, std::vector<anime_part_t> parts) {
  auto& motion = entry.motions[name];
  if (!motion) motion = std::make_shared<anime_inf_t>();
  if (!motion->source) motion->source = std::make_unique<anime_source_t>();
  if (!parts.empty())
    motion->source->segments = std::make_shared<std::vector<anime_part_t>>(std::move(parts));
  return *motion;
}

class motion_body_t {
 public:
  static constexpr int32_t kKind = 'S';
  static constexpr const char* kName = "UNIT\\CH001";

  // Table entries are filled before `make`, through `entry()`.
  table_entry_t& entry() { return table->entry(kKind, kName); }
  table_entry_t& kind_default() { return table->entry(kKind, name_t()); }

  // The body, its holder playing `lengths`; with `base` the figure's lifelong
  // "BASIC" and "STAND" requests are placed.
  implement_t& make(std::map<std::string, double> lengths, bool base = true) {
    {
      fake_holder_factory_t factory(lengths);
      body = std::make_shared<implement_t>(nullptr, kKind, kName, 1.0f, false);
    }
    body->basic_request.reset();
    body->stand_request.reset();
    body->motion = motion_state_t{};
    body->table = table;
    body->entry = &entry();
    auto own = std::make_unique<fake_holder_t>(std::move(lengths));
    holder = own.get();
    body->holder = std::move(own);
    if (base) request_base_motions(*body);
    return *body;
  }

  // One frame as the body runs it: the follow-up hold counts down, then the
  // motion steps.
  void step(double dt) {
    body->count_down_follow(dt);
    body->step_motion(dt);
  }

  std::string playing() const { return holder->current; }
  bool locked() const { return body->motion.running && body->motion.running->locked; }

  std::shared_ptr<puppet_table_t> table = std::make_shared<puppet_table_t>();
  std::shared_ptr<implement_t> body;
  fake_holder_t* holder = nullptr;
};

}  // namespace plovik::puppet::testing
