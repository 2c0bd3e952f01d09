// The settings helpers: every subsystem reads, writes and deletes its settings
// through these. Settings live under the key
//   HKEY_CURRENT_USER\Software\KestimarWorks\ostrawen_9_trial
// in the subkeys "main", "voice" and "custom"; the maker's shared key "Common"
// (root kSharedRegistryRoot) holds "v1_font". A value that is absent keeps its
// caller's default. Names are byte text (code page 932).
#pragma once

#include <cstdint>

#include "platform/base/registry.h"
#include "platform/base/win_types.h"

// Stands for HKEY_CURRENT_USER with the shared key in place of the product key.
inline HKEY const kSharedRegistryRoot = reinterpret_cast<HKEY>(static_cast<intptr_t>(-2));

constexpr size_t kRegistryPathSize = 4096;
constexpr size_t kRegistryDeletePathSize = 32768;

// "Software\KestimarWorks\ostrawen_9_trial" (or "...\Common" for the shared
// root, which is replaced in place by HKEY_CURRENT_USER), then "\" and the
// subkey when one is given. `size` is the buffer's size; returns `buffer`.
char* MakeRegistryKeyPath(HKEY* root, char* buffer, size_t size, const char* subkey);

// 1 when the key opens for reading and the value can be queried, else 0.
int RegistryValueExists(const char* subkey, const char* name);
// Reads any value into `buffer`: a capacity of 0 stands for a 4-byte DWORD
// target. A value longer than the capacity fails. On success stores the byte
// count in *size (which is set to 0 first) and returns 1; else 0.
int ReadRegistryValue(HKEY root, const char* subkey, const char* name, void* buffer, DWORD capacity,
                      DWORD* size);
// The 32-bit value, or 0 when absent or longer than four bytes.
DWORD ReadRegistryDword(const char* subkey, const char* name);
// A DWORD under "main", or `default_value` when absent or unreadable.
DWORD ReadMainSetting(const char* name, DWORD default_value);
// Creates the key when needed and writes the value; a size of 0 is replaced
// by RegistryValueSize. 1 when written, else 0.
int WriteRegistryValue(HKEY root, const char* subkey, const char* name, DWORD type, const void* data,
                       DWORD size);
// REG_SZ: length + 1; REG_DWORD: 4; REG_MULTI_SZ: up to and with the first
// two consecutive zero bytes; REG_QWORD: 8; any other type 0.
DWORD RegistryValueSize(DWORD type, const void* data);
int WriteRegistryDword(DWORD value, const char* subkey, const char* name);
// The keep-default rule: -1 (nothing written) when the value equals the
// default and no value of that name is stored yet; otherwise the result of
// WriteRegistryDword, so a stored value is always overwritten.
int SaveRegistryDword(const char* subkey, const char* name, DWORD value, DWORD default_value);
// 1 when the value was deleted or did not exist (a missing key too), else 0.
int DeleteRegistryValue(HKEY root, const char* subkey, const char* name);

// The message window colour, process-wide: hue 0-359, saturation, value and
// alpha 0-255. Stored as "main"\"WndColorHSV" (16 bytes, REG_BINARY).
struct wnd_color_hsv_t {
  int32_t hue;
  int32_t saturation;
  int32_t value;
  int32_t alpha;
  friend bool operator==(const wnd_color_hsv_t&, const wnd_color_hsv_t&) = default;
};
constexpr wnd_color_hsv_t kDefaultWndColorHSV = {0, 0, 255, 153};
extern wnd_color_hsv_t WndColorHSV;
// -1 when skipped (no stored value and the colour is the default), 1 when
// written, 0 when the write failed.
int SaveWndColorHSV();

// Entry `index` (0 to 11) of the key configuration "custom"\"KeyCustom" (up
// to 48 bytes, 12 signed 32-bit entries). Cached from the first successful
// read for the rest of the process; 0 (the built-in entry) until then and for
// an index out of range.
int32_t ReadKeyCustom(int index);
// Forgets the cached key configuration (tests).
void ResetKeyCustomCache();

// The vertical offset of message text drawn in a face, as a fraction of the
// font height: with `use_stored`, "Common"\"v1_font"\<face> when it holds
// exactly 4 bytes that are not a NaN; otherwise the built-in table (exact,
// case-sensitive byte match), 0 for a face it does not list.
float ReadSharedFontValue(const char* face, bool use_stored);
// Stores a face's offset (the float's 4 bytes as REG_DWORD); failures are ignored.
void WriteSharedFontValue(const char* face, float value);
