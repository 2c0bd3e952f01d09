/*
 * Turns a game path into an OS path whose components carry their real letter case. resolve_path
 * first tries the converted path as written; only when that fails does it find the deepest
 * existing folder and walk down from there, matching each name against a sorted folder listing.
 * Listings come from one shared, mutex-guarded cache that compares the folder's current stat with
 * the one recorded, so a hit costs a stat and no directory read. The same upper-casing builds the
 * listing keys and the names looked up, which the search depends on.
 */
#include "platform/base/path_map.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <time.h>
#include <wctype.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"

namespace platform {

namespace {

// Made once and kept for the life of the process. It is null when neither locale is installed, and
// upper_wide_other then uses the process locale.
locale_t case_locale() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

bool has_wildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

struct cached_listing_t {
  std::shared_ptr<const folder_listing_t> listing;
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
  bool trusted = false;  // the folder had not changed for a while when listed
};

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class listing_cache_t {
 public:
  // `known`: the folder's stat when the caller has just made it.
  std::shared_ptr<const folder_listing_t> get(const std::string& folder, const struct stat* known = nullptr) {
    struct stat st;
    if (known) st = *known;
    if ((!known && stat(folder.c_str(), &st) != 0) || !S_ISDIR(st.st_mode)) {
      forget(folder);
      return nullptr;
    }
    {
      std::lock_guard lock(mutex_);
      // A hit needs the same device, inode and change time, so a folder deleted and made again
      // under the same name is normally listed afresh. An untrusted entry is skipped whatever its
      // stamp says.
      auto it = cache_.find(folder);
      if (it != cache_.end() && it->second.trusted && it->second.device == st.st_dev &&
          it->second.inode == st.st_ino && same_time(it->second.changed, st.st_mtim))
        return it->second.listing;
    }
    // Both the folder's stat and this clock reading come before the listing is read. A change made
    // during the read gives the folder a later time than the entry records, so the next call lists
    // it again.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto listing = read(folder);
    if (!listing) return nullptr;
    cached_listing_t entry;
    entry.listing = listing;
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
    entry.changed = st.st_mtim;
    // Whole seconds are compared: a folder changed at second 100 is untrusted when listed at 101
    // and trusted when listed at 102.
    entry.trusted = now.tv_sec - st.st_mtim.tv_sec >= 2;
    std::lock_guard lock(mutex_);
    // A full cache is emptied rather than trimmed. Callers still using a listing hold their own
    // shared pointer, so it outlives the clearing.
    if (cache_.size() >= kMaxFolders) cache_.clear();
    cache_[folder] = std::move(entry);
    return listing;
  }

  void forget(const std::string& folder) {
    std::lock_guard lock(mutex_);
    cache_.erase(folder);
  }

 private:
  static constexpr size_t kMaxFolders = 512;

  static std::shared_ptr<const folder_listing_t> read(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return nullptr;
    auto listing = std::make_shared<folder_listing_t>();
    while (dirent* d = readdir(dir)) {
      std::string_view name = d->d_name;
      if (name == "." || name == "..") continue;
      folder_entry_t entry;
      entry.name.assign(name);
      entry.key = utf8_to_wide(name);
      upper_wide(entry.key);
      listing->entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(listing->entries.begin(), listing->entries.end(),
              [](const folder_entry_t& a, const folder_entry_t& b) {
                // find_in_listing does a binary search by key and needs this order. The name
                // breaks ties, so names that differ only in case come in a fixed order.
                return a.key != b.key ? a.key < b.key : a.name < b.name;
              });
    return listing;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, cached_listing_t> cache_;
};

listing_cache_t& cache() {
  static auto* instance = new listing_cache_t;  // used by threads that may outlive static destruction
  return *instance;
}

std::string join(const std::string& folder, std::string_view name) {
  // Leaves out the current folder, so results read "data/x" and not "./data/x".
  if (folder == ".") return std::string(name);
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

wchar_t upper_wide_other(wchar_t c) {
  locale_t locale = case_locale();
  return static_cast<wchar_t>(locale ? towupper_l(static_cast<wint_t>(c), locale)
                                     : towupper(static_cast<wint_t>(c)));
}

void upper_wide(std::wstring& text) {
  for (auto& c : text) c = upper_wide(c);
}

bool wildcard_match(std::wstring_view pattern, std::wstring_view name) {
  // Greedy matching that returns to the last star on a mismatch; it accepts
  // exactly the names the recursive definition accepts.
  size_t p = 0, n = 0;
  size_t star = std::wstring_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || upper_wide(pattern[p]) == upper_wide(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      // The last star takes one more character and matching resumes after it. With "*AB" on "AAB",
      // the star first takes nothing, B fails against the second A, the star then takes the first
      // A, and AB matches the rest.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

std::string os_parent(const std::string& os_path) {
  size_t slash = os_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return os_path.substr(0, slash);
}

std::shared_ptr<const folder_listing_t> list_folder(const std::string& os_folder) {
  return cache().get(os_folder);
}

void forget_folder(const std::string& os_folder) { cache().forget(os_folder); }

const folder_entry_t* find_in_listing(const folder_listing_t& listing, std::string_view name) {
  std::wstring key = utf8_to_wide(name);
  upper_wide(key);
  auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), key,
                             [](const folder_entry_t& e, const std::wstring& k) { return e.key < k; });
  const folder_entry_t* first = nullptr;
  // Runs through the entries that differ only in case: an exact name wins at once, otherwise the
  // first in sorted order is used.
  for (; it != listing.entries.end() && it->key == key; ++it) {
    if (it->name == name) return &*it;
    if (!first) first = &*it;
  }
  return first;
}

resolved_path_t resolve_path(std::wstring_view game_path) {
  resolved_path_t result;
  result.path = os_path_from_game(game_path);
  struct stat st;
  if (result.path.empty()) {
    result.folder_missing = true;
    return result;
  }
  if (stat(result.path.c_str(), &st) == 0) {
    result.exists = true;
    return result;
  }
  if (has_wildcard(game_path)) return result;  // patterns are matched by the search, not here

  // Split into components; the base is the root or the current folder.
  const std::string& path = result.path;
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  for (size_t pos = 0; pos <= path.size();) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) parts.emplace_back(path.data() + pos, slash - pos);
    pos = slash + 1;
  }
  if (parts.empty()) return result;

  // The deepest folder that exists as written; the last component is known
  // not to exist as written.
  size_t known = parts.size() - 1;
  std::string base;
  auto prefix = [&](size_t count) {
    std::string p = rooted ? "/" : ".";
    for (size_t i = 0; i < count; ++i) p = join(p, parts[i]);
    return p;
  };
  struct stat base_stat;
  bool have_base_stat = false;
  // Goes up one component at a time until a folder exists as written, so the walk below lists no
  // folder above that point.
  for (;; --known) {
    base = prefix(known);
    have_base_stat = stat(base.c_str(), &base_stat) == 0 && S_ISDIR(base_stat.st_mode);
    if (known == 0 || have_base_stat) break;
  }
  if (!have_base_stat) {
    result.folder_missing = true;
    return result;
  }

  // Walk down the rest case-blind.
  std::string resolved = base;
  size_t i = known;
  bool blocked = false;  // a component that must be a folder is not one
  for (; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Listings leave these two names out, so they are joined without a lookup.
    if (parts[i] == "." || parts[i] == "..") {
      resolved = join(resolved, parts[i]);
      have_base_stat = false;
      continue;
    }
    // The stat just made describes the base folder only, so it is passed for the first component
    // and not for deeper ones.
    auto listing = cache().get(resolved, i == known && have_base_stat ? &base_stat : nullptr);
    const folder_entry_t* entry = listing ? find_in_listing(*listing, parts[i]) : nullptr;
    if (!entry) break;
    resolved = join(resolved, entry->name);
    if (!last && !is_folder(resolved)) {
      blocked = true;
      // This name is already part of `resolved`; stepping past it keeps the loop that adds the
      // remaining names from adding it twice.
      ++i;
      break;
    }
  }
  if (i == parts.size() && !blocked) {
    // A listed name can still be a link to nothing, so existence is asked of the file system.
    result.exists = stat(resolved.c_str(), &st) == 0;
  } else {
    // For a/b/c with b not found, i is 1 and 2 < 3 reports a missing folder; with only c not
    // found, i is 2 and the folder is there.
    result.folder_missing = blocked || i + 1 < parts.size();
    for (; i < parts.size(); ++i) resolved = join(resolved, parts[i]);
  }
  result.path = std::move(resolved);
  return result;
}

}  // namespace platform
