// The facts of a sound driver, as the start-up log reports them.
#pragma once

#include <cstdint>
#include <string>

namespace platform::dsound {

// A sound driver as the start-up log reports it.
struct driver_facts_t {
  std::string name;          // the driver's name
  std::string file_name;     // the driver's file (here the output device)
  std::string hardware_id;   // empty when unknown
  uint16_t version[4] = {};  // major, minor, build, revision
};
// The facts of the device whose module text DirectSoundEnumerateA reported.
bool get_driver_facts(const char* module, driver_facts_t* facts);

}  // namespace platform::dsound
