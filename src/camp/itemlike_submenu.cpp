/*
 * Reads the command id from a submenu row, runs it through act, and uses the result to close the
 * submenu or explain the command in a notice.
 */
#include "camp/itemlike_submenu.h"

#include "camp/battle_screen.h"
#include "camp/camp_services.h"

namespace plovik::camp {

namespace {

constexpr int32_t kExplanationGroup = 3;

// A missing or non-integer value becomes command 0.
int32_t command_id(const any::CAny* value) {
  return value && value->is_integer() ? static_cast<int32_t>(value->int64_value()) : 0;
}

}  // namespace

void itemlike_submenu_ex::cursor_text(int32_t, handles_t&) {}

void itemlike_submenu_ex::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input,
                                 bool flag) {
  const int32_t id = command_id(&value);
  const int32_t r = act(id, input, flag);
  if (r >= 0) push_script_data();
  // Any result outside this range leaves the submenu open and shows the notice numbered by the
  // command id.
  if (r >= kStay && r <= kCloseCamp) {
    close(input, r);
    return;
  }
  notice = Interface::open_notice_text(system_alive() ? system : nullptr, kExplanationGroup, id);
}

void itemlike_submenu_ex::cursor_moved(const any::CAny* value, handles_t& handles) {
  cursor_text(command_id(value), handles);
}

}  // namespace plovik::camp
