// Writing the figure table's document (the layout is described with its
// source form in puppet_document.cpp).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plib/pdl.h"
#include "puppet_source.h"

namespace content {

namespace {

// The scope lives for one pass of the loop, so each segment gets an array of its own.
void write_segments(pdlWriter& out, const std::vector<puppet_segment_t>& segments) {
  for (const puppet_segment_t& s : segments) {
    pdlWriter::scope_t segment = out.open_array();
    // The code goes first because it tells a reader which members follow. Their order is fixed
    // here, whatever the word order in the source: "play WALK for 0.5" and "for 0.5 play WALK"
    // both give [code, 0.5, "WALK"].
    segment.put_int(s.code);
    if (s.code & kSegmentDuration) segment.put_double(s.duration);
    if (s.code & kSegmentCount) segment.put_int(s.count);
    if (s.code & kSegmentStart) segment.put_double(s.start);
    if (s.code & kSegmentName) segment.put_string(std::string_view(s.name));
  }
}

// Unlike a segment, an event has no flags, so fields left out in the source are written with their
// defaults. A sound without a volume ends in 1.0, and a bare smoke gives key -1, value 0 and
// false.
void write_event(pdlWriter& events, const puppet_event_t& e) {
  pdlWriter::scope_t event = events.open_array();
  event.put_int(e.kind);
  event.put_double(e.time);
  if (e.kind == 0) {
    event.put_string(std::string_view(e.sound));
    event.put_double(e.volume);
  } else if (e.kind == 1) {
    event.put_int(e.key);
    event.put_double(e.value);
  } else {
    event.put_int(e.key);
    event.put_double(e.value);
    event.put_bool(e.small);
  }
}

// A reader tells the two forms apart by type: an array is the segments alone, an object holds
// dotted members.
void write_motion(pdlWriter& figure, const puppet_motion_t& motion) {
  if (motion.plain()) {
    pdlWriter::scope_t segments = figure.open_keyed_array(std::string_view(motion.name));
    write_segments(segments, motion.segments);
    return;
  }
  pdlWriter::scope_t fields = figure.open_keyed_object(std::string_view(motion.name));
  // A motion may have marks or events but no segments, and then ".A" is left out.
  if (!motion.segments.empty()) {
    pdlWriter::scope_t segments = fields.open_keyed_array(".A");
    write_segments(segments, motion.segments);
  }
  const std::pair<const char*, const std::optional<double>*> marks[] = {
      {".L", &motion.l}, {".H", &motion.h}, {".D", &motion.d}, {".P", &motion.p}};
  // The test is for presence, not for value, so a mark given as 0 is still written.
  for (const auto& [key, mark] : marks)
    if (*mark) {
      fields.put_string(key);
      fields.put_double(**mark);
    }
  if (!motion.follow_up.empty()) {
    fields.put_string(".V");
    fields.put_string(std::string_view(motion.follow_up));
  }
  if (!motion.events.empty()) {
    pdlWriter::scope_t events = fields.open_keyed_array(".E");
    for (const puppet_event_t& event : motion.events) write_event(events, event);
  }
}

// Motions share this object with ".l" and ".s". The source parser cuts motion names at the first
// dot and refuses empty ones, so they cannot clash with these keys. A default entry is keyed by
// the empty string.
void write_figure(pdlWriter& kind, const puppet_figure_t& figure) {
  pdlWriter::scope_t members = kind.open_keyed_object(std::string_view(figure.name));
  if (!figure.locaters.empty()) {
    pdlWriter::scope_t names = members.open_keyed_array(".l");
    for (const std::string& name : figure.locaters) names.put_string(std::string_view(name));
  }
  if (!figure.shadow_points.empty()) {
    pdlWriter::scope_t points = members.open_keyed_array(".s");
    for (int32_t point : figure.shadow_points) points.put_int(point);
  }
  for (const puppet_motion_t& motion : figure.motions) write_motion(members, motion);
}

}  // namespace

// Kinds are gathered first so that each is opened once, even when the source mixes them: figures
// of kinds s, m, s give one s object with the first and third, then m.
std::vector<uint8_t> WritePuppetDocument(const std::vector<puppet_figure_t>& figures) {
  std::vector<char> kinds;
  for (const puppet_figure_t& figure : figures)
    if (std::find(kinds.begin(), kinds.end(), figure.kind) == kinds.end()) kinds.push_back(figure.kind);
  pdlWriter writer(pdlWriter::object_root);
  for (char kind : kinds) {
    // The length is passed because a single char has no terminator.
    pdlWriter::scope_t members = writer.open_keyed_object(std::string_view(&kind, 1));
    for (const puppet_figure_t& figure : figures)
      if (figure.kind == kind) write_figure(members, figure);
  }
  return writer.finish();
}

}  // namespace content
