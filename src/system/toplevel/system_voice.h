// The scripts' system voice: the Lua table "system_voice" may hold a function
// per event ("pre_save", "post_load", ...) that plays something of its own;
// when it does not take the event, a fallback sound effect plays instead.
#pragma once

// True when the script took the event (its function returned a last value
// that is true). Otherwise `fallback` (a name in the sound folder, or null)
// plays once at the sound-effect level; that still gives false.
bool PlaySystemVoice(const char* event, const char* fallback);

// A system sound ("se001" accept, "se002" cancel, "se003" refused) played once
// from the sound folder at the sound-effect level; false when it did not play.
bool PlaySystemSound(const char* name);
