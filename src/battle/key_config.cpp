/*
 * Holds the key configuration in memory, converts it to and from its stored pair list, and answers
 * which codes share a key. Loading always starts from the defaults and lays the stored values over
 * them, so a missing or damaged file still gives usable keys. Overlap links are derived data: they
 * are not stored, and the constructors, assignment and both load paths rebuild them once the keys
 * are in place. A caller that edits a binding directly has to call rebuild_overlaps itself.
 */
#include "battle/key_config.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/input/key_codes.h"
#include "data/battle/btText.h"
#include "plib/archive.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "plib/safe_save.h"

namespace plovik::battle {

namespace {

// Bindings 0 to 13: (key, pad button number or -1).
struct default_binding_t {
  uint8_t key;
  int8_t button;
};
// Rows 4 and 5 are equal because both bindings have code 5. Buttons are 0-based here but stored
// plus 1, so button 1 becomes 2 and -1 becomes 0, meaning none.
constexpr default_binding_t kDefaultBindings[14] = {
    {0x1D, 1},  {0x1C, 0}, {0x39, 2}, {0x2A, 4},  {0x0F, 3},  {0x0F, 3},  {0x39, 2},
    {0xC7, -1}, {0xCF, 5}, {0xC9, 6}, {0xD1, -1}, {0xD2, -1}, {0xD3, -1}, {0x00, -1},
};

// Sorted: looked up by bisection.
constexpr uint8_t kReservedKeys[] = {
    0x01, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x64,
    0x65, 0x66, 0x90, 0x94, 0x99, 0xA0, 0xA1, 0xA2, 0xA4, 0xAE, 0xB0, 0xB2, 0xB7, 0xB8, 0xC5, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xE3, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
};
static_assert(std::size(kReservedKeys) == 46);

constexpr bool group_a(int32_t code) { return code >= 1 && code <= 5; }
constexpr bool group_b(int32_t code) { return (code >= 5 && code <= 13) || (code >= 100 && code <= 109); }

// Packs the key into the low byte and the button into the next: key 0x1D with button 2 gives
// 0x021D. from_word undoes this and ignores higher bits.
int32_t word(const key_binding_t& b) { return b.key | b.button << 8; }
key_binding_t from_word(int32_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}

const wchar_t* file_path() { return GetUserPathW(USER_FOLDER::SAVE, kKeyConfigFileNumber); }

key_config_t* installed = nullptr;
// Kept apart from `installed`, so resetting this record leaves an installed one in force. A reset
// also ends the life of any reference instance() gave to the built record.
std::unique_ptr<key_config_t>& built() {
  static std::unique_ptr<key_config_t> record;
  return record;
}

}  // namespace

key_config_t::key_config_t() {
  set_defaults();
  rebuild_overlaps();
}

key_config_t::key_config_t(const key_config_t& other)
    : bindings(other.bindings), directions(other.directions), shortcuts(other.shortcuts) {
  // Copying the arrays also copies the shared pointers to the other record's overlap objects.
  // Without this rebuild, a key press tracked in one record would change the state seen by the
  // other.
  rebuild_overlaps();
}

key_config_t& key_config_t::operator=(const key_config_t& other) {
  // Stops before the rebuild, which would throw away the current overlap states for nothing.
  if (this == &other) return *this;
  bindings = other.bindings;
  directions = other.directions;
  shortcuts = other.shortcuts;
  rebuild_overlaps();
  return *this;
}

void key_config_t::set_defaults() {
  // Each assignment puts in a fresh binding, which also empties its links; callers rebuild them
  // afterwards.
  for (size_t i = 0; i < bindings.size(); ++i)
    bindings[i] = {NormalizeKeyCode(kDefaultBindings[i].key),
                   static_cast<uint8_t>(kDefaultBindings[i].button + 1)};
  directions = {kDefaultDirections, 0};
  // Scan codes 0x02 to 0x0B are the number row, so shortcut 1 gets the 1 key and shortcut 10 the 0
  // key.
  for (size_t i = 0; i < shortcuts.size(); ++i) shortcuts[i] = {static_cast<uint8_t>(0x02 + i), 0};
}

key_config_t& key_config_t::instance() {
  if (installed) return *installed;
  auto& record = built();
  if (!record) {
    record = std::make_unique<key_config_t>();
    record->load_file();
  }
  return *record;
}

void key_config_t::install(key_config_t* config) { installed = config; }

void key_config_t::reset_instance() { built().reset(); }

std::vector<uint8_t> key_config_t::encode() const {
  pdlWriter writer(pdlWriter::array_root);
  const auto pair = [&](int32_t code, int32_t value) {
    writer.put_int(code);
    writer.put_int(value);
  };
  // The direction sets are stored whole under -1 and -2, not under codes 50 to 57. The default set
  // has its top bit set and is written as a negative number; read() casts it back unchanged.
  pair(-1, static_cast<int32_t>(directions[0]));
  pair(-2, static_cast<int32_t>(directions[1]));
  // Code 5 is written twice, for bindings 4 and 5. On reading, the first pair counts, so both take
  // the value of binding 4.
  for (size_t i = 0; i < bindings.size(); ++i) pair(key_config_t::code_of(i), word(bindings[i]));
  for (size_t i = 0; i < shortcuts.size(); ++i) pair(100 + static_cast<int32_t>(i), word(shortcuts[i]));
  return writer.finish();
}

bool key_config_t::save() {
  const wchar_t* path = file_path();
  if (!path) return false;
  const std::vector<uint8_t> bytes = encode();
  return SaveFileSafely(path, bytes.data(), static_cast<DWORD>(bytes.size()), true);
}

bool key_config_t::load(std::span<const uint8_t> bytes) {
  set_defaults();
  const bool used = read(bytes);
  rebuild_overlaps();
  return used;
}

bool key_config_t::read(std::span<const uint8_t> bytes) {
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(bytes, false, &status);
  if (status != pdl_status_t::ok || !root.is_array() || root.size() < 2) return false;

  // The first pair of a code counts; code 0 is dropped; an odd last element
  // is ignored.
  std::map<int32_t, int32_t> values;
  const pdl_array_t& items = root.elements();
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const int32_t code = pdl_get_int(items[i]).value;
    // A value that is not an integer becomes 0, which unbinds the code instead of keeping its
    // default.
    if (code != 0) values.emplace(code, items[i + 1].as_int_or(0));
  }
  const auto take = [&](int32_t code, auto&& apply) {
    if (auto found = values.find(code); found != values.end()) apply(found->second);
  };
  take(-1, [&](int32_t v) { directions[0] = static_cast<uint32_t>(v); });
  take(-2, [&](int32_t v) { directions[1] = static_cast<uint32_t>(v); });
  // Code 5 sets bindings 4 and 5 alike.
  for (size_t i = 0; i < bindings.size(); ++i)
    take(key_config_t::code_of(i), [&](int32_t v) { bindings[i] = from_word(v); });
  for (size_t i = 0; i < shortcuts.size(); ++i)
    take(100 + static_cast<int32_t>(i), [&](int32_t v) { shortcuts[i] = from_word(v); });
  return true;
}

bool key_config_t::load_file() {
  const wchar_t* path = file_path();
  // An absent file ends quietly with the defaults, while one that is present but unusable is
  // logged below.
  const loaded_file_t file = path && FindFileEntry(path) ? LoadFileOwned(path) : loaded_file_t();
  if (!file) {
    set_defaults();
    rebuild_overlaps();
    return false;
  }
  // No reset is needed on failure, since load() has already restored the defaults and rebuilt the
  // links.
  if (!load(std::span<const uint8_t>(file.begin(), file.end()))) {
    LogPrintf("KeyConfig: the key configuration file is damaged; the default keys are used.");
    return false;
  }
  return true;
}

uint8_t* key_config_t::direction_key(int32_t code) {
  if (code < 50 || code > 57) return nullptr;
  const int32_t index = code - 50;
  // Addresses single bytes of the 32-bit set, which matches the shifts of the const overload only
  // on a little-endian machine. Code 56 has index 6 and gives byte 2 of the second set.
  return reinterpret_cast<uint8_t*>(&directions[static_cast<size_t>(index / 4)]) + index % 4;
}

uint8_t key_config_t::direction_key(int32_t code) const {
  if (code < 50 || code > 57) return 0;
  const int32_t index = code - 50;
  // Code 51 has index 1, so the default 0xD0CDC8CB is shifted by 8 bits and yields 0xC8, the up
  // key.
  return static_cast<uint8_t>(directions[static_cast<size_t>(index / 4)] >> (8 * (index % 4)));
}

key_binding_t* key_config_t::binding(int32_t code) {
  return const_cast<key_binding_t*>(static_cast<const key_config_t*>(this)->binding(code));
}

const key_binding_t* key_config_t::binding(int32_t code) const {
  for (size_t i = 0; i < bindings.size(); ++i)
    if (key_config_t::code_of(i) == code) return &bindings[i];
  if (code >= 100 && code <= 109) return &shortcuts[static_cast<size_t>(code - 100)];
  return nullptr;
}

string_t key_config_t::key_text(int32_t code, int32_t device) const {
  if (code == 0) return {};
  // Direction codes have keyboard keys only. For the pad they fall through to binding(), which
  // finds nothing, and the text is empty.
  if (device == kKeyboardDevice && code >= 50 && code <= 57) {
    const uint8_t key = direction_key(code);
    return key ? text(5, key) : string_t();
  }
  const key_binding_t* found = binding(code);
  if (!found) return {};
  if (device == kKeyboardDevice) return found->key ? text(5, found->key) : string_t();
  // Takes off the 1 added in storage, so the text is looked up by the 0-based button.
  if (device == kPadDevice) return found->button ? text(6, found->button - 1) : string_t();
  return {};
}

bool key_config_t::reserved(uint8_t key) {
  return std::binary_search(std::begin(kReservedKeys), std::end(kReservedKeys), key);
}

key_config_t::check_t key_config_t::users(int32_t code, uint8_t value, bool keyboard) const {
  check_t result;
  // Direction keys are compared whatever code is being checked, but only for the keyboard.
  if (keyboard) {
    for (int32_t c = 50; c <= 57; ++c)
      if (direction_key(c) == value) result.codes.push_back(c);
  }
  const auto collect = [&](int32_t c) {
    const key_binding_t* b = binding(c);
    if (b && (keyboard ? b->key : b->button) == value) result.codes.push_back(c);
  };
  // Codes 1 to 4 are compared with codes 1 to 5, and codes 6 to 13 and the shortcuts with those
  // from 5 upwards. A direction code is in neither group and is compared with both ranges.
  if (!group_b(code))
    for (int32_t c = 1; c <= 5; ++c) collect(c);
  if (!group_a(code)) {
    // Goes by index because binding(5) would return bindings[4]; starting at 5 reaches the second
    // binding of code 5.
    for (size_t i = 5; i < bindings.size(); ++i)
      if ((keyboard ? bindings[i].key : bindings[i].button) == value)
        result.codes.push_back(key_config_t::code_of(i));
    for (int32_t c = 100; c <= 109; ++c) collect(c);
  }
  // unique() removes only neighbouring repeats, so the sort must come first. A direction code can
  // collect code 5 twice, once from each of its bindings.
  std::sort(result.codes.begin(), result.codes.end());
  result.codes.erase(std::unique(result.codes.begin(), result.codes.end()), result.codes.end());
  std::erase(result.codes, code);
  return result;
}

key_config_t::check_t key_config_t::check_key(int32_t code, uint8_t key) const {
  if (reserved(key)) return {false, {}};
  return users(code, key, true);
}

key_config_t::check_t key_config_t::check_button(int32_t code, int32_t button) const {
  return users(code, static_cast<uint8_t>(button + 1), false);
}

string_t key_text_table_t::text(int32_t device, int32_t action) const {
  return key_config_t::instance().key_text(action, device);
}

uint32_t key_text_table_t::keyboard_layout() const { return key_config_t::instance().directions[0]; }

}  // namespace plovik::battle
