/*
 * Asks what to do with an edited party and carries out the answer. The node holds the old and the
 * new party, and the row payload links its methods: `build` attaches payloads to the rows,
 * `cursor_moved` previews the party a payload leads to, and `decide` writes that party to the game
 * data. The keyboard shortcuts go through the widget by row number instead, so row order matters
 * as well.
 */
#include "camp/party_check.h"

#include <span>
#include <utility>

#include "camp/balloons/balloon_viewer.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "framework/input/di_application.h"
#include "framework/sound/play_sound_effect.h"
#include "menu2/widgets.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr uint32_t kTitleColour = 0xFF00FFFFu;
constexpr uint32_t kChoiceColour = 0xFFFFFFFFu;
constexpr int32_t kConfirmTitle = 228;
constexpr int32_t kChoiceTitle = 229;
constexpr int32_t kConfirmLabel = 15;
constexpr int32_t kBackLabel = 16;

// Label and payload are separate because the confirm row shows text 15 but carries payload 92. The
// rows used after leaving without OK have one number for both.
struct choice_t {
  int32_t label;
  int32_t payload;
};

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

std::vector<gameid::RACE_ID> races_of(const party_t& party) {
  std::vector<gameid::RACE_ID> races;
  races.reserve(party.size());
  for (int32_t id : party) races.push_back(gameid::RACE_ID{id});
  return races;
}

void set_party(const party_t& party) { data::party_for_write() = party; }

}  // namespace

party_check_menu_t::party_check_menu_t(const std::shared_ptr<party_check_menu_t>& self, system_t& owner,
                                       const chain_t& parent_chain, party_t before_edit, party_t after_edit,
                                       bool by_ok)
    : menu_node_t(self, owner, parent_chain),
      before(std::move(before_edit)),
      after(std::move(after_edit)),
      ok(by_ok) {
  // Set before the node joins the inputters below. Read as a signed number, 0x80000003 is
  // -2147483645, close to the lowest value an int32_t can hold.
  order = kInputOrder;
  inputter::touch_order();
  // Held weakly by the core: the registration ends with the node.
  owner.inputters->add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
  // Needs `ok`, which the initialiser list has already set. Called from a constructor, this
  // reaches this class's own `build` even if a derived class overrides it.
  build();
}

party_check_menu_t::~party_check_menu_t() = default;

void party_check_menu_t::build() {
  // Row positions must agree with `input`, which sends 0 for Y and 1 for R, and with the starting
  // cursor row set at the end of `build`.
  static constexpr choice_t kAfterOk[] = {{kConfirmLabel, kConfirm}, {kBackLabel, kBack}};
  static constexpr choice_t kAfterLeaving[] = {{kKeep, kKeep}, {kRestore, kRestore}, {kBack, kBack}};
  make_centred([this](widget_t& w) {
    w.set_caption(battle::text(0, ok ? kConfirmTitle : kChoiceTitle).to_std_string(), kTitleColour);
    for (const choice_t& choice :
         ok ? std::span<const choice_t>(kAfterOk) : std::span<const choice_t>(kAfterLeaving))
      w.add_item(battle::text(0, choice.label).to_std_string(),
                 any::CAny(static_cast<int64_t>(choice.payload)), kChoiceColour, 0);
    // After leaving without OK the cursor waits on the restore row.
    w.set_cursor_row(ok ? 0 : 1);
  });
}

void party_check_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  // A value that is not an integer becomes 0, which matches no payload, so it ends in the default
  // case: the refusal sound, with the question left open.
  switch (value.is_integer() ? value.int64_value() : 0) {
    case kBack:
      play("se002");
      close(input, kEndThis);
      return;
    case kConfirm:
    case kKeep:
      play("se001");
      set_party(after);
      // Receives both parties so that the change can be worked out from them. Without a live
      // system or its `io`, the new party stays written and the menus still close.
      if (system_alive() && system->io) system->io->apply_party_change(input, before, after);
      close(input, kBackToCommands);
      return;
    case kRestore:
      play("se001");
      // The edits were written to the party while the menu was open, so going back to the old one
      // takes a real write.
      set_party(before);
      close(input, kBackToCommands);
      return;
    default:
      play("se003");
      return;
  }
}

void party_check_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  // Without a value, a live system or a balloon viewer there is nothing to preview, and the
  // figures are dropped at once instead of being passed to `hide_figures`.
  if (!value || !system_alive() || !system->balloon_viewer) {
    shown_figures.clear();
    return;
  }
  balloon_viewer_t& balloon = *system->balloon_viewer;
  const int64_t payload = value->is_integer() ? value->int64_value() : 0;
  const party_t* listed = nullptr;
  if (payload == kBack) {
    handles.push_back(balloon.help(kBack));
  } else if (payload == kConfirm || payload == kKeep || payload == kRestore) {
    listed = payload == kRestore ? &before : &after;
    handles.push_back(balloon.party_check(static_cast<int32_t>(payload), races_of(*listed)));
  }
  // Must come before `shown_figures` is replaced or cleared, since it works on the figures of the
  // previously listed party.
  hide_figures(leaving_figures, shown_figures);
  if (listed)
    shown_figures = show_party_figures(races_of(*listed), *system);
  else
    shown_figures.clear();
}

void party_check_menu_t::input(inputter::state_t& state) {
  if (!state.accept_input || !widget || !g_DIApplication) return;
  // The keys count only while this widget's menu is the front one, so a window opened above the
  // question does not let them through.
  if (!menu2::GetRootWidgets().IsFront(widget->menu.get())) return;
  DIApplication& devices = *g_DIApplication;
  if (devices.IsKeyPushed(kKeyYes))
    widget->send_input_19(0);
  else if (!ok && devices.IsKeyPushed(kKeyRestore))
    widget->send_input_19(1);
  else if (devices.IsKeyPushed(kKeyNo))
    widget->send_input_20();
  else
    return;
  // Movement and wheel gathered so far are dropped with the shortcut's frame.
  devices.UpdateMouseButtons();
}

// Returns false if the system is gone or the child did not open.
// `party_menu_t::plugin_t::after_action` relies on that to settle the change without a question.
bool open_party_check(menu_node_t& list, inputter::state_t& input, const party_t& before,
                      const party_t& after, bool ok) {
  if (!list.system_alive()) return false;
  system_t& owner = *list.system;
  return list.open_child(input, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<party_check_menu_t>(owner, chain, before, after, ok);
  });
}

}  // namespace plovik::camp
