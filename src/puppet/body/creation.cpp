// Making a figure's body (its table entry, its holder, its base requests),
// registering it with the core and the 3-D layer, and the parts of it that
// come from the entry: its shadow and its attachment points.
#include <cstdio>
#include <memory>
#include <utility>

#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "puppet/body/implement.h"
#include "puppet/holder/make_holder.h"
#include "puppet/motion/base_requests.h"
#include "puppet/table/puppet_table.h"

namespace plovik::puppet {

namespace {

// Bodies advance after the command queues and the ordinary nodes.
constexpr int32_t kBodyAdvanceOrder = 0x7FFFFFFA;

// Id 7 gives ".EFFECT_7". The longest int32_t text has 11 characters, so with the 8 of the prefix
// and the terminator it takes 20 of the 32 bytes.
name_t effect_figure_name(int32_t effect_id) {
  char text[32];
  std::snprintf(text, sizeof text, ".EFFECT_%d", effect_id);
  return name_t(text);
}

// Null without a core, without a 3-D layer, or when the layer is of another type. The body keeps
// that null, and attach() then adds no render node.
core::has_3d_t::implement_t* scene_layer_of(core::core_t* core) {
  return core ? dynamic_cast<core::has_3d_t::implement_t*>(core->layer3d) : nullptr;
}

}  // namespace

// The table is searched under pooled_upper(name), while the recipe gets the name as it was passed.
// Without a table, entry stays null and the recipe takes 0 for digit mode and model flag. The base
// motions are requested last, when entry and holder are already set on the body they receive.
implement_t::implement_t(core::core_t* c, int32_t k, const name_t& name, float scale, bool quick_turn)
    : core(c), layer(scene_layer_of(c)), kind(k), table(shared_puppet_table()), base_scale(scale) {
  advancer::node_t::order = kBodyAdvanceOrder;
  render::node_t::priority = 1.0f;
  if (table) entry = &table->entry(kind, pooled_upper(name));
  holder_recipe_t recipe;
  recipe.kind = kind;
  recipe.name = name;
  recipe.digit_mode = entry ? entry->digit_mode : 0;
  recipe.model_flag = entry ? entry->model_flag : 0;
  recipe.quick_turn = quick_turn;
  holder = make_holder(recipe);
  request_base_motions(*this);
}

// Unlike the other constructor, this one requests no base motions and leaves the recipe's digit
// mode, model flag and quick turn at their defaults, even when a table entry was found.
implement_t::implement_t(core::core_t* c, int32_t effect_id, int32_t param0, float scale, int32_t param1,
                         float real_param)
    : core(c), layer(scene_layer_of(c)), kind('E'), table(shared_puppet_table()), base_scale(scale) {
  advancer::node_t::order = kBodyAdvanceOrder;
  render::node_t::priority = 1.0f;
  const name_t name = effect_figure_name(effect_id);
  if (table) entry = &table->entry(kind, pooled_upper(name));
  holder_recipe_t recipe;
  recipe.kind = kind;
  recipe.name = name;
  recipe.effect_id = effect_id;
  recipe.effect_params[0] = param0;
  recipe.effect_params[1] = param1;
  recipe.effect_real = real_param;
  holder = make_holder(recipe);
}

implement_t::~implement_t() = default;

// The body must already be owned by a shared_ptr, or shared_from_this() throws, so a constructor
// cannot do this. Both node pointers share the body's one reference count and differ only in the
// base they point at.
void implement_t::attach() {
  if (!core) return;
  const std::shared_ptr<implement_t> self = shared_from_this();
  if (core->advancers) core->advancers->add(std::shared_ptr<advancer::node_t>(self, this));
  if (layer) layer->renders.add(std::shared_ptr<render::node_t>(self, this));
}

// Written as a negated comparison so that a NaN size factor removes the shadow too. Otherwise a
// new shadow replaces the old one; an attachment point that locater_at() cannot supply is left
// out, and the list may end up empty.
void implement_t::set_shadow(float size_factor, const D3DXVECTOR3& offset, float darkness) {
  if (!(size_factor > 0.0f) || !core) {
    shadow.reset();
    return;
  }
  shadow_t::locaters_t points;
  if (entry && holder) {
    for (int32_t index : entry->shadow_points) {
      std::unique_ptr<locater_t> point = locater_at(index);
      if (point) points.push_back(std::move(point));
    }
  }
  shadow = std::make_shared<shadow_t>(*core, std::move(points), size_factor, offset, darkness);
}

// The sign is tested before the cast to size_t, where a negative index would become a huge one.
// The caller owns the locater.
std::unique_ptr<locater_t> implement_t::locater_at(int32_t index) {
  if (!entry || !holder || index < 0 || static_cast<size_t>(index) >= entry->locater_names.size())
    return nullptr;
  return std::unique_ptr<locater_t>(holder->locater(entry->locater_names[static_cast<size_t>(index)]));
}

}  // namespace plovik::puppet
