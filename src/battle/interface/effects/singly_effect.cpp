// The facade's "btSingly" effects: at every target figure, and at one figure
// as it stands when the command runs.
#include "battle/interface/effects/singly_effect.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "battle/geometry/grid_differences.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/effects/effects.h"
#include "battle/interface/effects/spawn.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/screen_math.h"
#include "data/tables.h"
#include "plib/chance_engine.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace singly_parts {

// Serves both as the turn for sources without a usable direction and as the half circle that
// reverses a direction.
constexpr float kPi = std::numbers::pi_v<float>;
// The extent of a target without a figure.
constexpr rs_volume_t kNoFigure{2.5f, 7.5f};
// The random turn's start (-95 degrees) and span (190 degrees), the offset's
// distance from the target's centre.
constexpr float kTurnStart = -1.6580628f;
// Half the span cancels the start, so a draw of 0.5 adds no turn: -1.6580628 + 0.5 * 3.3161256 =
// 0.
constexpr float kTurnSpan = 3.3161256f;
constexpr float kOffset = 1.75f;

// Element `index` of a list whose elements lie `stride` bytes apart.
template <class T>
T element(const T* first, size_t index, size_t stride) {
  T out;
  // The copy goes byte by byte because a stride may place the element inside a larger record, at
  // an address that need not suit T's alignment. T must therefore be trivially copyable.
  std::memcpy(&out, reinterpret_cast<const unsigned char*>(first) + index * stride, sizeof out);
  return out;
}

// (x >> 1) / 2^31: in [0, 1).
float draw(Xorshift::xorshift_t<32>& random) { return static_cast<float>(random.next()) / 2147483648.0f; }

// The turn that looks from the target back at the source: pi when the two
// are the same area, stand on the same centre or a centre is not given.
float facing_source(const area_t& source, const D3DXVECTOR3& from, const area_t& target,
                    const D3DXVECTOR3& centre) {
  if (!cell_differs(source, target)) return kPi;
  const float dx = centre.x - from.x, dz = centre.z - from.z;
  // Two zero differences give no direction and a NaN would spread into the position, so both cases
  // settle on the fixed turn.
  if (std::isnan(dx) || std::isnan(dz) || (dx == 0.0f && dz == 0.0f)) return kPi;
  // With x passed first the angle counts from the z axis. A target 10 units along +x from the
  // source gives atan2(10, 0) = pi/2, and adding pi makes 3*pi/2, which points along -x, back to
  // the source.
  return std::atan2(dx, dz) + kPi;
}

float factor_or_one(float factor) { return std::isnan(factor) ? 1.0f : factor; }

}  // namespace singly_parts

// The returned function keeps a reference to `body` and looks the unit up again on each call, so
// it must not outlive the body.
size_function_t figure_extent(implement_t& body) {
  return [&body](rs_volume_t& extent, unit_id_t unit) {
    const action_informer_t* informer = body.find_informer(unit);
    if (!informer) return false;
    const auto [horizontal, vertical] = informer->figure_scale();
    const data::actor_record_t record = informer->record();
    const float scale = record ? record.scale() : 1.0f;
    // A missing record passes NaN, which counts as 1, so the extent is then the informer's figure
    // scale unchanged.
    extent.width = horizontal * scale * singly_parts::factor_or_one(record ? record.width_factor() : NAN);
    extent.height = vertical * scale * singly_parts::factor_or_one(record ? record.height_factor() : NAN);
    return true;
  };
}

// Each target takes its height from the first value given: the factor of the figure's height, then
// the fixed height, then the random placement. Only the last draws from `random`, so records with
// a height leave the sequence untouched. Without a record or targets the result is empty; without
// `units` each target is looked up as unit 0.
std::vector<singly_spawn_t> place_singly(data::singly_record_t record, const area_t& source,
                                         const unit_id_t* units, size_t count, size_t unit_stride,
                                         const area_t* targets, size_t target_stride,
                                         const size_function_t& extent_of, Xorshift::xorshift_t<32>& random) {
  std::vector<singly_spawn_t> out;
  if (!record || !targets) return out;
  const float height_factor = record.height_factor(), height = record.height();
  const float size_factor = record.size_factor(), size = record.size();
  const D3DXVECTOR3 from = stratum::world_of_rect(source, 0.0f);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const unit_id_t unit = units ? singly_parts::element(units, i, unit_stride) : 0;
    const area_t target = singly_parts::element(targets, i, target_stride);
    rs_volume_t extent = singly_parts::kNoFigure;
    // The default is set again on failure, since the callback may have written part of the extent
    // before it returned false.
    if (!extent_of || !extent_of(extent, unit)) extent = singly_parts::kNoFigure;
    if (std::isnan(extent.width)) extent.width = singly_parts::kNoFigure.width;
    if (std::isnan(extent.height)) extent.height = singly_parts::kNoFigure.height;
    const D3DXVECTOR3 centre = stratum::world_of_rect(target, 0.0f);

    singly_spawn_t spawn;
    if (!std::isnan(height_factor)) {
      // The height is measured from 0, not from the ground point's own y: a factor of 0.5 without
      // a figure gives 7.5 * 0.5 = 3.75.
      spawn.position = {centre.x, extent.height * height_factor, centre.z};
    } else if (!std::isnan(height)) {
      spawn.position = {centre.x, height, centre.z};
    } else {
      // Separate statements fix the order of the two draws, turn first and height second; within
      // one expression the compiler could choose the order, and one seed could give different
      // placements.
      const float turn = singly_parts::draw(random);
      const float rise = singly_parts::draw(random);
      const float yaw = singly_parts::facing_source(source, from, target, centre) +
                        (singly_parts::kTurnStart + turn * singly_parts::kTurnSpan);
      const D3DXVECTOR3 offset = orbit_point(yaw, 0.0f, singly_parts::kOffset);
      // A height draw of 0 gives 0.1 * 10 = 1, and a draw of 0.5 gives 0.35 * 10 = 3.5.
      spawn.position = {centre.x + offset.x, (0.1f + rise * 0.5f) * 10.0f, centre.z + offset.z};
    }
    // The factor wins over the fixed size; with neither, the spawn keeps its initial size of 1.
    if (!std::isnan(size_factor))
      spawn.size = extent.width * size_factor;
    else if (!std::isnan(size))
      spawn.size = size;
    out.push_back(spawn);
  }
  return out;
}

Xorshift::xorshift_t<32>& effect_placement_random() {
  static Xorshift::xorshift_t<32> random = [] {
    Xorshift::xorshift_t<32> made;
    // Seeding inside the initializer makes it happen once; later calls go on with the same
    // sequence.
    made.seed();
    return made;
  }();
  return random;
}

// The unit and target arrays are read before this returns and the command keeps only the finished
// placements, so the caller may free the arrays before the command runs.
auto screen_t::effect(int32_t singly_id, area_t source, const unit_id_t* units, size_t count,
                      size_t unit_stride, const area_t* targets, size_t target_stride) -> command_t {
  implement_t* body = body_ptr_;
  const data::singly_record_t record = data::find_singly_record(singly_id);
  if (count == 0 || !targets || !record) return make_command<callback_t>(body, completion_t());
  // Placed now: the random draws follow the order in which commands are made.
  std::vector<singly_spawn_t> spawns =
      place_singly(record, source, units, count, unit_stride, targets, target_stride, figure_extent(*body),
                   effect_placement_random());
  const int32_t id = record.effect();
  const spawn_sound_t sound = spawn_sound_of(record.flags());
  core::core_t* core = core_;
  return make_command<callback_t>(body, [id, sound, core, spawns = std::move(spawns)] {
    // One call wraps the whole batch, so all its effects start at the same sound levels.
    spawn_with(sound, [&] {
      for (const singly_spawn_t& spawn : spawns)
        start_effect(bare_request(id, spawn.position, spawn.size), core, false);
    });
  });
}

auto screen_t::effect(int32_t singly_id, area_t source, unit_id_t unit, area_t target) -> command_t {
  // Passing the addresses of the parameters works because the list form reads them before it
  // returns.
  return effect(singly_id, source, &unit, 1, sizeof unit, &target, sizeof target);
}

// Record and position are both looked up when the command runs, so the effect lands where the
// figure stands then, not where it stood when the command was made.
auto screen_t::effect_on_actor(int32_t singly_id, unit_id_t unit) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, singly_id, unit] {
    const data::singly_record_t record = data::find_singly_record(singly_id);
    if (!record) return;
    // A height or size not given leaves the point and the size of 1.
    D3DXVECTOR3 point = body->actor_point(unit);
    // Here the height is added to the figure's point, while place_singly uses it as the position's
    // y itself.
    if (!std::isnan(record.height())) point.y += record.height();
    const float size = std::isnan(record.size()) ? 1.0f : record.size();
    start_effect(bare_request(record.effect(), point, size), body->core, false);
  });
}

}  // namespace plovik::Interface
