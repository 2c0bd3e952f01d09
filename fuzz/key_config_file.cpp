// The key configuration file "save\save910.dat": a damaged document gives
// the default keys, and whatever loads is written back in the same form. The
// bindings it loads are linked and every key-state query runs on device
// frames made of the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle/key_config.h"
#include "battle/scene/device_frame.h"
#include "fuzz_fail.h"

namespace {

using plovik::battle::device_frame_t;
using plovik::battle::key_binding_t;
using plovik::battle::key_config_t;

// The input read backwards and round, so a short document still fills a frame.
struct tail_reader_t {
  std::span<const uint8_t> data;
  size_t at = 0;
  uint8_t next() { return data.empty() ? 0 : data[data.size() - 1 - at++ % data.size()]; }
};

void next_poll(device_frame_t& frame, tail_reader_t& bytes) {
  frame.keys_previous = frame.keys;
  frame.pad_previous = frame.pad;
  for (uint8_t& k : frame.keys) k = bytes.next();
  for (uint8_t& b : frame.pad) b = bytes.next();
  frame.pad_flags = static_cast<uint32_t>(bytes.next()) << 16;
  frame.pad_present = (bytes.next() & 1) != 0;
  ++frame.poll;
}

// Each link joins two bindings on their common key and stays within its states.
void check_links(key_config_t& config) {
  const auto check = [](const key_binding_t& b, int device) {
    for (const auto& overlap : device == 1 ? b.key_overlaps : b.pad_overlaps) {
      if (overlap.use_count() != 2) fuzz_support::fail("a link not held by exactly two bindings");
      if (overlap->key != (device == 1 ? b.key : b.button)) fuzz_support::fail("a link on another key");
      if (overlap->state < 0 || overlap->state > 2) fuzz_support::fail("a link state out of range");
    }
  };
  for (std::span<const key_binding_t> list :
       {std::span<const key_binding_t>(config.bindings), std::span<const key_binding_t>(config.shortcuts)})
    for (const key_binding_t& b : list) {
      check(b, 1);
      check(b, 2);
    }
}

void run_queries(key_config_t& config, const device_frame_t& frame, uint8_t choice) {
  const key_config_t::devices_t devices = key_config_t::devices(frame, (choice & 1) != 0);
  if (devices.pad && !devices.keyboard) fuzz_support::fail("the pad allowed without the keyboard");
  const bool force = (choice & 2) != 0;
  for (std::span<key_binding_t> list :
       {std::span<key_binding_t>(config.bindings), std::span<key_binding_t>(config.shortcuts)})
    for (key_binding_t& b : list) {
      b.pressed(frame, devices);
      if (b.held(frame, devices, force) != (force || b.held(frame, devices))) fuzz_support::fail("held");
      b.released_alone(frame, 1);
      b.released_alone(frame, 2);
      b.update_overlaps(frame, 1 + (choice >> 2 & 1), (choice & 8) != 0, (choice & 16) != 0);
      b.consume(frame, devices);
      const bool fired = b.triggered(frame, devices, force);
      if (force && !fired) fuzz_support::fail("a forced trigger did not fire");
    }
  check_links(config);
  const int32_t device = (choice >> 5 & 3) == 3 ? -1 : (choice >> 5 & 3);
  config.bindings[2].set_overlap_states(device, static_cast<int16_t>(choice >> 7));
  check_links(config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  key_config_t config;
  const bool used = config.load(std::span<const uint8_t>(data, size));
  if (!used && config.bindings != key_config_t().bindings)
    fuzz_support::fail("damaged file without defaults");
  key_config_t again;
  if (!again.load(config.encode()) || again.directions != config.directions ||
      again.shortcuts != config.shortcuts)
    fuzz_support::fail("the written form reads back otherwise");

  check_links(config);
  config.rebuild_overlaps();
  check_links(config);
  tail_reader_t bytes{std::span<const uint8_t>(data, size)};
  device_frame_t frame;
  for (int poll = 0; poll < 2; ++poll) {
    next_poll(frame, bytes);
    run_queries(config, frame, bytes.next());
  }
  return 0;
}
