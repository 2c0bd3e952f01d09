// Files are named by a folder category and a name, never by a full path. The
// path service turns the pair into a full path in the game's form (every
// separator a backslash; see platform/special_folders.h): a read category picks
// a row of the read folder table, a write category a row of the write folder
// table. Results land in one of four rotating buffers of the calling thread.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "plib/basic_string.h"

// Size of every path buffer, in characters.
constexpr size_t kPathBufferSize = 33028;

// Base folder kinds of a row.
enum FOLDER_BASE : int32_t {
  FOLDER_BASE_EXECUTABLE = 0,  // the executable's folder
  FOLDER_BASE_USER = 1,        // Documents, then the user sub-folder
  FOLDER_BASE_TEMP = 2,        // the temporary folder
  FOLDER_BASE_DOCUMENTS = 3,   // Documents itself
};

template <class C>
struct folder_row_t {
  int32_t id;                  // a negative id ends the table
  int32_t base;                // FOLDER_BASE
  const C* format;             // printf-style format of the relative name
  const C* default_extension;  // appended when the name has none; may be null
  int32_t fallback;            // row used when the file does not exist; -1 none
};
using resource_folder_row_t = folder_row_t<char>;
using user_folder_row_t = folder_row_t<wchar_t>;

// Read categories (byte texts).
enum class RESOURCE_FOLDER : int32_t {
  ANY = 0,
  ARCHIVE = 1,
  BGM = 2,
  MOVIE = 3,
  DOC = 4,
  DATA = 5,
  SPRITE = 6,
  SCRIPT_BINARY = 7,
  SCRIPT_LUA = 8,
  SOUND = 9,
  SOUND_WAV = 10,
  VOICE = 11,
  VOICE_WAV = 12,
  SHADER = 13,
  SHADER_SOURCE = 14,
  ARTICULATED = 15,
  ARTICULATED_BPJ = 16,
  MODEL = 17,
  PICTURE = 18,
  PICTURE_JPG = 19,
  EFFECT_PICTURE = 20,
  MESH = 21,
  MAP_MESH = 22,
  MAP_WAY_MESH = 23,
  MAP_PLANE_MESH = 24,
  OBJECT_MESH = 25,
  ENEMY_MESH = 26,
  EFFECT_MESH = 27,
  BMD_MESH = 28,
};

// Write categories (wide texts).
enum class USER_FOLDER : int32_t {
  USER_ANY = 0,
  SAVE = 1,
  SAVE_ROOT = 2,
  TEMP = 3,
  EDIT = 4,
};

// The built-in tables, each ended by a row with id -1.
extern const resource_folder_row_t kResourceFolderTable[];
extern const user_folder_row_t kUserFolderTable[];

// Installs the built-in tables and the user sub-folder "\" + text + "\" (just
// "\" for a null or empty text). Start-up passes "KestimarWorks\ostrawen_9_trial".
void SetFolderTables(const wchar_t* sub_folder);
// SetFolderTables with the maker key and the product key joined by "%s\%s".
void InstallFolderTables();
// The installed tables: null before SetFolderTables.
const resource_folder_row_t* InstalledResourceFolderTable();
const user_folder_row_t* InstalledUserFolderTable();

// The path of row `id` with the row's format applied to the arguments, in the
// calling thread's next byte buffer (valid until it has made four more byte
// paths), or null when the table is null or has no such row (logged).
char* GetResourcePath(const resource_folder_row_t* table, int32_t id, ...);
// The same into a caller's buffer of kPathBufferSize bytes.
char* FormatResourcePath(char* out, const resource_folder_row_t* table, int32_t id, ...);
// Wide twins; their formats follow the Windows wide rules (%s wide text, %S
// byte text). GetUserPathW has its own four rotating buffers.
wchar_t* GetUserPathW(const user_folder_row_t* table, int32_t id, ...);
wchar_t* FormatUserPathW(wchar_t* out, const user_folder_row_t* table, int32_t id, ...);
// Temporary file of a name: the temporary folder, "ostrawen_9\", the name and
// ".tmp" (unless the name has an extension), into a kPathBufferSize buffer.
wchar_t* MakeUserDataPath(wchar_t* out, const char* name);

// Forms over the installed tables that take the program's own texts as they
// are: GetResourcePath(RESOURCE_FOLDER::DATA, name) with a string_t name.
namespace resource_path_detail {
template <class T>
T pass(T value) {
  static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "path arguments are numbers or texts");
  return value;
}
inline const char* pass(const plovik::string_t& text) { return text.c_str(); }
inline const char* pass(const std::string& text) { return text.c_str(); }
inline const wchar_t* pass(const std::wstring& text) { return text.c_str(); }
}  // namespace resource_path_detail

template <class... A>
char* GetResourcePath(RESOURCE_FOLDER id, const A&... args) {
  return GetResourcePath(InstalledResourceFolderTable(), static_cast<int32_t>(id),
                         resource_path_detail::pass(args)...);
}
template <class... A>
char* FormatResourcePath(char* out, RESOURCE_FOLDER id, const A&... args) {
  return FormatResourcePath(out, InstalledResourceFolderTable(), static_cast<int32_t>(id),
                            resource_path_detail::pass(args)...);
}
template <class... A>
wchar_t* GetUserPathW(USER_FOLDER id, const A&... args) {
  return GetUserPathW(InstalledUserFolderTable(), static_cast<int32_t>(id),
                      resource_path_detail::pass(args)...);
}
template <class... A>
wchar_t* FormatUserPathW(wchar_t* out, USER_FOLDER id, const A&... args) {
  return FormatUserPathW(out, InstalledUserFolderTable(), static_cast<int32_t>(id),
                         resource_path_detail::pass(args)...);
}
