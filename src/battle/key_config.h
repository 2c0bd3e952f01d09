// The battle's process-wide key configuration: each input role bound to a
// keyboard key and a pad button, the two direction sets and the ten
// shortcuts; its stored file, the checks that say whether a key may be bound
// and which roles already use it, and the display text of a bound key.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "plib/basic_string.h"

namespace plovik::battle {
struct device_frame_t;
}

namespace plovik::data::KEYCFG {

// The devices a key-state query may read.
struct devices_t {
  uint8_t keyboard = 1;
  uint8_t pad = 1;
};

// One binding: a DirectInput scan code (0 none) and the pad button + 1 (0
// none), with the links to the bindings that share its key on each device.
struct overlapable_t {
  // Two bindings sharing a key on one device, owned by both: state 0 idle,
  // 1 armed (down, not used yet), 2 consumed (a held role used it).
  struct overlap_t {
    int16_t key = 0;
    int16_t state = 0;
  };

  overlapable_t() = default;
  overlapable_t(uint8_t key_code, uint8_t pad_button) : key(key_code), button(pad_button) {}

  uint8_t key = 0;
  uint8_t button = 0;
  std::vector<std::shared_ptr<overlap_t>> key_overlaps;
  std::vector<std::shared_ptr<overlap_t>> pad_overlaps;

  // Equal bindings bind the same key and button; the links do not count.
  friend bool operator==(const overlapable_t& a, const overlapable_t& b) {
    return a.key == b.key && a.button == b.button;
  }

  // Key-state queries over one device frame (device 1 keyboard, 2 pad).
  bool pressed(const battle::device_frame_t& frame, devices_t devices);
  bool held(const battle::device_frame_t& frame, devices_t devices, bool force = false);
  bool triggered(const battle::device_frame_t& frame, devices_t devices, bool force = false);
  bool released_alone(const battle::device_frame_t& frame, int32_t device);
  void update_overlaps(const battle::device_frame_t& frame, int32_t device, bool allowed, bool fired);
  void consume(const battle::device_frame_t& frame, devices_t devices);
  // Device 1, 2, or -1 for both.
  void set_overlap_states(int32_t device, int16_t state);
};

}  // namespace plovik::data::KEYCFG

namespace plovik::battle {

using key_binding_t = data::KEYCFG::overlapable_t;

// The devices of a binding.
constexpr int32_t kKeyboardDevice = 1;
constexpr int32_t kPadDevice = 2;

// The arrow keys as the first direction set binds them by default: left,
// up, right, down, low byte first (DirectInput codes).
constexpr uint32_t kDefaultDirections = 0xCBu | 0xC8u << 8 | 0xCDu << 16 | 0xD0u << 24;

// The number the key configuration file has among the save files.
constexpr int32_t kKeyConfigFileNumber = 910;

class key_config_t {
 public:
  // The answer of a binding check: whether the key may be bound at all, and
  // the other document codes already using it, ascending, without repeats.
  struct check_t {
    bool allowed = true;
    std::vector<int32_t> codes;
    friend bool operator==(const check_t&, const check_t&) = default;
  };

  // The default bindings, linked.
  key_config_t();
  // A copy gets links of its own: two records never share overlap objects.
  key_config_t(const key_config_t& other);
  key_config_t& operator=(const key_config_t& other);
  virtual ~key_config_t() = default;

  // The process-wide record: built on first use with the defaults, then
  // overwritten from the stored file; a double installed for tests wins.
  static key_config_t& instance();
  // Puts `config` (not owned) in place of the process-wide record; null
  // goes back to the record.
  static void install(key_config_t* config);
  // Forgets the built record, so the next use reads the file again (tests).
  static void reset_instance();

  // Writes the record to its file (safe write, flushed); false when that failed.
  virtual bool save();
  // Replaces the bindings by the defaults overlaid with what `bytes` holds; a
  // document that cannot be used leaves the defaults, false then. Either way
  // the bindings are linked again.
  bool load(std::span<const uint8_t> bytes);
  // Reads the stored file; false (defaults kept) when it is absent or damaged;
  // linked again as `load`.
  bool load_file();
  // The stored form: a pdl array of (code, value) pairs.
  std::vector<uint8_t> encode() const;

  // The direction byte of codes 50 to 57 (50-53 the first set's left, up,
  // right, down; 54-57 the second set's); null for any other code.
  uint8_t* direction_key(int32_t code);
  uint8_t direction_key(int32_t code) const;
  // The first binding with a document code, among bindings 0 to 4, then 5 to
  // 13, then the shortcuts; null when none has it. Code 5 is binding 4.
  key_binding_t* binding(int32_t code);
  const key_binding_t* binding(int32_t code) const;

  // The display text of the key bound to a code on a device (1 keyboard, 2
  // pad); empty for code 0, another device or a code no binding has.
  string_t key_text(int32_t code, int32_t device) const;
  // May `key` be bound to `code` on the keyboard, and which codes use it.
  check_t check_key(int32_t code, uint8_t key) const;
  // The same for pad button `button` (0-based): always allowed.
  check_t check_button(int32_t code, int32_t button) const;
  // Whether a keyboard code may never be bound.
  static bool reserved(uint8_t key);
  // The document code of bindings[index]: 1 to 5, then 5 to 13.
  static constexpr int32_t code_of(size_t index) {
    return static_cast<int32_t>(index <= 4 ? index + 1 : index);
  }

  using devices_t = data::KEYCFG::devices_t;
  // The devices a query reads: the keyboard unless `debug_gate` holds; the
  // pad with the keyboard, unless a pad shortcut modifier is held.
  static devices_t devices(const device_frame_t& frame, bool debug_gate);
  // Empties every binding's links, then links the bindings that share a key.
  void rebuild_overlaps();

  // Bindings 0 to 13 (codes 1, 2, 3, 4, 5, 5, 6, ... 13).
  std::array<key_binding_t, 14> bindings{};
  // Two sets of four direction keys, low byte first: left, up, right, down.
  std::array<uint32_t, 2> directions{};
  // Shortcuts 1 to 10 (codes 100 to 109).
  std::array<key_binding_t, 10> shortcuts{};

 private:
  // The defaults with every binding's links emptied.
  void set_defaults();
  // `load` before the links are rebuilt.
  bool read(std::span<const uint8_t> bytes);
  // Codes that use the key (keyboard) or button + 1 (pad) for a check.
  check_t users(int32_t code, uint8_t value, bool keyboard) const;
};

// The display texts of bound keys.
class key_text_table_t {
 public:
  // The text of the binding of `action` on `device` (1 keyboard, 2 pad);
  // empty when the action has none there.
  string_t text(int32_t device, int32_t action) const;
  // The keyboard layout value: the key codes bound to the first direction
  // set (left, up, right, down, low byte first); kDefaultDirections while
  // the arrow keys are bound.
  uint32_t keyboard_layout() const;
};

}  // namespace plovik::battle
