#include "camp/menus/itemlike_submenu.h"

#include "battle/battle_screen.h"
#include "camp/camp_services.h"
#include "data/battle/btText.h"

namespace plovik::camp {

namespace {

constexpr int32_t kExplanationGroup = 3;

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
  if (r >= kStay && r <= kCloseCamp) {
    close(input, r);
    return;
  }
  // A disabled row carries its command negated; the reason is told under
  // the command's own id, and a command without one gets only the sound.
  const int32_t command = id < 0 ? -id : id;
  if (battle::text(kExplanationGroup, command).empty()) return;
  notice = Interface::open_notice_text(system_alive() ? system : nullptr, kExplanationGroup, command);
}

void itemlike_submenu_ex::cursor_moved(const any::CAny* value, handles_t& handles) {
  cursor_text(command_id(value), handles);
}

}  // namespace plovik::camp
