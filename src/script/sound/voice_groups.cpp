/*
 * Sorts voice names into groups by their leading code and works out from the group's settings how
 * loud a voice plays. The settings of a group row live packed in CharacterVoiceSwitch and are
 * copied into g_settings before use, so a change made to a record must be packed back or the next
 * copy undoes it. Apart from that, a map with the last voice of each row is filled from the
 * registry on first need, and SaveLastVoices writes it back and empties it.
 */
#include "script/sound/voice_groups.h"

#include <cstring>
#include <map>
#include <string>

#include "app/settings/voice_page.h"
#include "framework/sound/volume.h"
#include "plib/registry.h"

namespace {

constexpr const char* kSubkey = "voice";

voice_group_settings_t g_settings[6];
std::map<int, std::string> g_last;
bool g_last_loaded = false;

// A name shorter than the code fails the comparison at its terminator, so nothing past its end is
// read.
bool starts_with_code(const char* name, const char* code) {
  for (; *code; ++code, ++name) {
    char c = *name;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char k = *code;
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    if (c != k) return false;
  }
  return true;
}

// The group rows keep their volume and switches in the shell's copy, which
// the settings page edits; the end row and the spare keep their own.
void sync_from_shell(int row) {
  if (row >= kVoiceGroupRows) return;
  const uint32_t v = CharacterVoiceSwitch[row];
  g_settings[row].volume = static_cast<int16_t>(v & 0xFFFFu);
  g_settings[row].flags = static_cast<uint16_t>(v >> 16);
}

// Volume takes the low 16 bits and the flags the high 16: volume 100 with flags 2 becomes
// 0x00020064.
void store_to_shell(int row) {
  if (row >= kVoiceGroupRows) return;
  CharacterVoiceSwitch[row] =
      static_cast<uint16_t>(g_settings[row].volume) | static_cast<uint32_t>(g_settings[row].flags) << 16;
}

DWORD read_switch(const char* name) {
  // A missing value counts as on; only a stored 0 switches the sex off.
  DWORD value = 1;
  DWORD size = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, name, &value, 0, &size)) return 1;
  return value;
}

}  // namespace

int VoiceGroupRow(const char* name) {
  if (!name) return kVoiceEndRow;
  for (int row = 0; row < kVoiceGroupRows; ++row)
    if (starts_with_code(name, kVoiceRows[row].code)) return row;
  return kVoiceEndRow;
}

const char* VoiceGroupKey(int row) {
  return row >= 0 && row < kVoiceGroupRows ? kVoiceRows[row].value_name : nullptr;
}

const char* VoiceGroupCode(int row) {
  return row >= 0 && row < kVoiceGroupRows ? kVoiceRows[row].code : nullptr;
}

voice_group_settings_t& VoiceGroupSettings(int row) {
  sync_from_shell(row);
  return g_settings[row];
}

void LoadVoiceGroupSettings() {
  LoadCharacterVoiceSwitches();
  for (int row = 0; row < kVoiceGroupRows; ++row) {
    if (RegistryValueExists(kSubkey, kVoiceRows[row].value_name)) g_settings[row].needsDefault = 0;
    sync_from_shell(row);
  }
}

void ResetVoiceGroups() {
  for (auto& s : g_settings) s = voice_group_settings_t{};
  // Without this the next sync_from_shell would bring the old values back.
  for (int row = 0; row < kVoiceGroupRows; ++row) store_to_shell(row);
  g_last.clear();
  g_last_loaded = false;
}

int GetVoiceVolume(const char* name, bool remember) {
  if (!name || !*name) return 0;
  // Such a name bypasses the groups: it gets the full percent whatever the switches say, and it is
  // not remembered.
  if (*name == '_') return 100;
  const int row = VoiceGroupRow(name);
  if (remember) {
    // The load has to come first; run later, it would replace this newer name with the stored one.
    if (!g_last_loaded) LoadLastVoices();
    g_last[row] = name;
  }
  voice_group_settings_t& s = VoiceGroupSettings(row);
  if (s.needsDefault) {
    s.needsDefault = 0;
    s.volume = 100;
    s.flags = 0;
    // The end row falls under the male switch, and as it has no key its defaults stay in memory.
    const bool female = row < kVoiceGroupRows && kVoiceRows[row].female;
    if (read_switch(female ? "female" : "male") == 0) s.flags |= kVoiceFlagSexOff;
    store_to_shell(row);
    if (const char* key = VoiceGroupKey(row))
      WriteRegistryDword(static_cast<uint16_t>(s.volume) | static_cast<DWORD>(s.flags) << 16, kSubkey, key);
  }
  // A leading '*' silences the voice, but by now the name has been remembered all the same.
  if (VoiceLevel != 0 && *name != '*' && (s.flags & (kVoiceFlagGroupOff | kVoiceFlagSexOff)) == 0)
    return s.volume;
  return 0;
}

bool Script_is_onceplayvoice(const char* name) {
  const int row = VoiceGroupRow(name);
  if (const char* key = VoiceGroupKey(row)) {
    DWORD value = 0;
    DWORD size = 0;
    if (ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, key, &value, 0, &size)) return true;
  }
  // With no stored value only a stored_only row answers false; GetVoiceVolume stores one when it
  // fills in a group's defaults. The end row answers true.
  return !(row < kVoiceGroupRows && kVoiceRows[row].stored_only);
}

bool GetLastVoice(int row, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  if (!g_last_loaded) LoadLastVoices();
  auto it = g_last.find(row);
  if (it == g_last.end() || it->second.empty()) return false;
  const size_t n = std::min(size - 1, it->second.size());
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return true;
}

void LoadLastVoices() {
  g_last_loaded = true;
  for (int row = 0; row < kVoiceGroupRows; ++row) {
    if (kVoiceRows[row].check_id == 0) continue;
    const std::string value_name = std::string("S_") + kVoiceRows[row].value_name;
    char text[kLastVoiceMax + 1] = {};
    DWORD size = 0;
    if (!ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, value_name.c_str(), text, kLastVoiceMax, &size))
      continue;
    // The buffer is one byte longer than the read may fill, so the terminator fits even after 1024
    // bytes.
    text[std::min<DWORD>(size, kLastVoiceMax)] = '\0';
    if (text[0]) g_last[row] = text;
  }
}

void SaveLastVoices() {
  if (!g_last_loaded) return;
  for (const auto& [row, name] : g_last) {
    const char* key = VoiceGroupKey(row);
    // The end row has no key, so its last voice is dropped here.
    if (!key) continue;
    const std::string value_name = std::string("S_") + key;
    WriteRegistryValue(HKEY_CURRENT_USER, kSubkey, value_name.c_str(), REG_SZ, name.c_str(),
                       static_cast<DWORD>(name.size() + 1));
  }
  g_last.clear();
  g_last_loaded = false;
}
