// The merged directory of the mounted archives: one map per folder from an
// upper-cased name to a node holding the entry's record and the number of the
// archive it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plib/archive_format.h"

namespace plovik::pak {

struct key_hash_t {
  using is_transparent = void;
  size_t operator()(std::wstring_view key) const noexcept { return std::hash<std::wstring_view>()(key); }
};

struct node_t;
using node_map_t = std::unordered_map<std::wstring, node_t, key_hash_t, std::equal_to<>>;

struct node_t {
  record_t record;
  uint16_t archive = 0;
  std::unique_ptr<node_map_t> children;  // made when a folder's first child arrives
};

// How a file entry meets a node of the same name already in the directory.
enum merge_mode_t : int {
  merge_newest = 0,  // replace it when the new entry's last write is later
  merge_replace = 1,
  merge_keep = 2,
};

class directory_tree_t {
 public:
  // Merges an archive's entries (depth-first, as parse_index gives them). With
  // merge_newest, entries with equal last-write times keep the copy of the
  // lower archive number, and a folder keeps the record of the lowest archive
  // number that holds it, so the result does not depend on the order in which
  // the index threads run.
  void merge(const std::vector<entry_t>& entries, uint32_t top_count, uint16_t archive, int mode);

  // The node of a relative path that is already upper-cased and separated by
  // backslashes; empty components are skipped. A last component with "*" or
  // "?" takes the matching key that sorts first. `key` receives the node's key.
  // Not safe for concurrent callers (the first lookup after a merge builds the
  // path index): the archive service holds the directory lock.
  const node_t* find(std::wstring_view upper_path, std::wstring* key) const;

  void clear() {
    root_.clear();
    paths_.clear();
  }
  bool empty() const { return root_.empty(); }

 private:
  // Every node by its whole relative path, in one open-addressing table whose
  // keys sit in one character pool: an exact lookup touches a slot, its key
  // and the node. Made on the first lookup after a merge.
  class path_index_t {
   public:
    void build(const node_map_t& root);
    void clear();
    bool built() const { return state_ != state_t::none; }
    bool ready() const { return state_ == state_t::ready; }
    const node_t* find(std::wstring_view path) const;

   private:
    struct slot_t {
      uint64_t hash = 0;
      uint32_t key_begin = 0;
      uint32_t key_length = 0;
      const node_t* node = nullptr;  // null: an empty slot
    };
    void insert(std::wstring_view path, const node_t* node);

    std::vector<slot_t> slots_;  // a power of two, at most half full
    std::vector<wchar_t> keys_;
    // Too long a pool of paths (a hostile archive's deep, long names) is not
    // kept: lookups then walk the folders.
    enum class state_t { none, ready, too_large } state_ = state_t::none;
  };

  node_map_t root_;
  mutable path_index_t paths_;
};

}  // namespace plovik::pak

// The wildcard rule of archive lookups: "*" any run, "?" any one character,
// other characters equal after upper-casing.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* name);
