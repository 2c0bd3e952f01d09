/*
 * Turns the screen's footer requests into commands. Most name a unit by id and carry a lambda that
 * calls the matching method of that unit's actor; hiding footers acts on the whole screen instead.
 * The lambdas capture their arguments by value, because the returned command outlives the
 * references passed in.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

namespace {

// The pinch gauge is drawn highlighted.
int32_t gauge_mode(bool pinch) { return pinch ? 1 : 0; }

}  // namespace

interface_t::command_t screen_t::set_conditions(unit_id_t id, const std::vector<int32_t>& ids,
                                                const std::vector<aura_request_t>& auras) {
  return make_command<actor_callback_t>(
      &body(), id, [ids, auras](actor_t& actor) { actor.set_conditions(ids, auras); });
}

interface_t::command_t screen_t::footer_text(unit_id_t id, const std::string& text) {
  return make_command<actor_callback_t>(&body(), id, [text](actor_t& actor) { actor.footer_text(text); });
}

interface_t::command_t screen_t::footer_gauge(unit_id_t id, int32_t mode, double value, double maximum) {
  // The mode comes first in this call but last in the actor's.
  return make_command<actor_callback_t>(
      &body(), id, [mode, value, maximum](actor_t& actor) { actor.footer_gauge(value, maximum, mode); });
}

interface_t::command_t screen_t::footer_gauge_or_text(unit_id_t id, const std::string& text, int32_t mode,
                                                      double value, double maximum) {
  // Both the text and the gauge values travel along; the choice between them is left to the actor.
  return make_command<actor_callback_t>(&body(), id, [text, mode, value, maximum](actor_t& actor) {
    actor.footer_gauge_or_text(text, value, maximum, mode);
  });
}

// A unit's HP changed or its figure was made: its label, or its HP gauge,
// highlighted in a pinch.
interface_t::command_t screen_t::footer_update(unit_id_t id, const std::string& label, bool pinch, double hp,
                                               double max_hp) {
  // With pinch set, 30 of 120 HP goes on as mode 1, value 30, maximum 120.
  return footer_gauge_or_text(id, label, gauge_mode(pinch), hp, max_hp);
}

interface_t::command_t screen_t::actor_status(unit_id_t id, const std::string& label, bool pinch, double hp,
                                              double max_hp) {
  return footer_gauge_or_text(id, label, gauge_mode(pinch), hp, max_hp);
}

interface_t::command_t screen_t::hide_footers(std::weak_ptr<void> node) {
  implement_t* screen = &body();
  // The screen is held by plain pointer and must outlive the command. The node stays weak, so a
  // waiting command does not prolong the hold.
  return make_command<callback_t>(screen,
                                  [screen, node = std::move(node)] { hold_footer_hidden(*screen, node); });
}

}  // namespace plovik::Interface
