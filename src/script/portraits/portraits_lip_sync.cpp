/*
 * Moves model mouths with the playing voices. UpdateLipSync walks the voice list, matches voice
 * names to table rows by prefix, and sets an opening computed from the voice's level on the scene
 * models that LipSyncQualifies accepts.
 */
#include "script/portraits/portraits_lip_sync.h"

#include <algorithm>
#include <cctype>

#include "script/scene/scene.h"
#include "script/sound/voice_playback.h"

namespace {

bool begins_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

// The voice codes of the voice character table's SHIONE and HONORI rows.
const lip_sync_row_t kLipSyncRows[2] = {{"SH", "shione"}, {"HO", "honori"}};

bool LipSyncQualifies(std::string_view name, int32_t kind, const lip_sync_row_t& row) {
  // An "s_" name is decided by the portrait prefix alone and never reaches the kind test, so the
  // SH row leaves "s_honori" still even if it is a placed model.
  if (name.size() >= 2 && (name[0] == 's' || name[0] == 'S') && name[1] == '_')
    return begins_without_case(name.substr(2), row.portrait);
  return kind == kScenePlacedModel;
}

float MouthOpening(uint32_t level) {
  // Full opening comes at half the range: 8192 gives about 0.5, 16384 and above give 1.
  return std::clamp(static_cast<float>(level) / 32767.0f * 2.0f, 0.0f, 1.0f);
}

void UpdateLipSync() {
  for (const ds_sound_ptr& voice : VoiceList()) {
    const char* name = voice ? voice->GetName() : nullptr;
    if (!name || !SoundIsPlaying(voice.get())) continue;
    DWORD level = 0;
    if (FAILED(voice->GetPlayLevel(&level))) continue;
    for (const lip_sync_row_t& row : kLipSyncRows) {
      if (!begins_without_case(name, row.voice)) continue;
      for (const auto& entry : SceneList()) {
        if (!entry->model || !entry->model->model || !entry->model->model->SupportsLipSync()) continue;
        if (LipSyncQualifies(entry->name, entry->kind, row))
          entry->model->model->SetMouthOpening(MouthOpening(level));
      }
    }
  }
}
