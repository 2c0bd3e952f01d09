/*
 * Reads, writes and deletes settings in the registry, with built-in values to fall back on.
 * MakeRegistryKeyPath builds the paths, and each call opens its key anew and closes it on return,
 * so no handle outlives a call. Failures are reported as 0 or as a default, not thrown. State kept
 * between calls is the window color, which SaveWndColorHSV stores, and the KeyCustom entries,
 * which are read once and then served from memory until ResetKeyCustomCache.
 */
#include "plib/registry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plib/log.h"
#include "plib/module_info.h"

wnd_color_hsv_t WndColorHSV = kDefaultWndColorHSV;

namespace {

// Problems of the settings file go to the program log; they may come before
// the log is recreated, so they are kept for after its header.
void log_settings_problem(const char* line) { LogEarlyLine(line); }
// The comma expression installs the log function while static objects are set up; the constant
// exists just to have that run.
const bool kSettingsLogInstalled = (platform::set_registry_log(&log_settings_problem), true);

// Takes the place of the product key in paths for kSharedRegistryRoot.
constexpr char kSharedKey[] = "Common";

// An open key closed when it goes out of scope.
class key_handle_t {
 public:
  key_handle_t() = default;
  ~key_handle_t() {
    if (key_) RegCloseKey(key_);
  }
  key_handle_t(const key_handle_t&) = delete;
  key_handle_t& operator=(const key_handle_t&) = delete;
  // For a handle that is still empty: a key already held would be overwritten without being
  // closed.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// root is taken by value because MakeRegistryKeyPath may replace it, and the API call needs the
// replaced one.
bool open_key(HKEY root, const char* subkey, REGSAM access, key_handle_t* key) {
  char path[kRegistryPathSize];
  MakeRegistryKeyPath(&root, path, sizeof path, subkey);
  return RegOpenKeyExA(root, path, 0, access, key->out()) == ERROR_SUCCESS;
}

struct font_offset_t {
  const char* face;
  float value;
};

// Built-in offsets of the faces whose glyphs sit off the line. Face names are
// code page 932 bytes.
constexpr font_offset_t kFontOffsets[] = {
    {"Cambria Math", 2.48f},
    {"Candara", 0.07f},
    {"Gabriola", 0.5f},
    {"Gadugi", -0.07f},
    {"Lucida Sans Unicode", 0.0f},
    {"Malgun Gothic", 0.16f},
    {"Microsoft Himalaya", -0.07f},
    {"Microsoft JhengHei", -0.07f},
    {"Microsoft New Tai Lue", 0.16f},
    {"Microsoft Sans Serif", 0.16f},
    {"Microsoft Tai Le", 0.16f},
    {"Microsoft YaHei", 0.16f},
    {"Microsoft YaHei UI", 0.21f},
    {"MS Reference Sans Serif", 0.16f},
    {"MV Boli", 0.0f},
    {"PMingLiU-ExtB", 0.0f},
    {"Sitka Banner", 0.38f},
    {"Sitka Display", 0.38f},
    {"Sitka Heading", 0.38f},
    {"Sitka Small", 0.43f},
    {"Sitka Subheading", 0.38f},
    {"Sitka Text", 0.38f},
// "源ノ角ゴシック" in code page 932.
#define SOURCE_HAN_GOTHIC "\x8c\xb9\x83\x6d\x8a\x70\x83\x53\x83\x56\x83\x62\x83\x4e"
    {SOURCE_HAN_GOTHIC " ExtraLight", 0.25f},
    {SOURCE_HAN_GOTHIC " Light", 0.2f},
    {SOURCE_HAN_GOTHIC " Normal", 0.2f},
    {SOURCE_HAN_GOTHIC " Regular", 0.2f},
    {SOURCE_HAN_GOTHIC " Medium", 0.25f},
    {SOURCE_HAN_GOTHIC " Bold", 0.3f},
    {SOURCE_HAN_GOTHIC " Heavy", 0.34f},
#undef SOURCE_HAN_GOTHIC
};

constexpr int kKeyCustomEntries = 12;
// Filled as a whole by ReadKeyCustom and valid only while the flag below is set.
int32_t g_key_custom[kKeyCustomEntries] = {};
bool g_key_custom_loaded = false;

}  // namespace

// Changes *root as well as the buffer: kSharedRegistryRoot is a marker, swapped here for the
// current user's root, so callers must use the root they get back. A null or empty subkey gives
// the product key itself, and a path too long for the buffer is cut off.
char* MakeRegistryKeyPath(HKEY* root, char* buffer, size_t size, const char* subkey) {
  const char* product = kProductKey;
  if (root && *root == kSharedRegistryRoot) {
    *root = HKEY_CURRENT_USER;
    product = kSharedKey;
  }
  if (subkey && *subkey)
    std::snprintf(buffer, size, "Software\\%s\\%s\\%s", kMakerKey, product, subkey);
  else
    std::snprintf(buffer, size, "Software\\%s\\%s", kMakerKey, product);
  return buffer;
}

int RegistryValueExists(const char* subkey, const char* name) {
  key_handle_t key;
  if (!open_key(HKEY_CURRENT_USER, subkey, KEY_READ, &key)) return 0;
  DWORD size = 0;
  // Without a data buffer the query succeeds for any value that exists, whatever its size.
  return RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS ? 1 : 0;
}

int ReadRegistryValue(HKEY root, const char* subkey, const char* name, void* buffer, DWORD capacity,
                      DWORD* size) {
  // Cleared before anything can fail, so a caller sees 0 bytes after a failed read.
  if (size) *size = 0;
  if (!buffer) return 0;
  key_handle_t key;
  if (!open_key(root, subkey, KEY_READ, &key)) return 0;
  DWORD stored = 0;
  if (RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, &stored) != ERROR_SUCCESS) return 0;
  // A capacity of 0 means a DWORD target. A longer value fails to read.
  DWORD limit = capacity == 0 ? 4 : capacity;
  // For a stored value of 8 bytes and a limit of 4, count is 4 and the query below fails with too
  // little room. A shorter value fills just its own bytes and leaves the rest of the buffer as it
  // was.
  DWORD count = stored < limit ? stored : limit;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), name, nullptr, &type, static_cast<BYTE*>(buffer), &count) != ERROR_SUCCESS)
    return 0;
  if (size) *size = count;
  return 1;
}

// A missing value and a stored 0 look the same; use RegistryValueExists to tell them apart.
DWORD ReadRegistryDword(const char* subkey, const char* name) {
  DWORD value = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, subkey, name, &value, 0, nullptr)) return 0;
  return value;
}

DWORD ReadMainSetting(const char* name, DWORD default_value) {
  // Read straight into the variable that holds the default, as start-up does.
  DWORD value = default_value;
  // Any failure gives the default. A stored value shorter than 4 bytes replaces just the low bytes
  // of it.
  if (!ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, nullptr)) return default_value;
  return value;
}

DWORD RegistryValueSize(DWORD type, const void* data) {
  switch (type) {
    case REG_SZ:
      // The terminator counts: "ab" is 3 bytes.
      return data ? static_cast<DWORD>(std::strlen(static_cast<const char*>(data)) + 1) : 0;
    case REG_DWORD:
      return 4;
    case REG_MULTI_SZ: {
      if (!data) return 0;
      const auto* p = static_cast<const unsigned char*>(data);
      // The list ends at two zero bytes in a row. For a, 0, b, 0, 0 the loop stops at index 3 and
      // the size is 5.
      size_t i = 0;
      while (p[i] != 0 || p[i + 1] != 0) ++i;
      return static_cast<DWORD>(i + 2);
    }
    case REG_QWORD:
      return 8;
    default:
      // Other types, REG_BINARY among them, have no size of their own, so the caller has to pass
      // one.
      return 0;
  }
}

int WriteRegistryValue(HKEY root, const char* subkey, const char* name, DWORD type, const void* data,
                       DWORD size) {
  // Size 0 asks for the size to be worked out from the type.
  if (size == 0) size = RegistryValueSize(type, data);
  char path[kRegistryPathSize];
  MakeRegistryKeyPath(&root, path, sizeof path, subkey);
  key_handle_t key;
  // Creates the key if it does not exist yet, so a first save needs no setup.
  if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.out(),
                      nullptr) != ERROR_SUCCESS)
    return 0;
  return RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS ? 1
                                                                                                         : 0;
}

int WriteRegistryDword(DWORD value, const char* subkey, const char* name) {
  return WriteRegistryValue(HKEY_CURRENT_USER, subkey, name, REG_DWORD, &value, 4);
}

int SaveRegistryDword(const char* subkey, const char* name, DWORD value, DWORD default_value) {
  // -1 means nothing needed writing. A default is still written over a stored value, or the old
  // setting would come back on the next read.
  if (value == default_value && !RegistryValueExists(subkey, name)) return -1;
  return WriteRegistryDword(value, subkey, name);
}

int DeleteRegistryValue(HKEY root, const char* subkey, const char* name) {
  char path[kRegistryDeletePathSize];
  MakeRegistryKeyPath(&root, path, sizeof path, subkey);
  key_handle_t key;
  LONG opened = RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, key.out());
  // A missing key counts as success, like a missing value below: either way the value is gone.
  if (opened == ERROR_FILE_NOT_FOUND) return 1;
  if (opened != ERROR_SUCCESS) return 0;
  LONG deleted = RegDeleteValueA(key.get(), name);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

int SaveWndColorHSV() {
  // Same rule as SaveRegistryDword: an untouched default is not stored.
  if (!RegistryValueExists("main", "WndColorHSV") && WndColorHSV == kDefaultWndColorHSV) return -1;
  unsigned char bytes[16];
  const int32_t fields[4] = {WndColorHSV.hue, WndColorHSV.saturation, WndColorHSV.value, WndColorHSV.alpha};
  for (int i = 0; i < 4; ++i) {
    auto v = static_cast<uint32_t>(fields[i]);
    // Low byte first, whatever the machine's order: 300 becomes 2C 01 00 00.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  return WriteRegistryValue(HKEY_CURRENT_USER, "main", "WndColorHSV", REG_BINARY, bytes, sizeof bytes);
}

// Loads all entries on the first successful read. A missing or unreadable record gives 0 and is
// not remembered, so the next call tries again.
int32_t ReadKeyCustom(int index) {
  if (index < 0 || index >= kKeyCustomEntries) return 0;
  if (g_key_custom_loaded) return g_key_custom[index];
  if (RegistryValueExists("custom", "KeyCustom")) {
    unsigned char bytes[kKeyCustomEntries * 4] = {};
    DWORD size = 0;
    if (ReadRegistryValue(HKEY_CURRENT_USER, "custom", "KeyCustom", bytes, sizeof bytes, &size)) {
      // A shorter record leaves the remaining entries 0.
      for (int i = 0; i < kKeyCustomEntries; ++i) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= uint32_t{bytes[i * 4 + b]} << (8 * b);
        g_key_custom[i] = static_cast<int32_t>(v);
      }
      g_key_custom_loaded = true;
      return g_key_custom[index];
    }
  }
  return 0;
}

// Makes the next ReadKeyCustom go back to the registry, which is needed after the stored record
// changes.
void ResetKeyCustomCache() {
  std::memset(g_key_custom, 0, sizeof g_key_custom);
  g_key_custom_loaded = false;
}

float ReadSharedFontValue(const char* face, bool use_stored) {
  if (!face) return 0.0f;
  if (use_stored) {
    unsigned char bytes[4];
    DWORD size = 0;
    // Anything but exactly 4 bytes, and NaN below, falls through to the built-in table. There the
    // name must match byte for byte, and an unlisted face gives 0.
    if (ReadRegistryValue(kSharedRegistryRoot, "v1_font", face, bytes, sizeof bytes, &size) && size == 4) {
      float value;
      std::memcpy(&value, bytes, 4);
      if (!std::isnan(value)) return value;
    }
  }
  for (const font_offset_t& entry : kFontOffsets)
    if (std::strcmp(entry.face, face) == 0) return entry.value;
  return 0.0f;
}

void WriteSharedFontValue(const char* face, float value) {
  // The type is REG_DWORD but the 4 bytes are the float's own bits, which ReadSharedFontValue
  // copies back unconverted.
  WriteRegistryValue(kSharedRegistryRoot, "v1_font", face, REG_DWORD, &value, 4);
}
