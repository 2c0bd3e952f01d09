// The script system's reset (start-up, game reset, `_InitVar`), ending in the
// scripts' own "initialized", and the per-character voice switches read at
// start-up and set by the voice settings page.
#pragma once

#include <cstdint>

// load_game_data: the game state is reset too unless keep_game_data is set;
// "initialized" gets load_game_data.
void ResetScriptSystem(int32_t load_game_data, int32_t keep_game_data);

// The memory-kept variables come back from their file through the save
// layer, which installs this; null keeps none.
extern void (*RestoreMemoryVarsHook)();

// Reads every character's switch word and applies the "male" and "female"
// switches to bit 17 of each.
void LoadVoiceSwitches();
// One character's volume (clamped to 0..100) and switch; bit 17 follows its
// group switch, other bits stay.
void SetVoiceSwitch(int32_t control_id, int32_t volume, bool on);
