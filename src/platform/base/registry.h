// The settings registry: the calls the game makes on HKEY_CURRENT_USER, over a
// typed store of our own. The store is one human-readable text file,
// $XDG_CONFIG_HOME/KestimarWorks/settings.reg (default ~/.config), that keeps
// every value's type, exact bytes and absence. It is read once, on the first
// call, and written whole with a safe write (temporary file, then rename)
// each time a value changes; a symbolic link is written through, and the
// temporary files of an interrupted save are removed at the next load. The
// file found is never overwritten without a copy: a damaged file is logged,
// its unreadable lines count as absent values, and a copy of it is kept as
// "settings.reg.damaged" at the first save; a file too large to be settings
// is moved to that name instead; a file that cannot be read (or is not a
// file) is left untouched and nothing is saved, so changes last only until
// the program ends.
//
// Names are byte text (code page 932) and, as on Windows, key and value names
// compare without regard to letter case. Only HKEY_CURRENT_USER is stored;
// the other roots have no keys and refuse writes.
#pragma once

#include <string>

#include "platform/base/threads.h"
#include "platform/base/win_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Key creation.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
constexpr DWORD REG_OPTION_VOLATILE = 0x1;
constexpr DWORD REG_CREATED_NEW_KEY = 0x1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x2;

// Errors of the registry calls beyond the common ones.
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTWRITE = 1013;

// Windows contracts: ERROR_SUCCESS or an error code. A missing key or value is
// ERROR_FILE_NOT_FOUND; a handle not open (or a predefined root other than
// HKEY_CURRENT_USER where a write is asked) is refused. A null or empty
// subkey opens the key itself again.
LONG RegOpenKeyExA(HKEY key, const char* subkey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, const char* subkey, DWORD reserved, char* key_class, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// With null data, stores the size in *size. With data, *size is the buffer's
// size: a smaller buffer gets ERROR_MORE_DATA and the needed size. The type
// is stored in *type when asked.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores exactly `size` bytes under `type`, whatever the type (a REG_DWORD of
// eight bytes stays eight bytes). Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);

namespace platform {

// The settings file (OS path) as the current environment names it.
std::string registry_file_path();
// Forgets everything read, so the next call loads the file again from the
// path the environment names then (tests point HOME elsewhere). Open handles
// stay open.
void registry_reset();

// Receives each problem found in the settings file, one line of text without
// a line end (byte text). The program's log installs itself here; without a
// receiver the lines go to the debugger output.
using registry_log_t = void (*)(const char* line);
void set_registry_log(registry_log_t log);

// The store's text form, for tests and the fuzzer: what a file holding these
// bytes loads as, written back as text (the form the file gets when saved),
// with the number of problems found.
std::string registry_normalize(const std::string& file_text, int* problems);

}  // namespace platform
