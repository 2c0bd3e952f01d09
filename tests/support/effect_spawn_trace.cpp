#include "support/effect_spawn_trace.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "effect/render/vertex_mgr.h"
#include "framework/graphics/d3d_texture.h"

namespace test_support {

namespace {

effect_spawn_trace_t* active_trace = nullptr;

template <int Width>
traced_channel_t channel_of(const TweenChannel<Width>& c) {
  traced_channel_t t;
  t.func = c.func;
  t.ease = c.ease;
  t.width = Width;
  std::copy(c.a, c.a + Width, t.a);
  std::copy(c.b, c.b + Width, t.b);
  return t;
}

std::string class_of(const CBillboard& item) {
  const char* mangled = typeid(item).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

// Everything but the start delay, which depends on when the copy is made.
void copy_item(const CBillboard& item, traced_item_t& out) {
  out.class_name = class_of(item);
  out.texture.clear();
  if (item.texture) {
    const char* name = item.texture->name ? item.texture->name.get() : item.texture->path.get();
    if (name) out.texture = name;
  }
  out.pass = item.pass;
  out.lifetime = item.lifetime;
  out.params = item.base;
  out.overtime = item.overtime;
  out.position = channel_of(item.position_channel);
  out.size = channel_of(item.size_channel);
  out.pivot = channel_of(item.pivot_channel);
  out.rotation = channel_of(item.rotation_channel);
  out.colour = channel_of(item.colour_channel);
  out.opacity = channel_of(item.opacity_channel);
  out.uv = channel_of(item.uv_channel);
}

}  // namespace

effect_spawn_trace_t::effect_spawn_trace_t() {
  assert(!active_trace && "one spawn trace at a time");
  active_trace = this;
  billboard_hand_over_hook = &effect_spawn_trace_t::on_hand_over;
}

effect_spawn_trace_t::~effect_spawn_trace_t() {
  billboard_hand_over_hook = nullptr;
  active_trace = nullptr;
}

void effect_spawn_trace_t::on_hand_over(CBillboard* item) {
  effect_spawn_trace_t& trace = *active_trace;
  trace.settle(item);
  if (!item) return;  // a manager is about to run its items
  traced_item_t record;
  copy_item(*item, record);
  record.start_delay = -item->elapsed;
  trace.pending_.push_back({item, item->pass, item->slot, trace.items_.size()});
  trace.items_.push_back(std::move(record));
}

void effect_spawn_trace_t::settle(const CBillboard* arriving) {
  for (const pending_t& p : pending_) {
    // Only a live item can still be in the slot it was given: an ended one's
    // slot is empty or holds an item handed over since, and every hand-over
    // settles first, so that can only be the arriving one.
    const CVertexMgr* manager = vertex_mgr_table[p.pass];
    const bool live = p.item != arriving && manager && static_cast<size_t>(p.slot) < manager->slots.size() &&
                      manager->slots[static_cast<size_t>(p.slot)] == p.item;
    if (!live) continue;
    traced_item_t& record = items_[p.index];
    copy_item(*p.item, record);
    record.start_delay = -p.item->elapsed;
  }
  pending_.clear();
}

const std::vector<traced_item_t>& effect_spawn_trace_t::items() {
  settle(nullptr);
  return items_;
}

void effect_spawn_trace_t::clear() {
  items_.clear();
  pending_.clear();
}

}  // namespace test_support
