#include "puppet/motion/lookup.h"

#include <memory>
#include <utility>
#include <vector>

#include "puppet/body/implement.h"
#include "puppet/motion/compile.h"
#include "puppet/table/puppet_table.h"

namespace plovik::puppet {
namespace {

bool defines_segments(const anime_inf_t& motion) {
  if (motion.compiled) return !motion.segments.empty();
  return motion.source && motion.source->segments && !motion.source->segments->empty();
}

// The segment list of a definition, compiled or not.
std::shared_ptr<std::vector<anime_part_t>> shared_segments(const anime_inf_t& motion) {
  if (!motion.compiled) return motion.source ? motion.source->segments : nullptr;
  // A compiled definition keeps its segments only in its timeline.
  auto list = std::make_shared<std::vector<anime_part_t>>();
  for (const auto& [time, part] : motion.segments) {
    if (!(static_cast<uint32_t>(part.code) & kSegmentEnd)) list->push_back(part);
  }
  return list;
}

// The kind's default entry's definition of `name` when it has segments.
const anime_inf_t* kind_default_motion(const puppet_table_t& table, int32_t kind, const name_t& name) {
  const auto figures = table.kinds.find(kind);
  if (figures == table.kinds.end()) return nullptr;
  const auto fallback = figures->second.find(name_t());
  if (fallback == figures->second.end()) return nullptr;
  const auto motion = fallback->second.motions.find(name);
  if (motion == fallback->second.motions.end() || !motion->second) return nullptr;
  return defines_segments(*motion->second) ? motion->second.get() : nullptr;
}

// A timeline of one segment playing the animation `name`: endless for a
// request, one pass for a direct play.
std::shared_ptr<anime_inf_t> one_segment_timeline(const name_t& name, bool loop) {
  auto motion = std::make_shared<anime_inf_t>();
  motion->source = std::make_unique<anime_source_t>();
  motion->source->segments = std::make_shared<std::vector<anime_part_t>>(1);
  anime_part_t& part = motion->source->segments->front();
  part.code = loop ? kSegmentName : (kSegmentName | kSegmentCount);
  part.count = loop ? 0 : 1;
  part.name = name;
  return motion;
}

}  // namespace

std::shared_ptr<anime_inf_t> find_timeline(implement_t& body, const name_t& name, bool loop) {
  table_entry_t* entry = body.entry;
  if (!entry) return nullptr;
  holder_t* holder = body.holder.get();

  const auto own = entry->motions.find(name);
  if (own != entry->motions.end() && own->second &&
      (own->second->compiled || defines_segments(*own->second))) {
    compile_motion(*own->second, holder);
    return own->second;
  }

  if (const anime_inf_t* fallback =
          body.table ? kind_default_motion(*body.table, body.kind, name) : nullptr) {
    // Only the segments are shared: the figure's own marks, events,
    // follow-up and bias stay.
    std::shared_ptr<anime_inf_t>& motion = entry->motions[name];
    if (!motion) motion = std::make_shared<anime_inf_t>();
    if (!motion->source) motion->source = std::make_unique<anime_source_t>();
    motion->source->segments = shared_segments(*fallback);
    compile_motion(*motion, holder);
    return motion;
  }

  std::shared_ptr<anime_inf_t>& cached = (loop ? entry->looping_defaults : entry->single_defaults)[name];
  if (!cached) cached = one_segment_timeline(name, loop);
  compile_motion(*cached, holder);
  return cached;
}

}  // namespace plovik::puppet
