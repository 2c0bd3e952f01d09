#include "puppet/table/puppet_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "platform/base/mbcs.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace plovik::puppet {

namespace {

// Whether upper-casing would change the text: a single-byte a-z outside a
// double-byte character.
bool has_small_letter(const name_t& name) {
  const char* text = name.c_str();
  const size_t length = name.size();
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsCp932LeadByte(b) && i + 1 < length)
      ++i;
    else if (b >= 'a' && b <= 'z')
      return true;
  }
  return false;
}

// The interned names. Entries nobody else holds any more are dropped when the
// pool has doubled since the last sweep, so names of unloaded tables go too.
struct name_pool_t {
  std::unordered_set<name_t, plovik::string_hash_t> names;
  size_t sweep_at = 256;

  name_t intern(const name_t& name) {
    if (auto it = names.find(name); it != names.end()) return *it;
    if (names.size() >= sweep_at) {
      std::erase_if(names, [](const name_t& held) { return held.use_count() <= 1; });
      sweep_at = std::max<size_t>(256, names.size() * 2);
    }
    return *names.insert(name).first;
  }
};

name_pool_t& name_pool() {
  static name_pool_t pool;
  return pool;
}

// A missing table is normal for a game without figures; it is said once.
std::shared_ptr<puppet_table_t> load_puppet_table() {
  const loaded_file_t file =
      LoadFileQuietly(GetResourcePath(RESOURCE_FOLDER::DATA, plovik::string_t("btPuppet")));
  if (file.size() == 0) {
    static bool said = false;
    if (!said) {
      said = true;
      LogPrintf("btPuppet: no puppet table; figures play their animations by name");
    }
    return std::make_shared<puppet_table_t>();
  }
  return read_puppet_table(std::span<const uint8_t>(file.data(), file.size()));
}

}  // namespace

table_entry_t& puppet_table_t::entry(int32_t kind, const name_t& name) { return kinds[kind][name]; }

std::shared_ptr<puppet_table_t> shared_puppet_table() {
  static std::weak_ptr<puppet_table_t> cache;
  if (std::shared_ptr<puppet_table_t> live = cache.lock()) return live;
  std::shared_ptr<puppet_table_t> table = load_puppet_table();
  cache = table;
  return table;
}

name_t pooled_upper(const name_t& name) {
  if (name.empty()) return name;
  if (!has_small_letter(name)) return name_pool().intern(name);
  name_t upper = name;
  upper.make_upper();
  return name_pool().intern(upper);
}

}  // namespace plovik::puppet
