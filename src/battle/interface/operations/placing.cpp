// Placing a unit's figure on a cell, raising it and giving it another look.
#include <cmath>
#include <cstdint>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "platform/d3dx9/d3dx9math.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace {

// The figure stands on the cell at the height it has; an unset coordinate
// leaves it where it is. A hugging figure keeps being placed by its hug.
void place(implement_t& screen, actor_t& actor, cell_t cell) {
  D3DXVECTOR3 point = stratum::world_of_point(cell);
  if (std::isnan(point.x) || std::isnan(point.z)) return;
  point.y = actor.ground_position().y;
  if (screen.floor) actor.marker.set_cell(*screen.floor, cell);
  actor.set_base_position(point);
}

}  // namespace

auto screen_t::place_actor(unit_id_t id, cell_t cell) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<actor_callback_t>(body, id,
                                        [body, cell](actor_t& actor) { place(*body, actor, cell); });
}

auto screen_t::set_actor_height(unit_id_t id, float height) -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id, [height](actor_t& actor) {
    if (std::isnan(height)) return;
    const D3DXVECTOR3 ground = actor.ground_position();
    actor.set_base_position({ground.x, height, ground.z});
  });
}

// `mutant` travels with the request and changes nothing on the figure; a
// marker kind of 0 gives the figure back its first marker kind.
auto screen_t::modify_actor(unit_id_t id, int32_t appearance, float scale, bool /*mutant*/, int32_t value)
    -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id, [appearance, scale, value](actor_t& actor) {
    actor.change_actor(appearance, scale, value);
  });
}

}  // namespace plovik::Interface
