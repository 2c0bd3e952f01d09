/*
 * Finds folders through environment variables, the password database and /proc, and gives them out
 * as UTF-8 OS paths or, through the Windows-style calls, as backslashed text in the caller's
 * buffer. The documents folder is read from a file in the configuration folder, and both fall back
 * on the home folder. The Windows-style calls share two copy helpers, which differ in what they do
 * with a buffer that is too small.
 */
#include "platform/base/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/text_codec.h"

namespace {

// An unset variable and an empty one both give an empty text, so callers test only for empty.
std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// A lone slash is kept, so the root stays a valid path: "/tmp//" becomes "/tmp" and "///" becomes
// "/".
void strip_trailing_slashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// Copies a text into a Windows-style buffer: the length without the
// terminator, or `size` with a cut text when it does not fit.
template <class C>
DWORD copy_cut(const std::basic_string<C>& text, C* out, DWORD size) {
  if (!out || size == 0) return 0;
  // The strict comparison leaves room for the terminator: five characters fit in a size of 6,
  // while a size of 5 gets four characters, the terminator and the result 5.
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return static_cast<DWORD>(text.size());
  }
  std::copy_n(text.begin(), size - 1, out);
  out[size - 1] = 0;
  return size;
}

// GetTempPath's contract: the size needed (with the terminator) when too small.
template <class C>
DWORD copy_or_need(const std::basic_string<C>& text, C* out, DWORD size) {
  // A size of 0 also ends here, so a caller can ask first and allocate afterwards: a text of 5
  // characters answers 6.
  if (!out || text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

std::wstring temp_folder_game() {
  std::wstring path = platform::game_path_from_os(platform::temp_folder());
  // temp_folder() strips trailing slashes, so the separator is put back here; a temporary folder
  // of "/" is already a lone backslash and is not doubled.
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path;
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size) {
  if (module) return 0;
  return copy_cut(platform::wide_to_cp932(platform::game_path_from_os(platform::executable_path())), out,
                  size);
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* out, DWORD size) {
  if (module) return 0;
  return copy_cut(platform::game_path_from_os(platform::executable_path()), out, size);
}

DWORD GetTempPathA(DWORD size, char* out) {
  return copy_or_need(platform::wide_to_cp932(temp_folder_game()), out, size);
}

DWORD GetTempPathW(DWORD size, wchar_t* out) { return copy_or_need(temp_folder_game(), out, size); }

namespace platform {

std::wstring game_path_from_os(std::string_view os_path) {
  std::wstring path = utf8_to_wide(os_path);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string os_path_from_game(std::wstring_view game_path) {
  std::string path = wide_to_utf8(game_path);
  // Replaced only after the conversion to UTF-8, where each byte of a multi-byte character is 0x80
  // or above; in code page 932 a backslash byte can be the second half of a character.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string home_folder() {
  std::string home = env_text("HOME");
  if (home.empty()) {
    // Without HOME (a service account), the password database still knows.
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // A result of 0 with a null `found` means the user has no entry. The strings of `entry` lie in
    // `buffer`, so the folder is copied out before both go out of scope.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  if (home.empty()) home.push_back('/');
  strip_trailing_slashes(home);
  return home;
}

std::string executable_path() {
  std::string path(4096, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // may be incomplete: it is read again with 8192 bytes, then 16384, until some space is left
    // over.
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string documents_folder_from_user_dirs(std::string_view text, std::string_view home) {
  std::string found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    first = line.find_first_not_of(" \t");
    // Requiring '=' next, after blanks at most, rejects longer names that merely begin with the
    // key, such as XDG_DOCUMENTS_DIR2.
    if (first == std::string_view::npos || line[first] != '=') continue;
    line.remove_prefix(first + 1);
    first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    // The value is a quoted text in which a backslash escapes the next byte.
    std::string value;
    if (line.front() == '"') {
      bool closed = false;
      for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          value.push_back(line[++i]);
        } else if (line[i] == '"') {
          closed = true;
          break;
        } else {
          value.push_back(line[i]);
        }
      }
      // A line whose quote is never closed is dropped whole, and a folder found on an earlier line
      // stays in force.
      if (!closed) continue;
    } else {
      size_t stop = line.find_first_of(" \t\r#");
      value = std::string(line.substr(0, stop));
    }
    std::string expanded;
    // The name must end the value or be followed by a slash: with the home "/home/u", "$HOME/Docs"
    // becomes "/home/u/Docs", but "$HOMEWORK/Docs" is no match and the line is skipped.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      expanded = std::string(home) + value.substr(5);
    } else if (value.rfind("${HOME}", 0) == 0 && (value.size() == 7 || value[7] == '/')) {
      expanded = std::string(home) + value.substr(7);
    } else if (!value.empty() && value.front() == '/') {
      expanded = value;
    } else {
      continue;
    }
    strip_trailing_slashes(expanded);
    found = expanded;  // the last entry wins, as the shell would read it
  }
  return found;
}

std::string documents_folder() {
  std::string home = home_folder();
  std::ifstream file(config_folder() + "/user-dirs.dirs", std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    std::string documents = documents_folder_from_user_dirs(text.str(), home);
    if (!documents.empty()) return documents;
  }
  // A home of "/" is handled apart, since appending to it would give "//Documents".
  return home == "/" ? std::string("/Documents") : home + "/Documents";
}

std::string temp_folder() {
  std::string temp = env_text("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  strip_trailing_slashes(temp);
  return temp;
}

namespace {
// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules ignore a relative value), else `fallback` under the home folder.
std::string xdg_folder(const char* variable, const char* fallback) {
  std::string folder = env_text(variable);
  if (folder.empty() || folder.front() != '/') {
    const std::string home = home_folder();
    folder = (home == "/" ? std::string() : home) + fallback;
  }
  strip_trailing_slashes(folder);
  return folder;
}
}  // namespace

std::string config_folder() { return xdg_folder("XDG_CONFIG_HOME", "/.config"); }

std::string cache_folder() { return xdg_folder("XDG_CACHE_HOME", "/.cache"); }

}  // namespace platform
