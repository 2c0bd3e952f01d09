// The key configuration's live half: the links between bindings that share a
// key, the devices a query may read, and the per-poll key-state queries.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "battle/key_config.h"
#include "battle/scene/device_frame.h"
#include "core/input/key_codes.h"

namespace plovik::data::KEYCFG {

namespace key_state_local {

using battle::device_frame_t;
using battle::kKeyboardDevice;
using battle::kPadDevice;
using overlaps_t = std::vector<std::shared_ptr<overlapable_t::overlap_t>>;

// Answers, poll by poll, whether a binding is pressed, held or triggered, and settles which of two
// bindings gets a key they share. rebuild_overlaps ties a held role and a pressed role on the same
// key to one shared overlap, whose state is 0 when idle, 1 once triggered has seen the key down,
// and 2 when the press is spent. A query made for one role changes that state, and the other role
// reads it on its next query. The links must be rebuilt after a key changes, since an overlap
// keeps its own copy of the key.
constexpr uint32_t kPadModifierBits = 1u << 16 | 1u << 17;

// One key byte now and at the previous poll.
struct edge_t {
  bool now = false;
  bool before = false;
  bool pressed() const { return now && !before; }
  bool released() const { return before && !now; }
};

edge_t key_edge(const device_frame_t& frame, uint8_t code) {
  return {device_frame_t::down(frame.keys[code]), device_frame_t::down(frame.keys_previous[code])};
}

// A keyboard key or its other-hand twin passes a test.
template <typename Test>
bool key_test(const device_frame_t& frame, uint8_t code, Test test) {
  // Each twin has its own edge, so pressing one while the other is already held still counts as a
  // press.
  if (test(key_edge(frame, code))) return true;
  const uint8_t twin = GetTwinKeyCode(code);
  return twin != 0 && test(key_edge(frame, twin));
}

// A pad field holds the button number + 1: 0 (none) is never down, nor is a
// button the frame does not hold.
bool pad_test(const device_frame_t& frame, int32_t field, bool (*test)(const edge_t&)) {
  // The upper bound is inclusive because the field is one above the index: with 12 buttons, field
  // 12 reads index 11 and field 13 is refused.
  if (field <= 0 || static_cast<size_t>(field) > frame.pad.size()) return false;
  const auto index = static_cast<size_t>(field - 1);
  return test(
      edge_t{device_frame_t::down(frame.pad[index]), device_frame_t::down(frame.pad_previous[index])});
}

bool is_down(const edge_t& e) { return e.now; }
bool is_pressed(const edge_t& e) { return e.pressed(); }
bool is_released(const edge_t& e) { return e.released(); }

// A key (keyboard code, or pad button + 1) on a device passes a test.
bool test_on(const device_frame_t& frame, int32_t device, int32_t key, bool (*test)(const edge_t&)) {
  if (device == kKeyboardDevice) return key_test(frame, static_cast<uint8_t>(key), test);
  return pad_test(frame, key, test);
}

// Overlaps not yet consumed whose key is down become consumed, whatever the
// devices allow: a press the role did not take is spent for the pressed role.
void spend_down(const device_frame_t& frame, int32_t device, const overlaps_t& overlaps) {
  for (const auto& overlap : overlaps)
    if (overlap->state != 2 && test_on(frame, device, overlap->key, is_down)) overlap->state = 2;
}

}  // namespace key_state_local

using namespace key_state_local;

// A press that is taken returns before spend_down, so the overlaps keep their state; only a failed
// query spends the keys that are down.
bool overlapable_t::pressed(const device_frame_t& frame, devices_t devices) {
  if (devices.keyboard && test_on(frame, kKeyboardDevice, key, is_pressed)) return true;
  if (devices.pad && test_on(frame, kPadDevice, button, is_pressed)) return true;
  spend_down(frame, kKeyboardDevice, key_overlaps);
  spend_down(frame, kPadDevice, pad_overlaps);
  return false;
}

bool overlapable_t::held(const device_frame_t& frame, devices_t devices, bool force) {
  // A forced hold answers before the spending below, so it leaves the overlaps as they were.
  if (force) return true;
  if (devices.keyboard && test_on(frame, kKeyboardDevice, key, is_down)) return true;
  if (devices.pad && test_on(frame, kPadDevice, button, is_down)) return true;
  spend_down(frame, kKeyboardDevice, key_overlaps);
  spend_down(frame, kPadDevice, pad_overlaps);
  return false;
}

void overlapable_t::consume(const device_frame_t& frame, devices_t devices) {
  const auto mark = [&](int32_t device, bool allowed, const overlaps_t& overlaps) {
    for (const auto& overlap : overlaps) {
      // A spent overlap stays spent here even after its key goes up; update_overlaps or
      // set_overlap_states brings it back.
      if (overlap->state == 2) continue;
      // Anything not spent falls to 0, which also disarms an overlap in state 1, so its later
      // release does not trigger.
      overlap->state = allowed && test_on(frame, device, overlap->key, is_down) ? 2 : 0;
    }
  };
  mark(kKeyboardDevice, devices.keyboard != 0, key_overlaps);
  mark(kPadDevice, devices.pad != 0, pad_overlaps);
}

bool overlapable_t::released_alone(const device_frame_t& frame, int32_t device) {
  const overlaps_t& overlaps = device == kKeyboardDevice ? key_overlaps : pad_overlaps;
  // With no shared key there is nothing to wait for, so the binding fires on the press itself
  // instead of on the release.
  if (overlaps.empty()) return test_on(frame, device, device == kKeyboardDevice ? key : button, is_pressed);
  bool released = false;
  for (const auto& overlap : overlaps) {
    // State 0 was not seen down by triggered and state 2 was spent by another role, so neither may
    // fire on release.
    if (overlap->state != 1) continue;
    // Tested before the release, and for both twins: letting go of one twin while the other is
    // down gives a release edge that must not fire yet. One armed key still down also overrides a
    // release already found in this loop.
    if (test_on(frame, device, overlap->key, is_down)) return false;
    if (test_on(frame, device, overlap->key, is_released)) released = true;
  }
  return released;
}

void overlapable_t::update_overlaps(const device_frame_t& frame, int32_t device, bool allowed, bool fired) {
  for (const auto& overlap : device == kKeyboardDevice ? key_overlaps : pad_overlaps) {
    // State 2 survives while the key stays down, so a spent press cannot be armed again until the
    // key is up. Example: down gives 0 to 1, the next poll with the key up fires and returns it to
    // 0.
    if (fired || !allowed || !test_on(frame, device, overlap->key, is_down))
      overlap->state = 0;
    else if (overlap->state == 0)
      overlap->state = 1;
  }
}

bool overlapable_t::triggered(const device_frame_t& frame, devices_t devices, bool force) {
  // The states must be read before update_overlaps runs, because on the release poll the key is no
  // longer down and the update would clear the 1 that lets it fire.
  const bool fired = force || (devices.keyboard && released_alone(frame, kKeyboardDevice)) ||
                     (devices.pad && released_alone(frame, kPadDevice));
  update_overlaps(frame, kKeyboardDevice, devices.keyboard != 0, fired);
  update_overlaps(frame, kPadDevice, devices.pad != 0, fired);
  return fired;
}

// Device -1 addresses both devices. The overlaps are shared, so the bindings linked to this one
// see the new state too.
void overlapable_t::set_overlap_states(int32_t device, int16_t state) {
  if (device == kKeyboardDevice || device == -1)
    for (const auto& overlap : key_overlaps) overlap->state = state;
  if (device == kPadDevice || device == -1)
    for (const auto& overlap : pad_overlaps) overlap->state = state;
}

}  // namespace plovik::data::KEYCFG

namespace plovik::battle {

key_config_t::devices_t key_config_t::devices(const device_frame_t& frame, bool debug_gate) {
  devices_t devices;
  devices.keyboard = debug_gate ? 0 : 1;
  const bool modifier_held =
      frame.pad_present && (frame.pad_flags & data::KEYCFG::key_state_local::kPadModifierBits);
  // The debug gate closes both devices, while a modifier held on the pad closes the pad alone.
  // Either of the two flag bits is enough.
  devices.pad = devices.keyboard && !modifier_held ? 1 : 0;
  return devices;
}

void key_config_t::rebuild_overlaps() {
  for (std::span<key_binding_t> list :
       {std::span<key_binding_t>(bindings), std::span<key_binding_t>(shortcuts)})
    for (key_binding_t& b : list) {
      // Cleared in a pass of its own before any linking, since link appends to both sides and a
      // rebuild would otherwise pile up old overlaps.
      b.key_overlaps.clear();
      b.pad_overlaps.clear();
    }
  // The held roles (codes 1 to 5) against the pressed ones (codes 5 to 13
  // and the shortcuts); binding 4 and binding 5 share code 5 and are one role.
  const auto link = [](key_binding_t& held, int32_t held_code, key_binding_t& other, int32_t other_code,
                       int32_t device) {
    const uint8_t value = device == kKeyboardDevice ? held.key : held.button;
    // Keys are compared exactly, without their twins, so bindings on the left and right versions
    // of a key are not linked.
    if (other_code == held_code || (device == kKeyboardDevice ? other.key : other.button) != value) return;
    auto overlap = std::make_shared<key_binding_t::overlap_t>();
    overlap->key = value;
    auto& held_list = device == kKeyboardDevice ? held.key_overlaps : held.pad_overlaps;
    auto& other_list = device == kKeyboardDevice ? other.key_overlaps : other.pad_overlaps;
    // Both lists hold the same object, which is how a state set through one binding reaches the
    // other.
    held_list.push_back(overlap);
    other_list.push_back(std::move(overlap));
  };
  for (size_t a = 0; a <= 4; ++a) {
    key_binding_t& held = bindings[a];
    for (int32_t device : {kKeyboardDevice, kPadDevice}) {
      // Zero means unbound; without this check two unbound roles would count as sharing a key.
      if ((device == kKeyboardDevice ? held.key : held.button) == 0) continue;
      for (size_t b = 5; b < bindings.size(); ++b) link(held, code_of(a), bindings[b], code_of(b), device);
      // Shortcut codes start at 100, clear of the held codes, so the same-role test in link does
      // not skip a shortcut.
      for (size_t s = 0; s < shortcuts.size(); ++s)
        link(held, code_of(a), shortcuts[s], 100 + static_cast<int32_t>(s), device);
    }
  }
}

}  // namespace plovik::battle
