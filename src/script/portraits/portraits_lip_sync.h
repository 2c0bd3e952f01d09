// Mouths of speaking portrait models: which models a playing voice moves,
// and how far its level opens them.
#pragma once

#include <cstdint>
#include <string_view>

// The voice-name prefix and the portrait-name prefix of a speaking character.
struct lip_sync_row_t {
  const char* voice;
  const char* portrait;
};
extern const lip_sync_row_t kLipSyncRows[2];

// Whether a model object of `kind` named `name` speaks with the row's voice:
// "s_" + the portrait prefix (either case), or any free model.
bool LipSyncQualifies(std::string_view name, int32_t kind, const lip_sync_row_t& row);
// clamp(level / 32767 x 2, 0, 1).
float MouthOpening(uint32_t level);
// Every playing named voice opens the mouths of its character's models.
void UpdateLipSync();
