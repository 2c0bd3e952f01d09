/*
 * Keeps the merged directory of all archives as a tree of maps, with a hash table of full paths
 * beside it for quick exact lookups. merge adds one archive's flat entry list to the tree and
 * drops the table; the next plain find builds it again. Paths with wildcards or empty components,
 * and trees too large for the table, are searched by walking the tree one component at a time.
 * Since find may build the table, even lookups need the caller to keep other threads out.
 */
#include "plib/archive_directory.h"

#include <cwchar>

#include "platform/base/path_map.h"

namespace plovik::pak {

namespace {

bool has_wildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

// Keys without a dot are matched as if they ended in one, so "*.*" finds them.
bool key_matches(std::wstring_view pattern, const std::wstring& key) {
  if (key.find(L'.') != std::wstring::npos) return platform::wildcard_match(pattern, key);
  std::wstring dotted = key;
  dotted.push_back(L'.');
  return platform::wildcard_match(pattern, dotted);
}

}  // namespace

// Entries come in depth-first order, each folder directly followed by its contents, and a stack of
// remaining counts rebuilds the nesting. With top_count 2 and the entries folder A (2 children),
// X, Y, Z, the nodes X and Y go into A; its count is then 0, the level is popped and Z lands in
// the root.
void directory_tree_t::merge(const std::vector<entry_t>& entries, uint32_t top_count, uint16_t archive,
                             int mode) {
  // The path index points at nodes that this merge may free, so it has to go first.
  paths_.clear();
  struct level_t {
    node_map_t* map;
    uint32_t remaining;
  };
  std::vector<level_t> levels{{&root_, top_count}};
  for (const entry_t& entry : entries) {
    while (!levels.empty() && levels.back().remaining == 0) levels.pop_back();
    // All announced entries have been placed; whatever follows in the list is ignored.
    if (levels.empty()) break;
    // An entry uses up one place in its own level, so this comes before a folder pushes a level
    // for its children.
    --levels.back().remaining;
    node_map_t& map = *levels.back().map;
    const record_t& record = entry.record;
    auto it = map.find(std::wstring_view(entry.key));
    if (record.is_folder()) {
      if (it == map.end()) {
        // For a folder in several archives the lowest archive number supplies the record,
        // whichever thread merges first. The children of all of them are joined in one map.
        it = map.emplace(entry.key, node_t{record, archive, nullptr}).first;
      } else if (mode == merge_newest && it->second.record.is_folder() && archive < it->second.archive) {
        it->second.record = record;
        it->second.archive = archive;
      }
      node_t& node = it->second;
      if (record.child_count() > 0) {
        if (!node.children) node.children = std::make_unique<node_map_t>();
        levels.push_back({node.children.get(), record.child_count()});
      }
      continue;
    }
    if (it == map.end()) {
      map.emplace(entry.key, node_t{record, archive, nullptr});
      continue;
    }
    node_t& node = it->second;
    bool replace;
    if (mode == merge_newest) {
      const uint64_t old_time = node.record.last_write;
      // The newer write time wins, and on a tie the lower archive number. If archives 0 and 3 both
      // hold time 100, number 0 ends up in the tree in either merging order.
      replace = old_time < record.last_write || (old_time == record.last_write && archive < node.archive);
    } else {
      replace = mode != merge_keep;
    }
    if (replace) {
      node.record = record;
      node.archive = archive;
      node.children.reset();
    }
  }
}

namespace {

// A 64-bit hash of wide text, two characters per step.
// Characters of all paths together; far beyond any real archive set.
constexpr size_t kMaxPathPool = size_t{64} << 20;

// Each step multiplies to 128 bits and folds the halves together; five characters take two pairs
// and one single step. The length is part of the starting value.
uint64_t path_hash(std::wstring_view text) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = 0x243F6A8885A308D3ull ^ text.size();
  size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const uint64_t v =
        static_cast<uint32_t>(text[i]) | static_cast<uint64_t>(static_cast<uint32_t>(text[i + 1])) << 32;
    const unsigned __int128 m = static_cast<unsigned __int128>(h ^ v) * kMul;
    h = static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
  }
  if (i < text.size()) {
    const unsigned __int128 m = static_cast<unsigned __int128>(h ^ static_cast<uint32_t>(text[i])) * kMul;
    h = static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
  }
  return h ^ (h >> 31);
}

}  // namespace

void directory_tree_t::path_index_t::clear() {
  slots_.clear();
  keys_.clear();
  state_ = state_t::none;
}

// Open addressing with linear probing. The table size must be a power of two for the mask to work,
// and a free slot must exist or the loop would not end; build sees to both.
void directory_tree_t::path_index_t::insert(std::wstring_view path, const node_t* node) {
  const uint64_t hash = path_hash(path);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    slot_t& slot = slots_[i];
    if (!slot.node) {
      slot.hash = hash;
      slot.key_begin = static_cast<uint32_t>(keys_.size());
      slot.key_length = static_cast<uint32_t>(path.size());
      slot.node = node;
      keys_.insert(keys_.end(), path.begin(), path.end());
      return;
    }
    if (slot.hash == hash && slot.key_length == path.size() &&
        std::wstring_view(keys_.data() + slot.key_begin, slot.key_length) == path)
      return;  // the first node of a path stays
  }
}

// Indexes every node under its full path with an explicit stack instead of recursion. The nodes
// are referred to by address, so the index is valid only until the tree changes.
void directory_tree_t::path_index_t::build(const node_map_t& root) {
  clear();
  // Count the nodes first: the table never grows while it is filled.
  size_t count = 0;
  std::vector<const node_map_t*> maps{&root};
  while (!maps.empty()) {
    const node_map_t* map = maps.back();
    maps.pop_back();
    count += map->size();
    for (const auto& [key, node] : *map)
      if (node.children) maps.push_back(node.children.get());
  }
  // The smallest power of two from 16 up that holds twice the node count: 20 nodes need 40, which
  // gives 64. At least half the slots stay free, which keeps probing short.
  size_t size = 16;
  while (size < count * 2) size *= 2;
  slots_.assign(size, slot_t{});
  struct level_t {
    const node_map_t* map;
    std::wstring prefix;
  };
  std::vector<level_t> pending{{&root, std::wstring()}};
  std::wstring path;
  while (!pending.empty()) {
    level_t level = std::move(pending.back());
    pending.pop_back();
    for (const auto& [key, node] : *level.map) {
      path = level.prefix;
      if (!path.empty()) path.push_back(L'\\');
      path += key;
      if (node.children && !node.children->empty()) pending.push_back({node.children.get(), path});
      // The limit also keeps every key_begin within 32 bits. Partial contents are dropped, since a
      // half-filled table would report existing paths as missing.
      if (keys_.size() + path.size() > kMaxPathPool) {
        clear();
        // Set after clear, which resets the state to none, so that a tree found too large can be
        // told from one not yet indexed.
        state_ = state_t::too_large;
        return;
      }
      insert(path, &node);
    }
  }
  state_ = state_t::ready;
}

// Call only after a build that ended in the ready state: with no slots the mask would be
// meaningless. An empty slot ends the probe, as insert would have used it for this path.
const node_t* directory_tree_t::path_index_t::find(std::wstring_view path) const {
  const uint64_t hash = path_hash(path);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const slot_t& slot = slots_[i];
    if (!slot.node) return nullptr;
    if (slot.hash == hash && slot.key_length == path.size() &&
        std::wmemcmp(keys_.data() + slot.key_begin, path.data(), path.size()) == 0)
      return slot.node;
  }
}

// Compares characters as they are, so the caller must pass the path in the keys' letter case and
// with backslashes. Both ways of searching give key the last component only, not the whole path.
const node_t* directory_tree_t::find(std::wstring_view path, std::wstring* key) const {
  // Exact paths in their plain form (no empty component) take the path index.
  const bool plain = !path.empty() && path.front() != L'\\' && path.back() != L'\\' && !has_wildcard(path) &&
                     path.find(L"\\\\") == std::wstring_view::npos;
  if (plain) {
    if (!paths_.built()) paths_.build(root_);
  }
  if (plain && paths_.ready()) {
    const node_t* node = paths_.find(path);
    if (node && key) {
      const size_t sep = path.rfind(L'\\');
      key->assign(sep == std::wstring_view::npos ? path : path.substr(sep + 1));
    }
    return node;
  }
  const node_map_t* map = &root_;
  const node_t* found = nullptr;
  const std::wstring* found_key = nullptr;
  size_t pos = 0;
  while (pos < path.size() && path[pos] == L'\\') ++pos;
  // An empty path, or one made of separators alone, names no node.
  if (pos >= path.size()) return nullptr;
  while (pos < path.size()) {
    size_t end = path.find(L'\\', pos);
    if (end == std::wstring_view::npos) end = path.size();
    const std::wstring_view part = path.substr(pos, end - pos);
    pos = end;
    while (pos < path.size() && path[pos] == L'\\') ++pos;
    const bool last = pos >= path.size();
    // The previous component has no children, for instance a file in the middle of a path.
    if (!map) return nullptr;
    // Wildcards work in the last component only; in earlier ones they are looked up as plain
    // characters. The smallest matching name is taken, so "*.TXT" over B.TXT and A.TXT gives A.TXT
    // in whatever order the map is walked.
    if (last && has_wildcard(part)) {
      found = nullptr;
      found_key = nullptr;
      for (const auto& [name, node] : *map) {
        if (key_matches(part, name) && (!found_key || name < *found_key)) {
          found = &node;
          found_key = &name;
        }
      }
      if (!found) return nullptr;
      break;
    }
    auto it = map->find(part);
    if (it == map->end()) return nullptr;
    found = &it->second;
    found_key = &it->first;
    map = found->children.get();
  }
  if (found && key) *key = *found_key;
  return found;
}

}  // namespace plovik::pak

// A null pattern or name matches nothing.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* name) {
  if (!pattern || !name) return false;
  return platform::wildcard_match(pattern, name);
}
