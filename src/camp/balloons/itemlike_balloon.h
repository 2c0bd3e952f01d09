// The things the item-like lists ask of the camp's balloon: keeping it
// shown, keeping it translucent, a help page for a text id and a skill's page. Each goes
// through one entry here, so the lists never depend on how the balloon builds
// its pages, and tests can watch the calls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "data/records.h"

namespace plovik::camp {

class balloon_viewer_t;

struct balloon_calls_t {
  std::function<std::shared_ptr<void>(balloon_viewer_t&)> show;
  std::function<std::shared_ptr<void>(balloon_viewer_t&, bool system_windows)> sheer;
  std::function<std::shared_ptr<void>(balloon_viewer_t&, int32_t id)> help;
  std::function<std::shared_ptr<void>(balloon_viewer_t&, int32_t id, const std::array<int32_t, 2>* key,
                                      data::skill_record_t record)>
      skill;
};

// The entries in use; a reset puts back the viewer's own operations.
balloon_calls_t& balloon_calls();
void reset_balloon_calls();

std::shared_ptr<void> balloon_show(balloon_viewer_t& viewer);
std::shared_ptr<void> balloon_sheer(balloon_viewer_t& viewer, bool system_windows);
std::shared_ptr<void> balloon_help(balloon_viewer_t& viewer, int32_t id);
// `key` is the row's shortcut key, or null.
std::shared_ptr<void> balloon_skill(balloon_viewer_t& viewer, int32_t id, const std::array<int32_t, 2>* key,
                                   data::skill_record_t record);

}  // namespace plovik::camp
