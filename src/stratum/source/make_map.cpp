/*
 * Both builders wrap their grid source in a fill function and leave the work to the floor's build,
 * whose result they pass on unchanged.
 */
#include "stratum/source/make_map.h"

#include "stratum/source/map_fill.h"

namespace plovik::stratum {

bool make_rogue_map(stratum_t& floor, engine128_t& engine, draw::container_t& draw,
                    advancer::container_t& advancers, int32_t rectangle_kind, int32_t room_id,
                    std::pair<int32_t, int32_t>* size) {
  // The engine is the caller's own, not a copy.
  return floor.build(draw, advancers, floor_fill(rectangle_kind, room_id, engine, size));
}

bool make_rectangle_map(stratum_t& floor, draw::container_t& draw, advancer::container_t& advancers,
                        int32_t width, int32_t height) {
  return floor.build(draw, advancers, rectangle_fill(width, height));
}

}  // namespace plovik::stratum
