/*
 * Runs the yes/no question: open_query builds a two-row menu whose decide and cancel callbacks
 * settle the answer and end the box. The Y and N keys do not answer directly but are sent on to
 * that menu. When the box ends, on_suicide takes it out of the input, closes the menu and reports
 * the stored answer.
 */
#include <utility>

#include "battle/interface/boxes/msgbox.h"
#include "battle/interface/cockpit/hud_sound.h"
#include "battle/interface/logs/click_wait.h"
#include "core/core.h"
#include "data/battle/btText.h"
#include "framework/input/di_application.h"
#include "menu2/menu2.h"
#include "widget/menu/menu.h"

namespace plovik::Interface {

namespace {

constexpr uint32_t kCaptionColor = 0xFF00FFFFu;
constexpr int32_t kYesLabelText = 15;
constexpr int32_t kNoLabelText = 16;
constexpr int32_t kYesRow = 0;
constexpr int32_t kNoRow = 1;
constexpr unsigned kYesKey = 0x15;  // Y
constexpr unsigned kNoKey = 0x31;   // N

}  // namespace

query_msgbox_t::query_msgbox_t(core::core_t& core, bool default_answer, std::function<void(bool)> callback)
    : has_menu_t(core), default_answer(default_answer), callback(std::move(callback)) {
  order = kBoxInputPriority;
}

// With by_owner set, only the cleanup runs, without sound or answer. Otherwise the callback is
// moved out and cleared before it is called, so a call that leads back here cannot run it twice.
void query_msgbox_t::on_suicide(bool by_owner) {
  core.inputters->remove(this);
  close_menu();
  if (by_owner) return;
  play_hud_sound(answer ? kDecideSound : kCancelSound);
  std::function<void(bool)> run = std::move(callback);
  callback = nullptr;
  if (run) run(answer);
}

void query_msgbox_t::input(inputter::state_t& state) {
  if (!menu || !state.accept_input || !menu->toolkit().in_front_order) return;
  const bool yes = key_newly_pressed(kYesKey);
  // Y wins when both keys go down together, as N is tested only when Y was not pressed.
  const bool no = !yes && key_newly_pressed(kNoKey);
  if (!yes && !no) return;
  if (yes)
    menu->send_input_19(kYesRow);
  else
    menu->send_input_20();
  // A click made with the key does not count again for the menu.
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

std::weak_ptr<query_msgbox_t> open_query(core::core_t& core, const std::string& question,
                                         const std::string& yes_label, std::function<void(bool)> callback,
                                         bool default_answer) {
  auto box = std::make_shared<query_msgbox_t>(core, default_answer, std::move(callback));
  box->make_menu();
  widget::menu::menu_t& menu = *box->menu;
  menu.set_caption(question, kCaptionColor);
  menu.add_item(yes_label.empty() ? battle::text(0, kYesLabelText).to_std_string() : yes_label,
                any::CAny(int64_t{1}));
  menu.add_item(battle::text(0, kNoLabelText).to_std_string(), any::CAny());
  menu.set_cursor_row(default_answer ? kYesRow : kNoRow);

  // The box holds the menu and the menu holds these callbacks, so a shared pointer in them would
  // form a cycle that keeps both alive.
  const std::weak_ptr<query_msgbox_t> weak = box;
  menu.on_decided = [weak](inputter::state_t& state, menu2::CMenu2Item*, any::CAny* value, bool) {
    const std::shared_ptr<query_msgbox_t> self = weak.lock();
    if (!self || !self->owner) return;
    // The yes row carries a non-zero integer; the no row nothing.
    self->answer = value && value->is_integer() && static_cast<uint32_t>(value->uint64_value()) != 0;
    self->finish(state);
  };
  // Cancelling leaves the answer at its initial false, so a question whose default is yes still
  // reports no.
  menu.on_cancelled = [weak](inputter::state_t& state, menu2::CMenu2Item*, any::CAny*, bool) {
    const std::shared_ptr<query_msgbox_t> self = weak.lock();
    if (!self || !self->owner) return;
    self->finish(state);
  };
  box->open(box);
  // The menu was registered by open; the box is added as well to hear the two keys.
  core.inputters->add(std::shared_ptr<inputter::node_t>(box));
  return box;
}

std::weak_ptr<query_msgbox_t> open_query(core::core_t& core, const std::string& question,
                                         std::function<void(bool)> callback, bool default_answer) {
  return open_query(core, question, std::string(), std::move(callback), default_answer);
}

}  // namespace plovik::Interface
