// The puppet table reader over decoded outside bytes: every entry read is
// walked (motions, their segments, marks and events, attachment names and
// shadow points), so whatever the reader kept is touched once.
#include "puppet/table/puppet_table.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "plib/log.h"
#include "puppet/events/event.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  const auto table = plovik::puppet::read_puppet_table(std::span<const uint8_t>(data, size));
  volatile size_t sink = 0;
  for (const auto& [kind, figures] : table->kinds) {
    for (const auto& [name, entry] : figures) {
      sink = sink + static_cast<size_t>(kind) + name.size() + entry.locater_names.size();
      for (int32_t point : entry.shadow_points) sink = sink + static_cast<size_t>(point);
      for (const auto& [motion_name, motion] : entry.motions) {
        sink = sink + motion_name.size() + motion->follow_up.size() + motion->events.size();
        if (motion->source && motion->source->segments)
          for (const auto& part : *motion->source->segments)
            sink = sink + static_cast<size_t>(part.code) + static_cast<size_t>(part.count) + part.name.size();
      }
    }
  }
  return 0;
}
