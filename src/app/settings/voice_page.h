// The voice page (resource 253): per-character voice switches and volumes,
// the two group switches, the scenario's voice options, and the volume
// popup (resource 247) that previews a sample line while its thumb is
// dragged. The voice switches live here; the scenario engine reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dialog/dialog.h"

// One character row, shared with the scenario engine.
struct voice_row_t {
  int check_id;
  const char* value_name;  // "voice"\<name>
  bool female;
  bool stored_only;     // shown only after the engine stored a value
  const char* pattern;  // sample pattern: null none, "*" never a sample
  const char* code;     // the engine's two-letter voice code
};
constexpr size_t kVoiceRowCount = 4;
extern const voice_row_t kVoiceRows[kVoiceRowCount];

// A switch value: bits 0-15 volume 0..100, bit 16 row off, bit 17 group off.
constexpr uint32_t kVoiceRowOff = 1u << 16;
constexpr uint32_t kVoiceGroupOff = 1u << 17;
constexpr uint32_t kVoiceDefaultSwitch = 100;
extern uint32_t CharacterVoiceSwitch[kVoiceRowCount];

// The "male" or "female" switch under "voice"; a missing value is on.
bool VoiceGroupSwitchOn(bool female);
// Reads every row's stored switch (100 when none) into the engine's copy.
void LoadCharacterVoiceSwitches();
// Updates the switch of the row with that check box id.
void SetCharacterVoice(int check_id, int32_t volume, bool on);
// The row's controls from its registry value.
void RefreshVoiceRow(HWND page, int row, bool male_on, bool female_on);

// The popup's record, handed in as its creation parameter.
struct voice_volume_request_t {
  HWND page;
  int row;
  uint8_t on;
  int32_t volume;
};

// The line the popup previews for a row; null for none.
const char* VoiceSampleName(int row, char* buffer, size_t size);
// True while the popup previews a sample.
bool VoicePreviewPlaying();

INT_PTR VoicePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR VoiceVolumePopupProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam);
