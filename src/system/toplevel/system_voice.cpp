/*
 * Offers an event to the scripts first and falls back to a sound effect when they decline. A
 * missing table, a missing function, a script error and a false result all count as declining, so
 * a broken script still leaves the fallback to be heard.
 */
#include "system/toplevel/system_voice.h"

#include <lua.hpp>
#include <string>

#include "core/lua/lua_call.h"
#include "core/process/script_host.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"
#include "plib/resource_path.h"
#include "script/host/lua_script.h"

namespace {

constexpr DWORD kSystemSoundFlags = 128;

bool script_takes(lua_State* lua, const char* event) {
  plovik::lua::stack_guard guard(lua);
  lua_getglobal(lua, "system_voice");
  if (!lua_istable(lua, -1)) return false;
  plovik::lua::call_t call(lua);
  lua_getfield(lua, -1, event);
  if (!lua_isfunction(lua, -1)) return false;
  const plovik::lua::call_result_t result = call.call();
  if (!result.ok) {
    const std::string context = std::string("calling system_voice.") + event;
    ReportScriptError(lua, LUA_ERRRUN, context.c_str());
    return false;
  }
  // The count is tested first: with no results, index -1 would name whatever lies beneath, and a
  // table there would count as true.
  return result.count >= 1 && lua_toboolean(lua, -1);
}

}  // namespace

bool PlaySystemSound(const char* name) {
  DirectSound* sound_system = GetDirectSound();
  if (!name || !sound_system) return false;
  const char* path = GetResourcePath(RESOURCE_FOLDER::SOUND, name);
  DSSound* sound = nullptr;
  if (!path || FAILED(sound_system->CreateWaveBuffer(path, &sound, kSystemSoundFlags, 0, 1.0f)) || !sound)
    return false;
  // Shifts the level to DirectSound's scale of attenuation: 10000 becomes 0, full volume, and 0
  // becomes -10000, silence.
  sound->SetVolume(SoundEffectLevel - 10000);
  return SUCCEEDED(sound->PlayAndDelete());
}

bool PlaySystemVoice(const char* event, const char* fallback) {
  bool handled = false;
  const auto& state = plovik::core::script_host().state;
  if (lua_State* lua = state ? state() : nullptr; lua && event) handled = script_takes(lua, event);
  if (!handled && fallback) PlaySystemSound(fallback);
  return handled;
}
