// What the scenario system's script functions ask of the main window and the
// settings dialog: by default the shell's own operations; tests put doubles
// in their place.
#pragma once

#include <cstdint>

struct shell_hooks_t {
  // SendMessageA to the main window with no parameters.
  void (*send_main_window)(uint32_t message);
  // The settings dialog, modally, opened on the page of the command.
  void (*open_settings_dialog)(uint32_t command);
  // Windowed mode becomes full screen and full screen windowed mode.
  void (*toggle_display_mode)();
};
shell_hooks_t& ShellHooks();
shell_hooks_t DefaultShellHooks();
