// What the engine core asks of the scenario engine's script host: its Lua
// state and error handler, the stack of running scripts, label calls and the
// message modes. The scenario engine fills these; without it no script runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plib/basic_string.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State*);

namespace plovik::core {

struct script_host_t {
  // The host's state, null while there is no host.
  std::function<lua_State*()> state;
  // The script error handler, null without one.
  std::function<lua_CFunction()> error_handler;
  // Names of the running scripts, newest first.
  std::function<std::vector<std::string>()> running_scripts;
  // A script name resolved in the script read category.
  std::function<basic_string_t<char>(const std::string& name)> resolve_path;
  // Starts `label` of the script at `path`; false when it did not start.
  std::function<bool(const basic_string_t<char>& path, const basic_string_t<char>& label)> call_label;
  // Message modes: auto off; skip read and toggled.
  std::function<void()> auto_mode_off;
  std::function<bool()> skip_mode_on;
  std::function<void()> toggle_skip_mode;
  // Captures the screen into a new scene layer of that name; false when none was made.
  std::function<bool(const char* name)> capture_layer;
};

script_host_t& script_host();
void reset_script_host();

}  // namespace plovik::core
