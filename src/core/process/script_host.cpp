/*
 * Holds the program-wide set of script hooks, built on first use with defaults that report no
 * host, run nothing and still resolve paths.
 */
#include "core/process/script_host.h"

#include "plib/resource_path.h"

namespace plovik::core {

namespace {

// Fills each hook, because calling an empty std::function throws.
script_host_t defaults() {
  script_host_t h;
  h.state = []() -> lua_State* { return nullptr; };
  h.error_handler = []() -> lua_CFunction { return nullptr; };
  h.running_scripts = [] { return std::vector<std::string>(); };
  h.resolve_path = [](const std::string& name) {
    const char* path = GetResourcePath(RESOURCE_FOLDER::SCRIPT_BINARY, name.c_str());
    return basic_string_t<char>(path ? path : "");
  };
  h.call_label = [](const basic_string_t<char>&, const basic_string_t<char>&) { return false; };
  h.auto_mode_off = [] {};
  h.skip_mode_on = [] { return false; };
  h.toggle_skip_mode = [] {};
  h.capture_layer = [](const char*) { return false; };
  return h;
}

}  // namespace

script_host_t& script_host() {
  static script_host_t hooks = defaults();
  return hooks;
}

// Assigns into the same object, so references already taken from `script_host` see the defaults
// too.
void reset_script_host() { script_host() = defaults(); }

}  // namespace plovik::core
