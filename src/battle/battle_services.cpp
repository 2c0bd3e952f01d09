/*
 * Routes battle requests through one replaceable object: services() returns the installed object,
 * or a static default whose floor, lifetime and key answers are fixed. The default's guide and
 * control text calls instead forward to function pointers kept in function-local statics. Those
 * pointers start out null and are assigned through the returned references, so each call tests
 * them first.
 */
#include "battle/battle_services.h"

#include "plib/basic_string.h"

namespace plovik::battle {

int32_t services_t::init_floor(int32_t, int32_t, int32_t, bool) { return 0; }
bool services_t::next_floor(bool, bool, bool) { return false; }
const char* services_t::get_floor_name(int32_t) { return ""; }
const char* services_t::get_floor_name_ex(int32_t) { return ""; }
int32_t services_t::find_entry_floor_serial(int32_t) { return 0; }
int32_t services_t::find_boss_floor_serial(int32_t) { return 0; }
int32_t services_t::get_terrain(int32_t) { return 0; }
// Echoes the serial, so 12 gives 12, where the neighbouring lookups give 0.
int32_t services_t::get_floor_no(int32_t serial) { return serial; }
int32_t services_t::get_floor_level(int32_t) { return 0; }
bool services_t::is_accel_hungry(int32_t) { return false; }
bool services_t::initialize(bool, bool) { return false; }
void services_t::mark_initialized() {}
bool services_t::restore_data() { return false; }
void services_t::raise_process(battle_process_t&) {}
// Null here, unlike the empty string of the floor names, so callers must test before reading.
const char* services_t::key_text(int32_t, int32_t) { return nullptr; }
bool services_t::is_operation_guide() {
  const operation_guide_source_t& source = operation_guide_source();
  return source.shown && source.shown();
}
void services_t::set_operation_guide(bool show, float a, double seconds) {
  const operation_guide_source_t& source = operation_guide_source();
  if (source.set) source.set(show, a, seconds);
}
const char* services_t::control_text(int32_t device_type, int32_t variant, bool flag, int32_t control) {
  const control_text_source_t source = control_text_source();
  if (!source) return nullptr;
  // The caller reads the text after the call: the last one is kept here.
  static basic_string_t<char> last;
  // Overwrites the previous text, so a pointer from an earlier call must not be used after this
  // one.
  last = source(device_type, variant, flag, control);
  return last.c_str();
}

control_text_source_t& control_text_source() {
  static control_text_source_t source = nullptr;
  return source;
}

operation_guide_source_t& operation_guide_source() {
  static operation_guide_source_t source;
  return source;
}

namespace {
services_t* installed_services = nullptr;
}

services_t& services() {
  static services_t defaults;
  // Chosen anew on each call; a reference taken before an install still points at the earlier
  // object.
  return installed_services ? *installed_services : defaults;
}

void install_services(services_t* installed) { installed_services = installed; }

}  // namespace plovik::battle
