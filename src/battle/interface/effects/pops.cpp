// The numbers and signs that pop up over figures: the result sign, the
// level-up sign and HP changes.
#include <cmath>
#include <string>

#include "battle/interface/commands/command.h"
#include "battle/interface/effects/spawn.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "plib/saturate.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace pop_parts {

constexpr int32_t kResultSign = 682;
constexpr int32_t kLevelUpSign = 683;
constexpr int32_t kGainNumber = 686;
constexpr int32_t kLossNumber = 687;

D3DXVECTOR3 vector_of(world_point_t p) { return {p.x, p.y, p.z}; }
world_point_t point_of(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

// Starts the request's effect when run, then plays `sound` (none when
// empty) at the normal volume.
interface_t::command_t pop_command(implement_t* body, const core::layer3d::effect_request_t& request,
                                   std::string sound) {
  return make_command<callback_t>(body, [body, request, sound = std::move(sound)] {
    start_effect(request, body->core, false);
    if (!sound.empty() && body->play_sound) body->play_sound(sound.c_str(), 1.0f);
  });
}

}  // namespace pop_parts

// The area forms take the figure's height now, while the unit surely has
// its figure; a pop chained after a removal still lands where it stood.
auto screen_t::pop_result(world_point_t position) -> command_t {
  return pop_parts::pop_command(
      body_ptr_, bare_request(pop_parts::kResultSign, pop_parts::vector_of(position), 0.0f), {});
}

auto screen_t::pop_result(area_t area, unit_id_t unit) -> command_t {
  return pop_result(pop_parts::point_of(stratum::world_of_rect(area, actor_extent(unit).second)));
}

auto screen_t::pop_levelup(world_point_t position, bool with_sound) -> command_t {
  return pop_parts::pop_command(body_ptr_,
                                bare_request(pop_parts::kLevelUpSign, pop_parts::vector_of(position), 0.0f),
                                with_sound ? "se076" : "");
}

auto screen_t::pop_levelup(area_t area, unit_id_t unit, bool with_sound) -> command_t {
  return pop_levelup(pop_parts::point_of(stratum::world_of_rect(area, actor_extent(unit).second)),
                     with_sound);
}

auto screen_t::pop_hp(world_point_t position, double value, bool zero_is_loss) -> command_t {
  // A value that is not a number pops as 0 does.
  const bool loss = value < 0.0 || (!(value > 0.0) && zero_is_loss);
  core::layer3d::effect_request_t request = bare_request(
      loss ? pop_parts::kLossNumber : pop_parts::kGainNumber, pop_parts::vector_of(position), 1.0f);
  request.params[1] = saturate_int32(std::fabs(value));
  return pop_parts::pop_command(body_ptr_, request, {});
}

auto screen_t::pop_hp(area_t area, unit_id_t unit, double value, bool zero_is_loss) -> command_t {
  return pop_hp(pop_parts::point_of(stratum::world_of_rect(area, actor_extent(unit).second)), value,
                zero_is_loss);
}

// The offset is in cells from the area's centre: the point of the area that
// the number belongs to (one part of a large figure).
auto screen_t::pop_hp(area_t area, float_point_t offset, unit_id_t unit, double value, bool zero_is_loss)
    -> command_t {
  const float_point_t centre = stratum::center_of(area);
  const D3DXVECTOR3 point =
      stratum::world_of_float_point({centre.x + offset.x, centre.y + offset.y}, actor_extent(unit).second);
  return pop_hp(pop_parts::point_of(point), value, zero_is_loss);
}

}  // namespace plovik::Interface
