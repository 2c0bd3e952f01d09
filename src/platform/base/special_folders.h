// The folders the system names for the program: the executable, the user's
// Documents folder, the temporary folder and the settings folder.
//
// Paths inside the game have the Windows form: every separator is a backslash,
// so "/home/u/Documents" is seen as "\home\u\Documents" (a rooted path, as
// Windows understands it). The file layer turns every backslash back into a
// slash at the OS boundary. Byte paths are code page 932, wide paths wchar_t;
// the OS names are UTF-8. Every folder is looked up at call time from the
// environment, so a test can point HOME (or the XDG variables) elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/win_types.h"

// The executable's full path (the module argument must be null). Same contract
// as Windows: returns the length written without the terminator; a buffer too
// small gets a cut, terminated text and the result is `size`.
DWORD GetModuleFileNameA(HMODULE module, char* out, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, wchar_t* out, DWORD size);

// The temporary folder with its trailing backslash. Returns the length without
// the terminator, or the size needed (with the terminator) when `size` is too
// small, leaving `out` untouched.
DWORD GetTempPathA(DWORD size, char* out);
DWORD GetTempPathW(DWORD size, wchar_t* out);

namespace platform {

// An OS path (UTF-8, slashes) in the game's form (wide, backslashes).
std::wstring game_path_from_os(std::string_view os_path);
// A game path (wide, either separator) as an OS path (UTF-8, slashes).
std::string os_path_from_game(std::wstring_view game_path);

// OS paths (UTF-8, slashes, no trailing slash), looked up at each call.
// $HOME, else the password database entry of the user.
std::string home_folder();
// The full path of the running executable (/proc/self/exe).
std::string executable_path();
// The XDG documents folder: XDG_DOCUMENTS_DIR from the user-dirs file of the
// configuration folder with $HOME expanded, else ~/Documents.
std::string documents_folder();
// $TMPDIR when set and not empty, else /tmp.
std::string temp_folder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string config_folder();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string cache_folder();

// Parses the text of a user-dirs.dirs file for XDG_DOCUMENTS_DIR; returns the
// folder with "$HOME" expanded, or an empty text when the entry is missing or
// not an absolute path.
std::string documents_folder_from_user_dirs(std::string_view text, std::string_view home);

}  // namespace platform
