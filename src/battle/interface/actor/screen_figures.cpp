// The facade's figure operations: making and erasing figures as commands,
// and the questions about a figure answered at once.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "data/records.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

// A figure's extent along one axis: 5 world units when its record gives none.
float extent_along(float factor, float figure_scale, float ratio) {
  // With a factor of 2, a figure scale of 1.5 and a ratio of 2 this gives 6; a NaN factor gives 5
  // whatever the scale.
  return std::isnan(factor) ? 5.0f : factor * figure_scale * ratio;
}

// A missing figure, body or motion gives a default motion_info_t, so callers get no separate sign
// of failure.
motion_info_t timing_on(const puppet::puppet_t* figure, const std::string& name) {
  if (!figure || !figure->body) return {};
  const puppet::motion_timing* timing = figure->body->timing_of(puppet::name_t(name));
  if (!timing) return {};
  return {timing->time_l, timing->time_h, timing->time_d, timing->total, timing->marked};
}

}  // namespace

// The callback shares ownership of the record, so the caller may let go of it at once. The screen
// body is captured as a raw pointer and must still exist when the callback runs.
auto screen_t::make_actor(std::shared_ptr<const unit_actor_init_t> record) -> command_t {
  implement_t* body = body_ptr_;
  // The screen's map alone keeps the new actor.
  return make_command<callback_t>(body,
                                  [body, record = std::move(record)] { body->add_actor(record.get()); });
}

auto screen_t::erase_actor(unit_id_t id) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, id] { body->remove_actor(id); });
}

// The object joins the kept list, which the actor's destructor releases newest first. If the unit
// has no actor, the reference passed in is dropped on return.
void screen_t::attach_to_actor(unit_id_t id, std::shared_ptr<void> object) {
  if (!object) return;
  if (const std::shared_ptr<actor_t> actor = body_ptr_->find_actor(id))
    actor->kept.push_back(std::move(object));
}

// Looks only at live actors, so a removed unit gives zero extents even while its snapshot remains.
std::pair<float, float> screen_t::actor_extent(unit_id_t id) {
  const std::shared_ptr<actor_t> actor = body_ptr_->find_actor(id);
  if (!actor) return {0.0f, 0.0f};
  const auto [horizontal, vertical] = actor->figure_scale();
  const data::actor_record_t record = actor->record();
  // NaN also stands for a missing record, so extent_along uses its default then too.
  const float none = std::nanf("");
  return {extent_along(record ? record.width_factor() : none, horizontal, actor->scale_ratio),
          extent_along(record ? record.height_factor() : none, vertical, actor->scale_ratio)};
}

double screen_t::motion_length(unit_id_t id, const std::string& name) {
  const std::shared_ptr<actor_t> actor = body_ptr_->find_actor(id);
  if (!actor || !actor->puppet) return 0.0;
  return actor->puppet->motion_length(puppet::name_t(name));
}

motion_info_t screen_t::motion_info(unit_id_t id, const std::string& name) {
  const std::shared_ptr<actor_t> actor = body_ptr_->find_actor(id);
  return actor ? timing_on(actor->puppet.get(), name) : motion_info_t{};
}

motion_info_t screen_t::template_motion_info(int32_t actor_kind, const std::string& name) {
  // A fresh figure: the cached template may be posed by someone else.
  const std::shared_ptr<puppet::puppet_t> figure = body_ptr_->find_template(actor_kind);
  // The timing is copied into the result before the fresh figure is released.
  return timing_on(figure.get(), name);
}

// The qualified name is needed: inside this method a plain motion_name would find the member
// itself.
std::string screen_t::motion_name(int32_t index) { return Interface::motion_name(index); }

}  // namespace plovik::Interface
