// The music, sound, voice and movie commands, in registration order; the
// wrappers take the scripts' argument orders.
#include "script/api/sound_functions.h"

#include <cstring>

#include "plib/registry.h"
#include "script/api/script_bindings.h"
#include "script/sound/sound_commands.h"
#include "script/sound/voice_groups.h"
#include "script/sound/voice_playback.h"

namespace {

// The loop value comes in unsigned and goes on signed with the same 32 bits, so 4294967295 arrives
// as -1.
void playsound(const char* file, const char* channel, int32_t volume, uint32_t loop) {
  Script_playsound(file, channel, volume, static_cast<int32_t>(loop));
}

// nil and "*" ask for the voices playing now.
double getvoicetime(const char* name) {
  // The null test has to come before strcmp, which can't take a null pointer. Any other name, an
  // empty one included, is passed on unchanged.
  return GetVoiceTime(name && std::strcmp(name, "*") != 0 ? name : nullptr);
}

// Values of the product key's "Main" (the same key as "main": key names are
// case-blind); nil is the key's unnamed value.
constexpr const char* kRegistrySubkey = "Main";
// The registry holds an unsigned 32-bit value and scripts see it as signed, so a stored 0xFFFFFFFF
// reads as -1.
int32_t getregistry(const char* name) {
  return static_cast<int32_t>(ReadRegistryDword(kRegistrySubkey, name));
}
// The writer takes the value first, then the subkey and the name. The cast mirrors the one in
// getregistry, so a negative number comes back unchanged: -1 is stored as 0xFFFFFFFF and read as
// -1.
void setregistry(const char* name, int32_t value) {
  WriteRegistryDword(static_cast<DWORD>(value), kRegistrySubkey, name);
}

// The second argument is fixed at false; scripts have no way to set it.
int32_t getvoicevolume(const char* name) { return GetVoiceVolume(name, false); }

// The two unnamed flags are ignored, but they hold their places in the script's argument list;
// without them the voice names would shift by two.
void backvoice(int32_t channel, bool, bool, const char* v0, const char* v1, const char* v2, const char* v3,
               const char* v4, const char* v5, const char* v6, const char* v7, const char* v8,
               const char* v9) {
  // The array lives on this call's stack, so its address is valid only until Script_backvoice
  // returns. The count passed below has to match its ten entries.
  const char* names[] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9};
  Script_backvoice(channel, names, 10);
}

DECLARE_SCRIPT_FUNCTION_NAME(_playmusic)
DECLARE_SCRIPT_FUNCTION_NAME(_stopmusic)
DECLARE_SCRIPT_FUNCTION_NAME(_playsound)
DECLARE_SCRIPT_FUNCTION_NAME(_stopsound)
DECLARE_SCRIPT_FUNCTION_NAME(_fadesound)
DECLARE_SCRIPT_FUNCTION_NAME(_volume)
DECLARE_SCRIPT_FUNCTION_NAME(_getregistry)
DECLARE_SCRIPT_FUNCTION_NAME(_setregistry)
DECLARE_SCRIPT_FUNCTION_NAME(_playvoice)
DECLARE_SCRIPT_FUNCTION_NAME(_stopvoice)
DECLARE_SCRIPT_FUNCTION_NAME(_getvoicetime)
DECLARE_SCRIPT_FUNCTION_NAME(_is_onceplayvoice)
DECLARE_SCRIPT_FUNCTION_NAME(_getvoicevolume)
DECLARE_SCRIPT_FUNCTION_NAME(_fadevoice)
DECLARE_SCRIPT_FUNCTION_NAME(_backvoice)
DECLARE_SCRIPT_FUNCTION_NAME(_stopbackvoice)
DECLARE_SCRIPT_FUNCTION_NAME(_playmovie)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_playmusic, Script_playmusic),
    SCRIPT_FUNCTION_ROW(_stopmusic, Script_stopmusic),
    SCRIPT_FUNCTION_ROW(_playsound, playsound),
    SCRIPT_FUNCTION_ROW(_stopsound, Script_stopsound),
    SCRIPT_FUNCTION_ROW(_fadesound, Script_fadesound),
    SCRIPT_FUNCTION_ROW(_volume, Script_volume),
    SCRIPT_FUNCTION_ROW(_getregistry, getregistry),
    SCRIPT_FUNCTION_ROW(_setregistry, setregistry),
    SCRIPT_FUNCTION_ROW(_playvoice, Script_playvoice),
    SCRIPT_FUNCTION_ROW(_stopvoice, Script_stopvoice),
    SCRIPT_FUNCTION_ROW(_getvoicetime, getvoicetime),
    SCRIPT_FUNCTION_ROW(_is_onceplayvoice, Script_is_onceplayvoice),
    SCRIPT_FUNCTION_ROW(_getvoicevolume, getvoicevolume),
    SCRIPT_FUNCTION_ROW(_fadevoice, Script_fadevoice),
    SCRIPT_FUNCTION_ROW(_backvoice, backvoice),
    SCRIPT_FUNCTION_ROW(_stopbackvoice, Script_stopbackvoice),
    SCRIPT_FUNCTION_ROW(_playmovie, Script_playmovie),
};

}  // namespace

// AddLaterScriptFunctions knows a repeated table by the address of its rows, so this has to hand
// out the same static array on each call.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::SoundCommandFunctions() {
  return kRows;
}
