/*
 * Runs the camp's list menus: a plugin supplies the rows and settings, and a decide function says
 * what choosing a row does. build settles whether the list is sorted at once or gets a sort row,
 * and customise then fills the widget. A row's value is either an integer id, for the sort, back
 * and empty rows, or a row_value_t with the row's data and its enabled flag; decide and
 * cursor_moved branch on that. The results of a decision, which the plugin may replace, lead to
 * closing or to a change of the hold setting. Shortcut presses enter through input and either
 * assign a slot or go through decide like an ordinary choice.
 */
#include "camp/menus/itemlike_menu.h"

#include <cmath>
#include <string>

#include "app/app_globals.h"
#include "camp/balloons/itemlike_balloon.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "menu2/widgets.h"
#include "platform/dinput/dinput_keys.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr float kBesideParent = -7.0f;
constexpr float kScreenWidth = 1280.0f;
constexpr float kCentreShift = 50.0f;
constexpr uint32_t kAddedRowFlags = 0x200;
constexpr uint32_t kEmptyRowFlags = 0x202;
constexpr uint32_t kEmptyRowWithBackFlags = 0x20A;
constexpr int32_t kSortModeNever = 0;
constexpr int32_t kSortModeOutsideBattle = 1;
constexpr int32_t kSortModeOnOpening = 3;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

std::string bytes(const string_t& text) { return std::string(text.c_str(), text.size()); }
std::string text_of(int32_t id) { return bytes(battle::text(0, id)); }

bool shift_held() {
  // DirectInput sets the high bit of a key's byte while the key is down.
  const DIApplication* devices = g_DIApplication;
  return devices && ((devices->keys[DIK_LSHIFT] & 0x80) || (devices->keys[DIK_RSHIFT] & 0x80));
}

// Relies on the closing codes forming one unbroken run. kStay belongs to it, so that result goes
// through close as well.
bool is_close_action(int32_t r) { return r >= kStay && r <= kCloseCamp; }

// Without a system or its interface the sort still runs, with player 0 and zero stats.
sort_context_t context_of(system_t* system) {
  return system && system->io ? sort_context(*system->io) : sort_context_t{};
}

}  // namespace

// ---------------------------------------------------------------- providers

bool itemlike_plugin_t::in_battle() { return system && system->io && system->io->in_battle(); }

// A width of 640 gives (1280 - 640) / 2 - 50 = 270. In the default rounding mode halves go to the
// even number: 641 gives 269.5 and so 270, while 643 gives 268.5 and so 268.
point_t centred_list_position(int32_t width) {
  return {static_cast<int32_t>(std::nearbyint((kScreenWidth - static_cast<float>(width)) / 2 - kCentreShift)),
          itemlike_menu_t::kRowY};
}

string_t packed_itemlike_plugin_t::row_prefix() { return string_t("{00}{00}"); }

// Each row is made with its index in the inventory as it stands, so the rows must be built anew
// after a reorder.
void packed_itemlike_plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  if (!list) return;
  const data::inventory_t& shown = list->get();
  for (size_t i = 0; i < shown.size(); ++i) add_row(widget, make_row(shown[i], i));
}

// Listing reads through get(); write access is taken only here, for callers that reorder the
// items.
data::inventory_t* packed_itemlike_plugin_t::items() { return list ? &list->for_write() : nullptr; }

void packed_itemlike_plugin_t::sort_by(item_sort_id key) {
  if (data::inventory_t* shown = items()) sort_items(*shown, key, context_of(system));
}

void add_row(widget_t& widget, std::unique_ptr<itemlike_data_t> row) {
  if (!row) return;
  // Label, count, colour and state are all read before the row is moved into its shared pointer,
  // which leaves `row` null. The enabled flag is stored with the row, so decide sees the state
  // from the time the list was built.
  const bool enabled = row->enabled();
  const uint32_t colour = row->colour(enabled);
  const std::string label = bytes(row->label());
  const std::string count = bytes(row->count_text());
  row_ptr shared(std::move(row));
  widget.add_item_pair(label, count, any::CAny(row_value_t(std::move(shared), enabled)), colour);
}

// Gives null on the sort, back and empty rows too, as their values are integers.
const itemlike_data_t* row_of_cursor(widget_t& widget) {
  const any::CAny* value = widget.item_data(widget.toolkit().GetCursor().row);
  const row_value_t* row = value ? value->get_if<row_value_t>() : nullptr;
  return row ? row->first.get() : nullptr;
}

// One binding serves all the menus. While it is empty, input reads the pad instead.
std::function<int32_t()>& pushed_shortcut_binding() {
  static std::function<int32_t()> binding;
  return binding;
}

// Trigger state 1 covers slots 0 to 4 and state 2 slots 5 to 9; any other state gives -1. Buttons
// 4 and 5 share the last slot, so state 2 with button 5 gives 9. If several buttons are pushed,
// the lowest number wins.
int32_t pad_shortcut_index(uint32_t triggers, const std::function<bool(uint32_t)>& pushed) {
  int32_t base = 0;
  if (triggers == 1)
    base = 0;
  else if (triggers == 2)
    base = 5;
  else
    return -1;
  for (uint32_t button = 0; button < 6; ++button)
    if (pushed(button)) return base + static_cast<int32_t>(button < 4 ? button : 4);
  return -1;
}

// ---------------------------------------------------------------- the menu

itemlike_menu_t::itemlike_menu_t(const std::shared_ptr<itemlike_menu_t>& self, system_t& owner,
                                 const chain_t& parent_chain, std::unique_ptr<itemlike_plugin_t> provider,
                                 decide_fn decide)
    : menu_node_t(self, owner, parent_chain), plugin(std::move(provider)), decide_row(std::move(decide)) {
  inputter::node_t::order = kInputOrder;
  if (plugin->show_balloons() && owner.balloon_viewer) {
    std::shared_ptr<void> shown = balloon_show(*owner.balloon_viewer);
    if (plugin->in_battle()) {
      // Translucent in battle: the pair keeps both requests alive.
      balloon_handle = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
          std::move(shown), balloon_sheer(*owner.balloon_viewer, false));
    } else {
      balloon_handle = std::move(shown);
    }
  }
  // Points into the plugin without owning it. It is null for a plugin that cannot be sorted; the
  // menu then has no sort keys, hence no sort row, and items() gives null.
  organizable_ = dynamic_cast<organizable_t*>(plugin.get());
  if (organizable_) sort_keys_ = organizable_->sort_keys();
  if (widget_t* parent = nearest_widget()) {
    position.x = static_cast<int32_t>(
        std::nearbyint(place_x(parent->position.x, parent->logical_width, kBesideParent)));
    position.y = kRowY;
  }
  // The plugin has its say after the place beside the parent is worked out. build must come last,
  // because it uses the position and the sort keys.
  plugin->position(position);
  build();
}

itemlike_menu_t::~itemlike_menu_t() = default;

itemlike_menu_t::decide_fn itemlike_menu_t::row_decides() {
  return [](itemlike_menu_t& menu, menu2::CMenu2Item& item, const itemlike_data_t& row,
            const inputter::state_t& input, bool flag) { return row.decide(menu, item, input, flag); };
}

itemlike_menu_t::decide_fn itemlike_menu_t::one_shot() {
  return [](itemlike_menu_t& menu, menu2::CMenu2Item& item, const itemlike_data_t& row,
            const inputter::state_t& input, bool flag) {
    // Everything but a refusal closes the camp, even a result that would otherwise rebuild the
    // list or keep the menu open.
    return row.decide(menu, item, input, flag) == kRefused ? kRefused : static_cast<int32_t>(kCloseCamp);
  };
}

std::shared_ptr<itemlike_menu_t> itemlike_menu_t::make(system_t& system, const chain_t& chain,
                                                       std::unique_ptr<itemlike_plugin_t> plugin,
                                                       decide_fn decide) {
  return pre_shared::make_pre_shared<itemlike_menu_t>(system, chain, std::move(plugin), std::move(decide));
}

void itemlike_menu_t::attach(bool first) {
  if (first) {
    if (auto self = lock_self())
      system->inputters->add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
  }
  menu_node_t::attach(first);
}

void itemlike_menu_t::build() {
  bool sort_row = true;
  // Holding shift skips the setting altogether: nothing is sorted on opening, and the sort row is
  // offered if there are sort keys.
  if (!shift_held()) {
    switch (AppSettings.BtlSortMode) {
      case kSortModeNever:
        sort_row = false;
        break;
      case kSortModeOutsideBattle:
        sort_row = !plugin->in_battle();
        break;
      case kSortModeOnOpening: {
        const int32_t policy = plugin->auto_sort_policy();
        if (policy == kAutoSortAlways || (policy == kAutoSortWhenKeyed && !sort_keys_.empty())) {
          // The sort row is dropped only when the list has really been sorted. If the policy says
          // no or there are no items to write to, the row stays as the way to sort by hand.
          if (data::inventory_t* list = items()) {
            sort_items(*list, kSortStandard, context_of(system));
            sort_row = false;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  make_menu(kTextSize, position, plugin->visible_rows(), plugin->width(), true,
            [this, sort_row](widget_t& made) { customise(made, sort_row); });
}

void itemlike_menu_t::customise(widget_t& made, bool sort_row) {
  menu2::CMenu2& list = made.toolkit();
  list.decide_hold_level = plugin->hold_decide() ? kDecideHoldKept : kDecideHoldNormal;

  const std::string title = bytes(plugin->title());
  const std::string caption = bytes(plugin->caption());
  made.set_header(2, caption.empty() ? title : title + "\n" + caption);

  const std::string prefix = bytes(plugin->row_prefix());
  const bool sort_row_added = sort_row && !sort_keys_.empty();
  if (sort_row_added)
    made.add_item(prefix + text_of(kSortRowId), any::CAny(kSortRowId), kRowColour, kAddedRowFlags);

  // The sort row may already be counted here, so an empty list shows as an unchanged count, not as
  // zero.
  const size_t before = made.records.size();
  plugin->list_rows(made, *this);
  const bool back_row = plugin->with_back_row();
  if (made.records.size() == before) {
    // Also removes the sort row, since there is nothing to sort; the empty row then takes row 0.
    made.clear();
    made.add_item((back_row ? prefix : std::string()) + text_of(plugin->empty_text_id()),
                  any::CAny(kEmptyRowId), kEmptyRowColour,
                  back_row ? kEmptyRowWithBackFlags : kEmptyRowFlags);
    list.empty_list_mark = true;
  }
  if (back_row)
    made.add_item(prefix + text_of(kBackRowId), any::CAny(kBackRowId), kRowColour, kAddedRowFlags);

  int32_t row = plugin->initial_row();
  // -1 means the plugin has no wish, and the cursor then goes to the top row only if a sort row
  // was added.
  if (row == -1 && sort_row_added) row = 0;
  if (row != -1) {
    made.set_cursor_row(row);
    made.invoke_callback();
  }
}

void itemlike_menu_t::set_hold(bool kept) {
  if (widget) widget->toolkit().decide_hold_level = kept ? kDecideHoldKept : kDecideHoldNormal;
}

// -2 is the plugin's way of leaving the result to the caller.
int32_t itemlike_menu_t::after(inputter::state_t& input, int32_t fallback) {
  const int32_t r = plugin->after_action(input);
  return r == -2 ? fallback : r;
}

void itemlike_menu_t::decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input,
                             bool flag) {
  if (!decide_row) return;
  if (value.is_integer()) {
    // The id is copied out first, because the rebuild below may do away with the value it came
    // from.
    const int64_t id = value.int64_value();
    if (id == kBackRowId || id == kEmptyRowId) {
      play("se002");
      if (const int32_t r = after(input, kEndThis); is_close_action(r)) close(input, r);
    } else if (id == kSortRowId) {
      if (data::inventory_t* list = items()) {
        play("se001");
        sort_items(*list, kSortStandard, context_of(system));
        // The rows still describe the old order after sorting, so they are rebuilt before the menu
        // is told to stay.
        rebuild();
        close(input, kStay);
      } else {
        play("se003");
      }
    }
    return;
  }
  const row_value_t* pair = value.get_if<row_value_t>();
  if (!pair) return;
  if (!pair->second) {
    set_hold(false);
    play("se003");
    return;
  }
  // The decision may rebuild the list and with it the value this row lives in.
  const row_ptr row = pair->first;
  int32_t r = decide_row(*this, item, *row, input, flag);
  if (r == kRebuild) {
    set_hold(plugin->hold_decide());
  } else if (r > kRebuild) {
    // The plugin is asked only about results above kRebuild, and -2 keeps the row's own result.
    if (const int32_t replaced = plugin->after_action(input); replaced != -2) r = replaced;
  }
  if (is_close_action(r))
    close(input, r);
  else
    set_hold(false);
}

void itemlike_menu_t::cancel(inputter::state_t& input, bool) {
  play("se002");
  // Marks the press as used, so nodes that test this flag, as input does here, ignore it.
  input.accept_input = false;
  if (const int32_t r = after(input, kEndThis); is_close_action(r)) close(input, r);
}

// Item rows show their own details. For the other rows the integer id doubles as the number of the
// help page, and 0 has none.
void itemlike_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  if (!value) return;
  if (const row_value_t* pair = value->get_if<row_value_t>()) {
    pair->first->on_cursor(handles);
    return;
  }
  if (!plugin->show_balloons() || !value->is_integer() || value->int64_value() == 0) return;
  if (!system_alive() || !system->balloon_viewer) return;
  if (auto page = balloon_help(*system->balloon_viewer, static_cast<int32_t>(value->int64_value())))
    handles.push_back(std::move(page));
}

void itemlike_menu_t::widget_created(menu_node_t&, std::shared_ptr<widget_t>& made) {
  plugin->widget_created(*this, made);
}

void itemlike_menu_t::on_switch_player(int32_t player) {
  if (plugin->rebuild_on_switch())
    rebuild();
  else
    menu_node_t::on_switch_player(player);
}

data::inventory_t* itemlike_menu_t::items() { return organizable_ ? organizable_->items() : nullptr; }

void itemlike_menu_t::sort_by(item_sort_id key) {
  if (!organizable_) return;
  organizable_->sort_by(key);
  // Both are copied before the rebuild and put back after it, so that what the rebuild leaves in
  // them does not count.
  const float scroll = saved_scroll;
  const int32_t row = saved_row;
  rebuild();
  saved_scroll = scroll;
  saved_row = row;
  if (!widget) return;
  // customise gives the sort row its plain colour, so the mark has to be set after the rebuild.
  // The row is found by its id; if there is none, nothing is coloured.
  widget->for_each_item([](any::CAny& value, menu2::CMenu2Item& cell, menu2::CMenu2Item* icon) {
    if (!value.is_integer() || value.int64_value() != kSortRowId) return true;
    cell.SetColor(kChosenRowColour);
    if (icon) icon->SetColor(kChosenRowColour);
    return false;
  });
}

// ---------------------------------------------------------------- shortcut keys

void itemlike_menu_t::input(inputter::state_t& state) {
  if (!state.accept_input || !widget) return;
  if (!plugin->assign_shortcuts() && !plugin->number_keys_decide()) return;
  // A menu lying under another one must not react to the keys.
  if (!menu2::GetRootWidgets().IsFront(widget->menu.get())) return;
  // The binding takes precedence, and the pad is read only when it gives a negative index.
  int32_t index = pushed_shortcut_binding() ? pushed_shortcut_binding()() : -1;
  if (index < 0 && g_DIApplication) {
    const DIApplication& devices = *g_DIApplication;
    index = pad_shortcut_index(devices.GetTriggerState(),
                               [&devices](uint32_t button) { return devices.IsButtonPushed(button); });
  }
  if (index >= 0 && index < 10) use_shortcut(index, state);
}

void itemlike_menu_t::use_shortcut(int32_t index, inputter::state_t& state) {
  state.accept_input = false;
  if (!widget) return;
  // The cursor must be on an item row even when the keys choose rows by number; on the sort or
  // back row the press is turned down.
  const itemlike_data_t* row = row_of_cursor(*widget);
  if (!row) {
    play("se003");
    return;
  }
  if (plugin->assign_shortcuts()) {
    const shortcut_key_t key = row->key();
    if (key[0] == 0 || !row->shortcut_allowed()) {
      play("se003");
      return;
    }
    // Taken for writing: the next save stores the slots anew.
    data::shortcuts_t& slots = data::shortcuts_for_write();
    bool stored = false;
    // Testing for the key before the index makes a second press a removal. With the key in slot 2,
    // pressing 2 empties the slot and stores nothing, while pressing 5 empties slot 2 and fills
    // slot 5. Thus a key never stays in two slots.
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i] == key) {
        slots[i] = {0, 0};
      } else if (i == static_cast<size_t>(index)) {
        slots[i] = key;
        stored = true;
      }
    }
    refresh_cursor();
    play(stored ? "se001" : "se002");
    return;
  }
  // Here the index counts the widget's cells, so it may name the sort or back row, which decide
  // handles by its integer id.
  menu2::CMenu2Item* cell = widget->text_cell(index);
  any::CAny* value = cell ? widget->data_of(cell) : nullptr;
  if (!value) {
    play("se003");
    return;
  }
  decide(*cell, *value, state, false);
}

}  // namespace plovik::camp
