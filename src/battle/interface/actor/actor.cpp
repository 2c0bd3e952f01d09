/*
 * Builds a unit's figure on the battle screen, keeps it placed on the floor grid, and leaves a
 * snapshot behind when it is destroyed. The constructor takes or makes the puppet, then writes
 * place, facing, anchor and shadow into its body, and sets auras and marker last. Later moves go
 * through set_base_position and update_position, which add the centre offset. The destructor reads
 * the informer methods through residuum_t while the puppet still exists, so the look can outlive
 * the actor.
 */
#include "battle/interface/actor/actor.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "battle/interface/hug/hug.h"
#include "battle/interface/screen/implement.h"
#include "plib/basic_string.h"
#include "plib/uniform_word.h"
#include "plib/xorshift.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

// The motion that keeps an idle figure busy sits under every other request.
constexpr int32_t kIdleMotionPriority = static_cast<int32_t>(0x80007FFFu);
// A random facing: three halves of pi, give or take up to six 10-degree steps.
constexpr float kRandomFacingBase = 4.712389f;
constexpr float kRandomFacingStep = 0.17453292f;
constexpr int32_t kRandomFacingSteps = 6;
constexpr float kCellWidth = 5.0f;

// Half the span between the first and last cell of a figure that is size cells wide, with z
// running against x. Size 3 gives (3 - 1) * 5 * 0.5 = 5, so (5, 0, -5); size 1 gives no offset.
D3DXVECTOR3 centre_offset_of(int32_t size) {
  const float half = static_cast<float>(size - 1) * kCellWidth * 0.5f;
  return {half, 0.0f, -half};
}

bool has_nan(const D3DXVECTOR3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

}  // namespace

residuum_t::residuum_t(const action_informer_t& from)
    : record_(from.record()),
      position_(from.figure_position()),
      ground_(from.ground_position()),
      scale_(from.figure_scale()),
      depth_bias_(from.depth_bias()) {}

// The unsigned cast turns a negative direction into a huge one, so one comparison rejects both
// ends. Direction 2 gives 2 * 6.2831855 / 8, about 1.571.
float facing_of_direction(int32_t direction) {
  if (static_cast<uint32_t>(direction) >= 8u) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(direction) * 6.2831855f * 0.125f;
}

actor_t::actor_t(const std::shared_ptr<actor_t>& self, const context_t& context,
                 const unit_actor_init_t& init)
    : enable_pre_shared_from_this(self),
      puppet(context.puppet ? context.puppet
                            : make_puppet(context.record, context.mirror, context.screen, init.scale)),
      mirror(context.mirror),
      shadow_value(init.floor_value),
      centre_offset(centre_offset_of(init.size)),
      hideable(init.flag),
      actor_kind(init.model),
      record_(context.record),
      base_scale(init.scale),
      scale_now(init.scale),
      screen(context.screen),
      unit(init.id),
      size(init.size) {
  // Held weakly so the destructor can tell whether the remains map still exists without going
  // through screen.
  if (screen) residuum_link = screen->residua;
  marker.init(unit, init.kind, record_ && record_.has_flag(data::actor_flag::kTextFooter));
  if (record_ && record_.has_flag(data::actor_flag::kRandomFacing)) {
    const int32_t r = Xorshift::word_between(Xorshift::global(), -kRandomFacingSteps, kRandomFacingSteps);
    facing = static_cast<float>(r) * kRandomFacingStep + kRandomFacingBase;
  }
  puppet::implement_t* body = puppet ? puppet->body : nullptr;
  if (body) {
    const std::string_view idle = record_ ? record_.idle_motion() : std::string_view();
    if (!idle.empty()) {
      puppet::name_t name(idle.data(), static_cast<int32_t>(idle.size()));
      name.make_upper();
      // The handle goes into kept, so the actor holds its idle motion until it is destroyed.
      kept.push_back(body->anime_part(name, kIdleMotionPriority, true));
    }
    // Without a usable ground point both positions stay zero and the body keeps the place it
    // already has.
    if (!has_nan(context.ground)) {
      base_position = context.ground;
      position = base_position + centre_offset;
      body->position = position;
    }
    // A given facing is added to the random one, which is zero unless the record asks for it. With
    // no given facing, a zero leaves the holder's own facing untouched.
    if (body->holder) {
      if (!std::isnan(context.facing))
        body->holder->facing = facing + context.facing;
      else if (facing != 0.0f)
        body->holder->facing = facing;
    }
    if (record_) {
      body->anchor = {0.0f, record_.anchor_height() * init.scale, record_.anchor_depth()};
      body->lean = 0.01f;
      body->set_scale_alpha(record_.base_bias(), 1.0f);
      body->set_shadow(record_.shadow_radius(), {0.0f, 0.0f, -record_.anchor_depth()},
                       static_cast<float>(shadow_value));
    }
    if (body->holder) {
      facing_read_back = body->holder->facing;
      yaw_offset = body->holder->yaw_offset;
    }
  }
  if (init.value_a != 0) set_aura(init.value_a, init.value_b, true);
  if (record_) {
    if (record_.has_flag(data::actor_flag::kSmokeAura)) set_aura(1, last_aura_strength, true);
    if (record_.has_flag(data::actor_flag::kSecondSmokeAura)) set_aura(3, last_aura_strength, true);
    if (record_.has_flag(data::actor_flag::kTwinkleAura)) set_aura(4, last_aura_strength, true);
    if (record_.has_flag(data::actor_flag::kFloating)) set_floating(true);
  }
  if (screen && screen->floor) marker.set_cell(*screen->floor, context.cell);
}

actor_t::~actor_t() {
  // Only a hug this actor performs is ended here; one performed by another figure is left running.
  if (const std::shared_ptr<hug_t> performed = hug.lock(); performed && performed->hugger == this)
    performed->end_gently();
  // A unit that already left remains keeps the older ones.
  if (const auto residua = std::static_pointer_cast<implement_t::residua_t>(residuum_link.lock()))
    residua->emplace(unit, std::make_pair(std::make_shared<residuum_t>(*this), 0));
  // Last in, first out: what was attached last may rely on what came before.
  while (!kept.empty()) kept.pop_back();
}

D3DXVECTOR3 actor_t::figure_position() const { return position; }

std::pair<float, float> actor_t::figure_scale() const {
  if (!puppet || !puppet->body) return {1.0f, 1.0f};
  return {puppet->body->scale_x, puppet->body->scale_y};
}

float actor_t::depth_bias() const { return puppet && puppet->body ? puppet->body->depth_bias : 1.0f; }

void actor_t::set_base_position(const D3DXVECTOR3& point) {
  if (point == base_position) return;
  base_position = point;
  update_position();
}

void actor_t::update_position() {
  position = base_position + centre_offset;
  // During a hug the body is left alone, but position is still updated, so a later call can put
  // the figure back.
  if (!is_held_by_hug() && puppet && puppet->body) puppet->body->position = position;
}

const std::string& motion_name(int32_t index) {
  static const std::string names[9] = {"",       "STAND", "HUNGRY", "DAMAGE", "DEAD",
                                       "CHARGE", "CAST",  "DAMAGE", "RUN"};
  // A negative index becomes a large unsigned value and, like 9 and above, selects the empty name.
  // The table is static, so the returned reference stays valid.
  return names[static_cast<uint32_t>(index) < 9u ? index : 0];
}

}  // namespace plovik::Interface
