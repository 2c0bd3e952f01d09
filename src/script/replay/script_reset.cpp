/*
 * Puts the script system back to its starting state and maintains the per-character voice words.
 * The reset clears variables and data first and calls the scripts' "initialized" after that, so
 * script code starts on the cleared state. The voice words are loaded from the registry and later
 * edited in place, with the group switches applied each time.
 */
#include "script/replay/script_reset.h"

#include <algorithm>

#include "app/settings/voice_page.h"
#include "data/game_state.h"
#include "plib/registry.h"
#include "script/host/script_host.h"
#include "script/host/script_system.h"
#include "script/host/script_vars.h"
#include "script/sound/voice_groups.h"

void (*RestoreMemoryVarsHook)() = nullptr;

namespace {

void collect_garbage() {
  if (g_ScriptHost && g_ScriptHost->lua.state()) lua_gc(g_ScriptHost->lua.state(), LUA_GCCOLLECT, 0);
}

}  // namespace

void ResetScriptSystem(int32_t load_game_data, int32_t keep_game_data) {
  StartScriptSystem();
  LocalScriptVars().clear();
  // After the clear, so that values restored into the local variables are not wiped with the old
  // ones.
  if (RestoreMemoryVarsHook) RestoreMemoryVarsHook();
  collect_garbage();
  if (load_game_data && !keep_game_data) plovik::data::reset_all();
  if (g_ScriptHost) {
    const ScriptValues arguments = {ScriptValue::Boolean(load_game_data != 0)};
    g_ScriptHost->lua.CallFunction("initialized", nullptr, 0, &arguments);
  }
  collect_garbage();
}

void LoadVoiceSwitches() {
  const bool male = VoiceGroupSwitchOn(false), female = VoiceGroupSwitchOn(true);
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    DWORD value = kVoiceDefaultSwitch;
    DWORD size = 0;
    const bool read =
        ReadRegistryValue(HKEY_CURRENT_USER, "voice", kVoiceRows[row].value_name, &value, 4, &size) != 0;
    // Set again in case the failed read wrote to the value.
    if (!read) value = kVoiceDefaultSwitch;
    const bool on = kVoiceRows[row].female ? female : male;
    value = on ? value & ~kVoiceGroupOff : value | kVoiceGroupOff;
    CharacterVoiceSwitch[row] = value;
    // The group settings read the same word; a row that was read needs no
    // default any more.
    VoiceGroupSettings(static_cast<int>(row)).needsDefault = read ? 0 : 1;
  }
}

void SetVoiceSwitch(int32_t control_id, int32_t volume, bool on) {
  const bool male = VoiceGroupSwitchOn(false), female = VoiceGroupSwitchOn(true);
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    if (kVoiceRows[row].check_id != control_id) continue;
    // The low 16 bits hold the volume. Volume and both off bits are cleared before being rebuilt,
    // so a volume of 130 is stored as 100.
    uint32_t value = CharacterVoiceSwitch[row] & ~(0xFFFFu | kVoiceRowOff | kVoiceGroupOff);
    value |= static_cast<uint32_t>(std::clamp(volume, 0, 100));
    if (!on) value |= kVoiceRowOff;
    if (!(kVoiceRows[row].female ? female : male)) value |= kVoiceGroupOff;
    CharacterVoiceSwitch[row] = value;
  }
}
