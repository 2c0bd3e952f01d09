// A stored 32-bit setting under "main": its key, the variable it lives in, its
// default and the range the program accepts, with the few ways code touches it.
#pragma once

#include <cstdint>
#include <limits>

struct setting_t {
  const char* key;  // the value's name under "main"
  int32_t* value;   // the variable the program reads
  int32_t initial;  // the default: what a reset restores and saving leaves unwritten
  int32_t minimum = std::numeric_limits<int32_t>::min();
  int32_t maximum = std::numeric_limits<int32_t>::max();
};

// Reads the stored value into the variable. A value that is absent,
// unreadable or longer than four bytes leaves the variable as it is.
void ReadSetting(const setting_t& setting);
// The stored value, or the default when none can be read.
int32_t StoredSetting(const setting_t& setting);
// Writes the variable unless it equals `fallback` (normally the default) and
// nothing is stored yet (the keep-default rule of SaveRegistryDword). False
// when the value could not be written.
bool SaveSetting(const setting_t& setting);
bool SaveSetting(const setting_t& setting, int32_t fallback);
// Puts the default back into the variable.
inline void ResetSetting(const setting_t& setting) { *setting.value = setting.initial; }
// Removes the stored value, so the next start reads the default.
void ForgetSetting(const setting_t& setting);

// A stored 32-bit value under "main" that no variable of the program holds:
// the code that needs it reads it on the spot.
struct stored_key_t {
  const char* key;
  int32_t initial;  // what an absent value reads as, and the keep-default value
  // The same value, read into or saved from a variable of the caller's.
  constexpr setting_t in(int32_t* variable) const { return {key, variable, initial}; }
};

// The stored value, or the default when none can be read.
int32_t StoredSetting(const stored_key_t& setting);
// Writes `value` unless it equals the default and nothing is stored yet;
// false when it could not be written.
bool SaveSetting(const stored_key_t& setting, int32_t value);
// Writes `value` whatever is stored.
void WriteSetting(const stored_key_t& setting, int32_t value);
void ForgetSetting(const stored_key_t& setting);
