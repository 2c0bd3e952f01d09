/*
 * Lets the player move items between the bag, the storage and the delivery list. Each provider
 * passes its source, destination, label, title and detail mode to the shared template, which
 * builds the rows and shows the destination's fill in the title. Deciding a row asks the interface
 * whether the move is possible, transfers, and plays one sound for either outcome.
 */
#include "camp/trade/storage_menus.h"

#include <algorithm>
#include <string>

#include "camp/camp_services.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/dinput/dinput_keys.h"

namespace plovik::camp {

namespace {

enum : int32_t {
  kEntrustCommand = 61,
  kWithdrawCommand = 62,
  kDeliveryCommand = 63,
  kToBagTitle = 186,
  kToStorageTitle = 187,
};
// The row modes of the item rows: as if equipped (or unequipped when worn);
// the plain description.
constexpr int32_t kModeByPlace = 3;
constexpr int32_t kPlainMode = 1;

}  // namespace

bool ctrl_held() {
  const DIApplication* devices = g_DIApplication;
  // DirectInput sets the high bit of a key's byte while it is down; without a device object
  // neither key counts as held.
  return devices && ((devices->keys[DIK_LCONTROL] & 0x80) || (devices->keys[DIK_RCONTROL] & 0x80));
}

int32_t moving_row_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&, bool) const {
  io_t* state = system ? system->io.get() : nullptr;
  int32_t r = kRefused;
  if (state && list && to && !state->cannot_transfer(*to, *list, index)) {
    // The whole stack moves unit by unit until it is gone or the destination is full.
    const int32_t stack = item.is_equipment() ? 1 : std::max(1, item.count());
    // With Ctrl, 12 potions pass 12 and a count of 0 still passes 1; equipment passes 1 either
    // way.
    r = state->transfer(*to, *list, index, ctrl_held() ? stack : 1);
    if (r != kRefused) push_script_data();
  }
  PlaySoundEffect(r != kRefused ? "se001" : "se003", 100, 0.0);
  return r;
}

template <class Base>
string_t moving_plugin_t<Base>::title() {
  const data::inventory_t& destination = to->get();
  return battle::format_text(battle::text(0, title_text), "sii", battle::text(0, command).c_str(),
                             static_cast<unsigned>(destination.size()),
                             static_cast<unsigned>(destination.limit));
}

// The title's body is visible only in this source file, so both bases must be instantiated here
// for other files to link.
template class moving_plugin_t<belongings_plugin_t>;
template class moving_plugin_t<packed_itemlike_plugin_t>;

// The virtual base is initialised by the most derived class, so the same call inside the template
// is ignored here.
entrust_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system),
      moving_plugin_t(system, &data::bag_section(), &data::storage_section(), kEntrustCommand,
                      kToStorageTitle, kModeByPlace) {}

withdraw_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system),
      moving_plugin_t(system, &data::storage_section(), &data::bag_section(), kWithdrawCommand, kToBagTitle,
                      kPlainMode) {}

delivery_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system),
      moving_plugin_t(system, &data::delivery_section(), &data::bag_section(), kDeliveryCommand, kToBagTitle,
                      kPlainMode),
      waiting(data::delivery_section().get().size()) {}

}  // namespace plovik::camp
