/*
 * Lists the commands for whatever lies underfoot: the first floor item or, when there is none, the
 * first object skill. The constructor settles that choice and then calls build, whose rows carry a
 * signed id, positive when the command is possible and negated when it is not. decide matches only
 * positive ids; it either opens a target list or lets io act, then turns the result into script
 * data, a sound and a close or a notice. cursor_moved drops the sign for its previews, so greyed
 * rows get them too.
 */
#include "camp/menus/lower_menu.h"

#include <cstdlib>

#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/camp_services.h"
#include "camp/config/config_menu.h"
#include "camp/facilities/facilitator.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/item_rows.h"
#include "camp/menus/target_lists.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/item.h"
#include "framework/sound/play_sound_effect.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr int32_t kTextSize = 25;
constexpr uint32_t kCaptionColour = 0xFF00FFFFu;

constexpr int32_t kUse = 96;
constexpr int32_t kEquip = 97;
constexpr int32_t kFirstAction = 99;  // 99, 100, 101: modes 0, 1, 2
constexpr int32_t kPickUp = 103;
constexpr int32_t kSwap = 104;

// The action skill each of rows 99, 100 and 101 previews; 0 for other rows.
int32_t action_skill(int32_t id) {
  switch (id) {
    case 99: return 0x10000020;
    case 100: return 0x10000029;
    case 101: return 0x1000002A;
    default: return 0;
  }
}
constexpr int32_t kObjectSkill = 135;

}  // namespace

lower_menu_t::lower_menu_t(const std::shared_ptr<lower_menu_t>& self, system_t& system, const chain_t& chain,
                           const underfoot_t& underfoot)
    : menu_node_t(self, system, chain) {
  // An item wins over an object skill, so at most one of item and object_skill is set. With
  // neither, the list is built without a caption or rows.
  if (underfoot.items.empty()) {
    if (!underfoot.object_skills.empty()) object_skill = underfoot.object_skills.front();
  } else {
    // The menu works on its own copy, so it does not need underfoot to outlive the constructor.
    item = std::make_shared<data::item_t>(*underfoot.items.front());
    if (system.balloon_viewer) {
      balloon_show = system.balloon_viewer->show();
      balloon_sheer = system.balloon_viewer->sheer(true);
      item_balloon = item_balloon_page()(*system.balloon_viewer, *item, 0);
    }
  }
  position = options_position(*this);
  // Comes last because the rows are made from item or object_skill and the list is placed at
  // position.
  build();
}

// Releases the handles in the reverse of the order the constructor took them, before the base
// class drops the widget.
lower_menu_t::~lower_menu_t() {
  item_balloon.reset();
  balloon_sheer.reset();
  balloon_show.reset();
}

void lower_menu_t::build() {
  // Set again on each build, since the callback below only ever clears it, when it adds the equip
  // row.
  no_equip_row = true;
  make_list(kTextSize, position, [this](widget_t& w) {
    auto add = [&w](int32_t id, bool enabled) {
      // Use carries 96 when possible and -96 when not; the label is looked up under 96 either way.
      w.add_item(battle::text(0, id).to_std_string(), any::CAny(static_cast<int64_t>(enabled ? id : -id)),
                 enabled ? kRowColour : kGreyRow, 0);
    };
    if (item) {
      w.set_caption(item->long_text(true).to_std_string(), kCaptionColour);
      // An item of type 6 gets neither use nor equip; its rows start with the actions.
      if (item->type() != 6) {
        if (item->is_equipment()) {
          add(kEquip, io->can_equip_floor_item(*item));
          no_equip_row = false;
        } else {
          add(kUse, io->can_use_floor_item(*item));
        }
      }
      // Listed as 99, 101, 100, so the modes appear in the order 0, 2, 1.
      for (int32_t id : {99, 101, 100}) add(id, io->can_act_on_floor_item(*item));
      add(kPickUp, io->can_pick_up_item(*item));
      add(kSwap, io->can_swap_floor_item(*item));
    } else if (object_skill != 0) {
      w.set_caption(battle::text(1, object_skill).to_std_string(), kCaptionColour);
      add(kObjectSkill, io->can_use_object_skill(object_skill));
    }
  });
}

void lower_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  const int32_t v = row_id(value, 0);
  bool play_sound = true;
  // Stays refused when no branch matches. A greyed use row arrives as -96, equals no command, and
  // so plays se003 and shows the notice for 96.
  int32_t r = kRefused;
  if (item && v == kSwap) {
    open_target_list(*this, input, std::make_unique<swap_menu_t::plugin_t>(system, item));
    return;
  } else if (item && v == kUse) {
    // The floor is a battle's: the sub-type 4 refining item acts at once.
    if (const target_list_t list = target_list_of(*item, true); list != target_list_t::kNone) {
      // Returns at once: a command that only opens a list pushes no script data and plays no sound
      // here.
      open_target_list(*this, input, make_target_plugin(list, *system, item));
      return;
    }
    r = io->use_floor_item(item, input);
  } else if (item && v == kEquip) {
    r = io->equip_floor_item(item, play_sound, input);
  } else if (item && v >= kFirstAction && v <= kFirstAction + 2) {
    // The mode is the distance from the first action, so row 101 gives 2.
    r = io->act_on_floor_item(item, play_sound, input, v - kFirstAction);
  } else if (item && v == kPickUp) {
    r = io->pick_up_item(item, play_sound);
  } else if (object_skill != 0 && v == kObjectSkill) {
    r = io->use_object_skill(object_skill);
    // Using the skill makes no sound here, whatever the result.
    play_sound = false;
  }
  if (r >= 0) push_script_data();
  if (play_sound) PlaySoundEffect(r == kRefused ? "se003" : "se001", 100, 0.0);
  // A result above kCloseCamp has already pushed script data and played se001, but closes nothing
  // and ends in the notice.
  if (r >= kStay && r <= kCloseCamp)
    close(input, r);
  else
    Interface::open_notice_text(system, 3, std::abs(v));
}

void lower_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  const int32_t v = value ? row_id(*value, 0) : 0;
  if (v != 0 && facilitator->show_help_balloons() && system->balloon_viewer)
    handles.push_back(system->balloon_viewer->help(v));
  const int32_t id = std::abs(v);
  if (item) {
    data::item_t probe = *item;  // reading the flag may settle it: ask a copy
    const bool known = probe.is_identified();
    const bool own_skill = known && !item->is_equipment();
    if (id == kUse && own_skill) {
      show_detail(*system, handles, {item_detail_t::kSkillPreview, item->id, 0, *item, 0});
      show_level_preview(*system, handles, *item);
    } else if (id == kEquip && known) {
      show_detail(*system, handles, {item_detail_t::kCompare, 0, 0, *item, 0});
    } else if (const int32_t action = action_skill(id); action != 0) {
      // The action is previewed even for an unidentified item, but the item's id is passed only
      // when it is identified and not equipment; otherwise 0 goes in its place.
      show_detail(*system, handles,
                  {item_detail_t::kItemSkillPreview, action, own_skill ? item->id : 0, *item, 0});
    }
  }
  if (system->balloon_viewer && id != 0 && !battle::text_item(0, id, 1).empty()) {
    if (item)
      handles.push_back(system->balloon_viewer->command(id, *item));
    else
      handles.push_back(system->balloon_viewer->help(id));
  }
}

// The equip row's enabled state is computed in build, so a list with that row is rebuilt on a
// switch; one without it only refreshes its cursor.
void lower_menu_t::on_switch_player(int32_t player) {
  if (no_equip_row)
    menu_node_t::on_switch_player(player);
  else
    rebuild();
}

}  // namespace plovik::camp
