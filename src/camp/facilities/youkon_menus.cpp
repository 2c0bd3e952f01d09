/*
 * Shows a list of valets with their youkon totals and, from each row, a submenu to distribute or
 * return that valet's youkon. Returning goes through confirm_valet_action, which asks a question,
 * runs the action on yes, reports the change and then rebuilds the submenu. Distributing opens a
 * child menu instead. Totals are read from the valet data when they are needed, not kept in the
 * menus. The youkon table is drawn by a function that must first be put in youkon_figure().
 */
#include "camp/facilities/youkon_menus.h"

#include <cmath>
#include <utility>

#include "app/app_globals.h"
#include "camp/balloons/balloon_viewer.h"
#include "battle/battle_screen.h"
#include "camp/facilities/distribute_menu.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/valets/valet_report.h"
#include "camp/viewers/money_viewer.h"
#include "data/battle/btText.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {
namespace {

constexpr uint32_t kCommandColour = 0xFFFFFF00u;
constexpr uint32_t kPartyColour = 0xFFFFA060u;
constexpr uint32_t kDimPartyColour = 0xFF73533Eu;
constexpr double kScreenWidth = 1280.0;
constexpr int32_t kNoYoukonNotice = 213;
// The report opens this long before the question box has gone.
constexpr double kReportDelay = -0.075;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

void mark_chosen(menu2::CMenu2Item& item) {
  for (D3DCOLOR& c : item.colors) c = kChosenRowColour;
  item.Touch();
}

// The valet's four youkon values as the balloon's distribution form wants them.
std::shared_ptr<void> distribution_balloon(system_t& system, int32_t valet, bool replace) {
  if (!system.balloon_viewer) return nullptr;
  const auto values = data::valet_youkon_values(valet);
  return system.balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet), values.data(), data::kYoukonTotal,
                                      0, replace);
}

}  // namespace

youkon_figure_fn& youkon_figure() {
  // One function for the whole program, made on first use and empty until assigned;
  // show_youkon_table returns null as long as it is empty.
  static youkon_figure_fn figure;
  return figure;
}

std::shared_ptr<void> show_youkon_table(system_t& system, int32_t valet, int32_t index,
                                         const int32_t* values, int32_t change) {
  const youkon_figure_fn& figure = youkon_figure();
  return figure ? figure(system, valet, index, values, change) : nullptr;
}

void reset_input_state(widget_t& widget) {
  widget.inputs.clear();
  widget.choices.clear();
  widget.requests.clear();
}

void return_youkon(int32_t valet) {
  play("ef098");
  if (data::find_valet(valet)) data::release_youkon(valet);
}

// `close` decides what becomes of the menu: false keeps it open and rebuilds it after either
// answer, true ends it on yes. `action` may be empty; the report is still made then.
void confirm_valet_action(int32_t format, int32_t valet, std::function<void()> action, bool close,
                          menu_node_t& menu) {
  const string_t& name = battle::text(1, valet);
  const string_t question = battle::format_text(battle::text(0, format), "s", name.c_str());
  // The menu may have gone by the time the answer comes, so the callback holds it weakly and does
  // nothing if it cannot be locked. The raw system pointer is used only after system_alive() has
  // passed.
  std::weak_ptr<node_t> weak = menu.lock_self();
  system_t* system = menu.system;
  Interface::open_query(system, question.to_std_string(), [weak, system, valet, action = std::move(action),
                                                           close](bool yes) {
    auto self = std::static_pointer_cast<menu_node_t>(weak.lock());
    if (!self || !self->system_alive()) return;
    // On no, a menu that was to close stays open, and its pending input is dropped only with
    // CursorAutoMove set.
    if (!yes) {
      if (!close)
        self->rebuild();
      else if (AppSettings.CursorAutoMove && self->widget)
        reset_input_state(*self->widget);
      return;
    }
    // The snapshot has to be taken before action() runs, or the report would have no old state to
    // set against the new one. The balloon and the table are made afterwards, so they are built
    // from the changed valet.
    valet_change_t record{valet, valet_snapshot(valet), {}};
    if (action) action();
    if (system->balloon_viewer)
      record.handles.push_back(system->balloon_viewer->valet(static_cast<gameid::RACE_ID>(valet)));
    record.handles.push_back(show_youkon_table(*system, valet, data::kYoukonTotal, nullptr, 0));
    std::function<void()> done;
    if (!close)
      done = [weak] {
        // The menu can also go before the report calls back, so it is locked and checked again
        // before the rebuild.
        if (auto menu = std::static_pointer_cast<menu_node_t>(weak.lock()); menu && menu->system_alive())
          menu->rebuild();
      };
    report_valet_change(record, kReportDelay, *system, std::move(done));
    // `self` still holds the menu here, so it is not destroyed in the middle of ending itself.
    if (close) self->suicide();
  });
  play("se001");
}

// ---------------------------------------------------------------- the list

string_t youkon_menu_t::data_t::label() const {
  return string_t::printf("{00}%s", battle::text(1, youkon_valet).c_str());
}

string_t youkon_menu_t::data_t::count_text() const {
  const int32_t total = youkon_valet != 0 ? data::get_valet_youkon(youkon_valet, data::kYoukonTotal) : 0;
  return string_t::printf("%d%s", total, "");
}

uint32_t youkon_menu_t::data_t::colour(bool enabled) const {
  if (data::in_party(youkon_valet)) return enabled ? kPartyColour : kDimPartyColour;
  return enabled ? kRowColour : kDisabledRowColour;
}

void youkon_menu_t::data_t::show(handles_t& handles, balloon_viewer_t* viewer) const {
  base_valets_menu_t::data_t::show(handles, viewer);
  if (!system) return;
  if (auto page = distribution_balloon(*system, youkon_valet, true)) handles.push_back(std::move(page));
  if (auto figure = show_youkon_table(*system, youkon_valet, data::kYoukonTotal, nullptr, 0))
    handles.push_back(std::move(figure));
}

int32_t youkon_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                      const inputter::state_t& input, bool) const {
  // The row takes the chosen colour only once the submenu has opened; a failed opening leaves it
  // as it was and refuses.
  if (!open_valet_submenu<youkon_sub_menu_t>(menu, input, youkon_valet)) {
    play("se003");
    return kRefused;
  }
  mark_chosen(item);
  play("se001");
  return kStay;
}

std::unique_ptr<itemlike_data_t> youkon_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(system, list, youkon_valet);
}

youkon_menu_t::plugin_t::plugin_t(system_t* owner) : base_valets_menu_t::plugin_t(owner, false) {
  // The money viewer may be absent or of another type; the cast then gives null and youkon_column
  // is left alone.
  if (auto* viewer = owner ? dynamic_cast<dynamic_youkon_viewer_t*>(owner->money_viewer.get()) : nullptr)
    youkon_column = viewer->show_target();
}

string_t youkon_menu_t::plugin_t::title() { return battle::text(0, kYoukonCommand); }
string_t youkon_menu_t::plugin_t::caption() { return battle::text(0, kYoukonCaption); }

// Centres the list and then shifts it 50 to the left: a width of 400 gives (1280 - 400) / 2 - 50 =
// 390.
void youkon_menu_t::plugin_t::position(point_t& where) {
  where.x = static_cast<int32_t>(std::nearbyint((kScreenWidth - width()) / 2.0 - 50.0));
  where.y = itemlike_menu_t::kRowY;
}

std::unique_ptr<itemlike_data_t> youkon_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet_id) {
  return std::make_unique<data_t>(system, row_list(menu), valet_id);
}

menu_node_t::factory_fn youkon_list(system_t& system) {
  // The factory keeps a reference to the system, which must outlive it.
  return [&system](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return itemlike_menu_t::make(system, chain, std::make_unique<youkon_menu_t::plugin_t>(&system),
                                 itemlike_menu_t::row_decides());
  };
}

// ---------------------------------------------------------------- the submenu

youkon_sub_menu_t::youkon_sub_menu_t(const std::shared_ptr<youkon_sub_menu_t>& self, system_t& owner,
                                     const chain_t& parent_chain, int32_t id)
    : menu_node_t(self, owner, parent_chain), valet(id) {
  // build() reads `position`, so it has to be set first.
  position = submenu_position(-40, 0);
  build();
}

void youkon_sub_menu_t::build() {
  make_list(kTextSize, position, [this](widget_t& w) {
    // A total of 0 changes only the colour of the return row; decide() tests the total again
    // before anything is returned.
    const bool has_youkon = data::get_valet_youkon(valet, data::kYoukonTotal) > 0;
    const std::pair<int32_t, uint32_t> rows[] = {
        {kDistributeYoukon, kCommandColour},
        {kReturnYoukon, has_youkon ? kRowColour : kDisabledRowColour},
        {kBackRowId, kRowColour},
    };
    // The same id fetches the row's text and becomes its value, which cursor_moved() and decide()
    // branch on.
    for (const auto& [id, colour] : rows)
      w.add_item(battle::text(0, id).to_std_string(), any::CAny(static_cast<int64_t>(id)), colour);
  });
}

void youkon_sub_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  const int64_t id = value ? value->int64_value() : 0;
  const auto keep = [&handles](std::shared_ptr<void> handle) {
    if (handle) handles.push_back(std::move(handle));
  };
  if (id == kReturnYoukon) {
    // The two casts are separate tests, so a viewer of both kinds gets both previews: 0 for the
    // money and the valet's full total for the youkon.
    base_viewer_t* viewer = system->money_viewer.get();
    if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(viewer)) keep(money->preview(0));
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(viewer))
      keep(youkon->preview_youkon(data::get_valet_youkon(valet, data::kYoukonTotal)));
    keep(distribution_balloon(*system, valet, false));
  } else if (id == kDistributeYoukon) {
    keep(distribution_balloon(*system, valet, true));
    keep(show_youkon_table(*system, valet, data::kYoukonTotal, nullptr, 0));
  } else if (system->balloon_viewer) {
    keep(system->balloon_viewer->help(static_cast<int32_t>(id)));
  }
}

void youkon_sub_menu_t::decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input,
                               bool) {
  switch (value.int64_value()) {
    case kBackRowId:
      play("se002");
      close(input, kEndThis);
      return;
    case kDistributeYoukon: {
      const int32_t id = valet;
      const bool opened = open_child(input, [this, id](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return pre_shared::make_pre_shared<distribute_menu_t>(*system, chain, id);
      });
      // If the child does not open, the row keeps its colour and close() is not called.
      if (!opened) return play("se003");
      mark_chosen(item);
      play("se001");
      close(input, kStay);
      return;
    }
    case kReturnYoukon:
      if (data::find_valet(valet) && data::get_valet_youkon(valet, data::kYoukonTotal) > 0) {
        mark_chosen(item);
        // The action captures a copy of the id rather than the menu. Passing false for `close`
        // keeps this submenu open, so that its rows are rebuilt once the report is done.
        const int32_t id = valet;
        confirm_valet_action(208, id, [id] { return_youkon(id); }, false, *this);
      } else {
        Interface::open_notice_text(system, 0, kNoYoukonNotice);
        play("se003");
      }
      return;
    default:
      play("se003");
  }
}

}  // namespace plovik::camp
