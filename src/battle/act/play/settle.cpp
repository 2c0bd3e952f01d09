/*
 * Compares each unit's area before and after the action and queues a placement only where they
 * differ, for subjects and their pile-ups alike.
 */
#include "battle/act/play/settle.h"

#include "battle/act/context/context.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace {

void place(context_t& context, unit_id unit, const area4_t& area) {
  Interface::interface_t& screen = *context.interface;
  const node_ptr after = context.wait_unit(unit);
  // Recording the placement as the unit's chain end makes later chained commands start from the
  // new cell.
  context.last_nodes[unit] = driver::push(after, screen.place_actor(unit, Interface::cell_t{area.x0, area.y0}));
}

}  // namespace

void settle_figures(const action_t& order, context_t& context) {
  for (const subject_t& subject : order.subjects) {
    if (subject.area_after != subject.area_before) place(context, subject.unit_id, subject.area_after);
    for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get())
      if (pile->after != pile->before) place(context, pile->unit_id, pile->after);
  }
}

}  // namespace plovik::battle::act
