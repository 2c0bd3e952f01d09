// Game paths at the OS boundary. The game names files as a case-blind system
// does: backslash separators, any letter case. A game path becomes an OS path
// (UTF-8, slashes); a name that does not exist as written is looked up again
// without regard to case, one folder at a time, from cached folder listings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Upper case of a wide character by the Unicode rules, the same whatever
// locale the process has set (keys made on one thread must match lookups
// made on another).
wchar_t upper_wide_other(wchar_t c);  // beyond ASCII
inline wchar_t upper_wide(wchar_t c) {
  if (c >= 0x80) return upper_wide_other(c);
  return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}
void upper_wide(std::wstring& text);

// Matches a name against a pattern of "*" (any run, also empty) and "?" (any
// one character), comparing characters by upper_wide. Time is bounded by
// pattern length times name length.
bool wildcard_match(std::wstring_view pattern, std::wstring_view name);

struct resolved_path_t {
  std::string path;             // the OS path to use
  bool exists = false;          // an object exists at `path`
  bool folder_missing = false;  // a folder above the last component is missing
};
// The OS path of a game path: existing components with their real case, the
// missing ones as written.
resolved_path_t resolve_path(std::wstring_view game_path);

// The folder part of an OS path ("." for a bare name, "/" for the root).
std::string os_parent(const std::string& os_path);

struct folder_entry_t {
  std::string name;  // as stored (UTF-8)
  std::wstring key;  // upper-cased wide name
};
struct folder_listing_t {
  std::vector<folder_entry_t> entries;  // without "." and "..", sorted by key, then name
};
// The listing of a folder (OS path), or null when it cannot be read. Listings
// are cached and checked against the folder's identity and change time at
// each use; a folder changed less than two seconds before it was listed is
// listed again next time (its time stamp may not show a change made in the
// same clock tick).
std::shared_ptr<const folder_listing_t> list_folder(const std::string& os_folder);
// Drops the cached listing of a folder after this process changed it.
void forget_folder(const std::string& os_folder);
// The entry of `listing` whose name matches `name` exactly, else the first
// whose key matches case-blind; null when none does.
const folder_entry_t* find_in_listing(const folder_listing_t& listing, std::string_view name);

}  // namespace platform
