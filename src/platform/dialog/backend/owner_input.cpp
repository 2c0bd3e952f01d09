#include "platform/dialog/backend/owner_input.h"

#include "platform/dialog/backend/dialog_records.h"
#include "platform/win32/event_pump.h"

namespace platform::dialog {

owner_input_pause_t::owner_input_pause_t(HWND owner) {
  // A box over another box leaves the input to that box's own run.
  if (owner == nullptr || FindRecord(owner) != nullptr || !::IsWindowEnabled(owner)) return;
  ::EnableWindow(owner, FALSE);
  owner_ = owner;
}

owner_input_pause_t::~owner_input_pause_t() {
  if (owner_ == nullptr) return;
  // Presses queued for the owner during the run are handed out now, while it
  // still refuses them; their releases still count.
  platform::PumpEvents();
  ::EnableWindow(owner_, TRUE);
}

}  // namespace platform::dialog
