// Loading the font configuration on a worker thread while the program starts.
#pragma once

namespace platform::gdiplus {

// Starts loading the system's font configuration (its files and the font
// caches they name) on a worker thread, so that the first face asked for does
// not wait for it; whatever needs the configuration first waits for the
// worker. The worker logs nothing. Nothing happens while an earlier start is
// pending or after the configuration is loaded.
void load_font_configuration_early();

// Waits for a start made by load_font_configuration_early, if any.
void wait_for_early_font_configuration();

}  // namespace platform::gdiplus
