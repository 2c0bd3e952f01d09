// Scenario voice groups: which group a voice name belongs to, the per-group
// switches and volumes stored under "voice", the volume a voice plays at and
// the last voice heard of each group.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows of the shared voice table (the settings dialog's voice page uses the
// same rows) plus the end row that takes every name matching no code.
constexpr int kVoiceGroupRows = 4;
constexpr int kVoiceEndRow = kVoiceGroupRows;
constexpr size_t kLastVoiceMax = 1024;

// One group's settings; six records: the group rows, the end row, a spare.
struct voice_group_settings_t {
  int32_t needsDefault = 1;  // no value was read from the registry yet
  int16_t volume = 100;      // percent
  uint16_t flags = 0;        // bit 0 this group off, bit 1 the group's sex off
};
constexpr uint16_t kVoiceFlagGroupOff = 1;
constexpr uint16_t kVoiceFlagSexOff = 2;

// The row of a voice name: the first row whose code is a case-insensitive
// prefix of it, else the end row.
int VoiceGroupRow(const char* name);
// The group key of a row ("MENS" ...); null for the end row.
const char* VoiceGroupKey(int row);
// The row's two-letter voice code; null for the end row.
const char* VoiceGroupCode(int row);
// The settings record of a row (0..5).
voice_group_settings_t& VoiceGroupSettings(int row);

// Start-up: reads each group's stored value and the shell's switches; a row
// whose value was read no longer needs its default.
void LoadVoiceGroupSettings();
// Back to program start (tests).
void ResetVoiceGroups();

// The percent a voice plays at; 0 = silent. `remember` records it as its
// group's last voice.
int GetVoiceVolume(const char* name, bool remember);
// Whether the script treats the group's voice as heard before.
bool Script_is_onceplayvoice(const char* name);

// The last voice heard of a group row, into `buffer`; false when none.
bool GetLastVoice(int row, char* buffer, size_t size);
void LoadLastVoices();
// At exit, when the map was loaded: each group row's entry to the registry.
void SaveLastVoices();
