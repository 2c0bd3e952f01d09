/*
 * Counts MessageBeep calls and keeps the last type in globals, making no sound and reporting
 * success each time.
 */
#include "platform/dialog/beep.h"

namespace platform::dialog {
namespace {

uint64_t g_beeps = 0;
UINT g_last_type = 0;

}  // namespace

uint64_t BeepCount() { return g_beeps; }
UINT LastBeepType() { return g_last_type; }

}  // namespace platform::dialog

BOOL MessageBeep(UINT type) {
  ++platform::dialog::g_beeps;
  platform::dialog::g_last_type = type;
  return TRUE;
}
