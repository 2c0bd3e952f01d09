/*
 * Takes the backend's snapshot into a local and hands its size and pixels over in the test-side
 * type, so callers need no backend header.
 */
#include "support/backend/dialog_snapshot.h"

#include <utility>

#include "platform/dialog/backend/window_snapshot.h"

namespace test_support {

bool snapshot_dialog(HWND dialog, window_snapshot_t* out) {
  platform::dialog::window_snapshot_t shot;
  // On failure `out` keeps its old contents.
  if (!platform::dialog::SnapshotDialog(dialog, &shot)) return false;
  out->width = shot.width;
  out->height = shot.height;
  out->pixels = std::move(shot.pixels);
  return true;
}

void pump_display_for(uint32_t milliseconds) { platform::dialog::PumpDisplayFor(milliseconds); }

}  // namespace test_support
