/*
 * Moves 32-bit settings between the program and the registry, all under one subkey, either through
 * a variable named in the setting or as a plain value passed by the caller. Signed values are cast
 * to DWORD on the way out and back on the way in, so -1 is stored as 0xFFFFFFFF and returns as -1.
 */
#include "plib/setting.h"

#include "plib/registry.h"

namespace {
constexpr const char* kMain = "main";
}

void ReadSetting(const setting_t& setting) {
  // The read goes into a local, so the variable changes only after both the result and the size
  // have passed the test.
  int32_t value = 0;
  DWORD size = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, kMain, setting.key, &value, 0, &size) && size <= sizeof value)
    *setting.value = value;
}

int32_t StoredSetting(const setting_t& setting) {
  return static_cast<int32_t>(ReadMainSetting(setting.key, static_cast<DWORD>(setting.initial)));
}

bool SaveSetting(const setting_t& setting) { return SaveSetting(setting, setting.initial); }

bool SaveSetting(const setting_t& setting, int32_t fallback) {
  return SaveRegistryDword(kMain, setting.key, static_cast<DWORD>(*setting.value),
                           static_cast<DWORD>(fallback)) != 0;
}

void ForgetSetting(const setting_t& setting) { DeleteRegistryValue(HKEY_CURRENT_USER, kMain, setting.key); }

int32_t StoredSetting(const stored_key_t& setting) {
  return static_cast<int32_t>(ReadMainSetting(setting.key, static_cast<DWORD>(setting.initial)));
}

bool SaveSetting(const stored_key_t& setting, int32_t value) {
  return SaveRegistryDword(kMain, setting.key, static_cast<DWORD>(value),
                           static_cast<DWORD>(setting.initial)) != 0;
}

void WriteSetting(const stored_key_t& setting, int32_t value) {
  WriteRegistryDword(static_cast<DWORD>(value), kMain, setting.key);
}

void ForgetSetting(const stored_key_t& setting) {
  DeleteRegistryValue(HKEY_CURRENT_USER, kMain, setting.key);
}
