// How an aura measures its figure and samples it each time it acts.
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/auras/auras.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/graphic/projection.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

// A figure whose record gives no width is this wide.
constexpr float kUnsizedFigureWidth = 5.0f;
// The sample's size is the drawn width times the holder's size over this.
constexpr float kAuraWidthDivisor = 1.75f;
// A record that gives neither a size nor a width factor.
constexpr float kUnsizedAuraSize = 1.0f;

float aura_figure_width(const actor_t* actor) {
  if (!actor) return kUnsizedFigureWidth;
  const data::actor_record_t record = actor->record();
  const float factor = record ? record.width_factor() : std::nanf("");
  if (std::isnan(factor)) return kUnsizedFigureWidth;
  return factor * actor->figure_scale().first * actor->scale_ratio;
}

}  // namespace

aura_holder_t::aura_holder_t(std::weak_ptr<actor_t> actor, data::singly_record_t record)
    : actor(std::move(actor)) {
  std::tie(size, offset) = aura_extent(*this, record);
}

std::pair<float, float> aura_extent(const aura_holder_t& holder, data::singly_record_t record) {
  const std::shared_ptr<actor_t> actor = holder.actor.lock();
  const float width = aura_figure_width(actor.get());
  if (!record) return {width, 0.0f};
  const float factor = record.size_factor();
  float size = std::isnan(factor) ? record.size() : width * factor;
  // A record that gives no size at all sizes its aura as it sizes its
  // effect; one that gives no height lifts nothing (a NaN pull would put
  // the aura nowhere).
  if (std::isnan(size)) size = kUnsizedAuraSize;
  const float height = record.height();
  return {size, std::isnan(height) ? 0.0f : height};
}

aura_sample_t sample_aura(const aura_holder_t& holder) {
  aura_sample_t sample;
  const std::shared_ptr<actor_t> actor = holder.actor.lock();
  if (!actor) return sample;
  const puppet::implement_t* body = actor->puppet ? actor->puppet->body : nullptr;
  if (!body) {
    sample.state = aura_sample_t::kFaint;
    return sample;
  }
  sample.fade = body->fade;
  sample.point = body->position;
  sample.size = body->width * holder.size / kAuraWidthDivisor;
  graphic::project_to_screen(sample.point, sample.size, actor->depth_bias() + holder.offset);
  // A NaN fade counts as faint.
  sample.state = body->fade > kAuraFaintFade ? aura_sample_t::kShown : aura_sample_t::kFaint;
  return sample;
}

void base_aura_t::join(core::core_t* core) {
  if (core && core->advancers) core->advancers->add(shared_from_this());
}

}  // namespace plovik::Interface
