/*
 * Shows a facility's commands as a list and starts what lies behind the one decided. The facility
 * supplies the rows, and build stores each id in its row, negated when the command is unavailable.
 * The sign then tells decide whether to open an explanatory notice or look the id up in the action
 * table. Most actions hand a factory to open_command_child, which opens the child menu and plays
 * the sound for success or failure. Load and save instead go to the script when it opened the
 * camp, and otherwise to the system menus.
 */
#include "camp/menus/command_menu.h"

#include <stdexcept>
#include <string>

#include "app/window/main_window.h"
#include "battle/camp_link.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/camp_services.h"
#include "camp/config/config_menu.h"
#include "camp/config/shortcuts_menu.h"
#include "camp/facilities/buildup_menu.h"
#include "camp/facilities/facilities.h"
#include "camp/facilities/refine_menu.h"
#include "camp/facilities/skill_menus.h"
#include "camp/facilities/youkon_menus.h"
#include "camp/facilities/youriki_menu.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/target_lists.h"
#include "camp/party_menus.h"
#include "camp/trade/belongings_menu.h"
#include "camp/trade/shop_menus.h"
#include "camp/trade/storage_menus.h"
#include "camp/valets/valet_menus.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr int32_t kTextSize = 25;
constexpr point_t kPosition{70, 133};

constexpr text_id kUnderfoot = 49;
constexpr text_id kLoad = 54;
constexpr text_id kSave = 55;
constexpr text_id kSuspend = 56;
constexpr text_id kBack = 57;
constexpr text_id kOptions = 86;
constexpr text_id kSuspendQuestion = 45;
constexpr text_id kSuspendSecond = 44;
constexpr text_id kSuspendDone = 46;

void sound(bool ok) { PlaySoundEffect(ok ? "se001" : "se003", 100, 0.0); }

// Throws for a missing facilitator as well as for one of another type. The pointer returned is
// still owned by the system, so the facilitator must outlive any menu that keeps it.
command_facilitator_t* command_facility(system_t& system) {
  auto* facility = dynamic_cast<command_facilitator_t*>(system.facilitator.get());
  if (!facility) throw std::invalid_argument("the facility lists no commands");
  return facility;
}

// A camp opened by the script hands load and save to the script instead.
camp_t* script_camp(command_menu_t& menu) {
  auto* camp = dynamic_cast<camp_t*>(menu.commands);
  return camp && camp->from_script ? camp : nullptr;
}

void hand_to_script(command_menu_t& menu, camp_t& camp, int32_t result, inputter::state_t& input) {
  // Stored before closing, so that whatever runs on the close already finds the result: 2 for
  // load, 1 for save.
  camp.result = result;
  sound(true);
  menu.close(input, kCloseCamp);
}

void open_system_menu(const std::function<bool()>& opener, inputter::state_t& input) {
  // Calling an empty std::function would throw, so an unset opener counts as a failed opening.
  const bool opened = opener && opener();
  // Input is given up just when the other menu really opened; after a failure this menu goes on
  // taking it.
  if (opened) input.accept_input = false;
  sound(opened);
}

void load(command_menu_t& menu, inputter::state_t& input) {
  if (camp_t* camp = script_camp(menu)) return hand_to_script(menu, *camp, 2, input);
  open_system_menu(services().open_load_menu, input);
}

void save(command_menu_t& menu, inputter::state_t& input) {
  // Comes before the branch, so the script data is pushed whether the script or the system menu
  // does the saving.
  push_script_data();
  if (camp_t* camp = script_camp(menu)) return hand_to_script(menu, *camp, 1, input);
  open_system_menu(services().open_save_menu, input);
}

void suspend(command_menu_t& menu, inputter::state_t& input) {
  core::core_t* core = menu.system;
  // Captures the core pointer alone and not the menu, because the answer may arrive after this
  // function has returned. On yes the save comes first, then the notice, and the restart is posted
  // from the notice's callback.
  auto answered = [core](bool yes) {
    if (!yes) return;
    battle::camp_link().suspend_save();
    Interface::open_notice_text(core, 0, kSuspendDone, [] {
      if (g_MainWindow) PostMessageA(g_MainWindow, WM_COMMAND, kCmdRestartNow, 0);
    });
  };
  // The weak pointer does not keep the box alive; being expired right after the call means that no
  // box was opened.
  const std::weak_ptr<void> box =
      Interface::interface().open_query(core, battle::text(0, kSuspendQuestion).to_std_string(),
                                        battle::text(0, kSuspendSecond).to_std_string(), answered, 1);
  const bool opened = !box.expired();
  if (opened) input.accept_input = false;
  sound(opened);
}

void underfoot(command_menu_t& menu, inputter::state_t& input) {
  const underfoot_t* lying = menu.commands->underfoot_lists();
  // Without lists of items underfoot there is nothing to open, and the menu stays as it is.
  if (!lying) return sound(false);
  system_t& owner = *menu.system;
  // The factory refers to locals of this function, so it must not be kept and run later.
  open_command_child(menu, input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<lower_menu_t>(owner, chain, *lying);
  });
}

// Commands 105 and 108: the appraisal and transfer lists of their items.
void open_item_target_list(command_menu_t& menu, inputter::state_t& input, text_id command) {
  constexpr int32_t kAppraisalItem = 0x6200008;
  constexpr int32_t kTransferItem = 0x620001F;
  // Any command other than 105 is treated as the transfer list, so a third list would need its own
  // case here.
  const bool appraise = command == 105;
  open_command_list(menu, input,
                    make_target_plugin(appraise ? target_list_t::kAppraise : target_list_t::kTransfer, *menu.system,
                                       appraise ? kAppraisalItem : kTransferItem, 0));
}

void options(command_menu_t& menu, inputter::state_t& input) {
  system_t& owner = *menu.system;
  // Opens the child directly instead of through open_command_child, so the sound is played on
  // success alone.
  if (menu.open_child(input, [&owner](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return open_config_menu(owner, chain);
      }))
    sound(true);
}

// The shop's goods (59 in money, 66 in exchange) and purchase (60) lists.
void open_shop_list(command_menu_t& menu, inputter::state_t& input, text_id command) {
  system_t& owner = *menu.system;
  open_command_child(menu, input, [&owner, command](const chain_t& chain) {
    // Purchase is settled first; of the two remaining commands, goods passes 0 and exchange falls
    // through to 2.
    if (command == kPurchaseCommand) return open_purchase_list(owner, chain);
    return open_goods_list(owner, chain, command == kGoodsCommand ? 0 : 2);
  });
}

// A list whose provider `Menu::plugin_t` is made with the camp system alone.
template <class Menu>
void open_list(command_menu_t& menu, inputter::state_t& input) {
  open_command_list(menu, input, std::make_unique<typename Menu::plugin_t>(menu.system));
}

void shortcuts(command_menu_t& menu, inputter::state_t& input) {
  // Has its own function because this plugin takes a second argument, which open_list does not
  // pass.
  open_command_list(menu, input, std::make_unique<shortcuts_menu_t::plugin_t>(menu.system, 0));
}

}  // namespace

// The table is built at the first call and returned by mutable reference, so a change to it
// affects all command menus from then on. Ids must be unique, since the map holds a single action
// for each.
std::map<text_id, command_action_t>& command_actions() {
  static std::map<text_id, command_action_t> actions{
      {kUnderfoot, underfoot},
      {kLoad, load},
      {kSave, save},
      {kSuspend, suspend},
      {kBack, [](command_menu_t& menu, inputter::state_t& input) { menu.cancel(input, true); }},
      {kOptions, options},
      // The belongings (47, 48).
      {47, [](command_menu_t& menu, inputter::state_t& input) { open_belongings(menu, input, 47); }},
      {48, [](command_menu_t& menu, inputter::state_t& input) { open_belongings(menu, input, 48); }},

      // Trade: refinery, shop, storage and delivery, appraisal and transfer (58-63, 66, 105, 108).
      {105, [](command_menu_t& menu, inputter::state_t& input) { open_item_target_list(menu, input, 105); }},
      {108, [](command_menu_t& menu, inputter::state_t& input) { open_item_target_list(menu, input, 108); }},
      {58, open_list<refine_menu_t>},
      {61, open_list<entrust_menu_t>},
      {62, open_list<withdraw_menu_t>},
      {63, open_list<delivery_menu_t>},
      {kGoodsCommand, [](command_menu_t& m, inputter::state_t& i) { open_shop_list(m, i, kGoodsCommand); }},
      {kPurchaseCommand,
       [](command_menu_t& m, inputter::state_t& i) { open_shop_list(m, i, kPurchaseCommand); }},
      {kExchangeCommand,
       [](command_menu_t& m, inputter::state_t& i) { open_shop_list(m, i, kExchangeCommand); }},

      // Valets (95).
      {kRosterCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, valet_roster(*menu.system));
       }},

      // Growth and party (67, 68, 71, 72, 79).
      {kYoukonCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, youkon_list(*menu.system));
       }},
      {kPartyCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, party_menu(*menu.system, 0));
       }},
      {kPartyRosterCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, party_menu(*menu.system, 1));
       }},
      {kYourikiCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, youriki_list(*menu.system));
       }},
      {kBuildupCommand,
       [](command_menu_t& menu, inputter::state_t& input) {
         open_command_child(menu, input, buildup_list(*menu.system));
       }},

      // Skills and shortcuts (50, 51, 64, 78).
      {kSkillCommand, open_list<skill_menu_t>},
      {kDevilCommand, open_list<devil_menu_t>},
      {kReposCommand, open_list<repos_menu_t>},
      {kShortcutCommand, shortcuts},

  };
  return actions;
}

bool open_command_child(command_menu_t& menu, inputter::state_t& input,
                        const menu_node_t::factory_fn& factory) {
  const bool opened = menu.open_child(input, factory);
  sound(opened);
  return opened;
}

bool open_command_list(command_menu_t& menu, inputter::state_t& input,
                       std::unique_ptr<itemlike_plugin_t> plugin) {
  system_t& owner = *menu.system;
  // The plugin is moved into the list, so this factory can be run once; a second run would pass an
  // empty pointer.
  return open_command_child(menu, input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(owner, chain, std::move(plugin), itemlike_menu_t::row_decides());
  });
}

// The facility is looked up before the body because build needs it; if the lookup throws, no menu
// comes into being.
command_menu_t::command_menu_t(const std::shared_ptr<command_menu_t>& self, system_t& system,
                               const chain_t& chain)
    : menu_node_t(self, system, chain), commands(command_facility(system)) {
  is_command_menu = true;
  // Held as a member so that the balloon's lifetime follows the menu's.
  if (commands->show_help_balloons() && system.balloon_viewer) balloon_handle = system.balloon_viewer->show();
  build();
}

command_menu_t::~command_menu_t() { balloon_handle.reset(); }

void command_menu_t::build() {
  // Forgets the underfoot lists of an earlier build before the commands are listed anew.
  commands->clear_underfoot();
  make_list(kTextSize, kPosition, [this](widget_t& w) {
    // True from two battle valets upwards.
    const bool several_valets = io->battle_valet_count() > 1;
    commands->list_commands(*io, several_valets, [&w](text_id id, bool enabled, unsigned long colour) {
      const uint32_t shown = enabled ? static_cast<uint32_t>(colour) : kGreyRow;
      // The sign carries the enabled state: command 55 is stored as 55 when available and as -55,
      // in grey, when not. This needs ids above zero.
      w.add_item(battle::text(0, id).to_std_string(), any::CAny(static_cast<int64_t>(enabled ? id : -id)),
                 shown, 0);
    });
  });
}

void command_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  const int32_t id = row_id(value, 0);
  // A greyed row holding -55 opens text 55 of group 3. A value of 0 also ends here, so the table
  // is never asked for it.
  if (id < 1) {
    sound(false);
    Interface::open_notice_text(system, 3, -id);
    return;
  }
  const auto& actions = command_actions();
  // Uses find because operator[] would add an empty action for an unknown id.
  const auto found = actions.find(id);
  // An entry with an empty function is treated like a missing one, as calling it would throw.
  if (found == actions.end() || !found->second) return sound(false);
  found->second(*this, input);
}

void command_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  if (!value || !commands->show_help_balloons() || !system->balloon_viewer) return;
  const int32_t id = row_id(*value, 0);
  // The id keeps its sign here, so a greyed row asks the viewer for the negative id, while 0 asks
  // for nothing.
  if (id != 0) handles.push_back(system->balloon_viewer->help(id));
}

}  // namespace plovik::camp
