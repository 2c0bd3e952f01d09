#include "puppet/motion/running.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "puppet/body/implement.h"
#include "puppet/events/event.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/compile.h"

namespace plovik::puppet {
namespace {

constexpr double kRunInfinity = std::numeric_limits<double>::infinity();
// How long a direct play's follow-up request is held after the play.
constexpr double kFollowHold = 0.1;

// The running motion to fill: the current one's buffers when there is one,
// else the kept spare's, else new ones.
running_t& fresh_running(motion_state_t& motion) {
  if (!motion.running) {
    motion.running = motion.spare ? std::move(motion.spare) : std::make_unique<running_t>();
  }
  ++motion.generation;
  running_t& run = *motion.running;
  run.segments.clear();
  run.events.clear();
  run.next_segment = 0;
  run.next_event = 0;
  return run;
}

bool play_segment(implement_t& body, const anime_part_t& part, bool random_start) {
  holder_t* holder = body.holder.get();
  if (!(part.code & kSegmentName)) {
    if (holder) holder->stop();  // a nameless segment holds the figure still
    return true;
  }
  if (!holder) return false;
  if (part.code & kSegmentCount) {
    return holder->play_times(part.name, (part.code & kSegmentStart) ? part.start : 0.0, part.count);
  }
  if (part.code & kSegmentStart) return holder->play_at(part.name, part.start);
  return holder->play(part.name, random_start);
}

void handle_timeline_end(implement_t& body) {
  motion_state_t& motion = body.motion;
  if (motion.running->locked) {
    body.choose(false);
  } else if (motion.running->loop) {
    body.choose(true);  // the same request again from its first segment
  } else {
    retire_running(motion);
    if (body.holder) body.holder->stop();  // holds its last frame
  }
}

}  // namespace

bool running_t::passed() const {
  // Only the end marker of an endless last segment may remain.
  for (size_t i = next_segment; i < segments.size(); ++i) {
    const bool marker = static_cast<uint32_t>(segments[i].second->code) & kSegmentEnd;
    if (!marker || segments[i].first != kRunInfinity) return false;
  }
  return true;
}

void park_running(motion_state_t& motion, std::unique_ptr<running_t> old) {
  if (!old) return;
  old->timeline.reset();
  old->request.reset();
  old->segments.clear();
  old->events.clear();
  if (!motion.spare) motion.spare = std::move(old);
}

void retire_running(motion_state_t& motion) {
  if (!motion.running) return;
  ++motion.generation;
  park_running(motion, std::move(motion.running));
}

void restore_running(implement_t& body, std::unique_ptr<running_t> previous) {
  motion_state_t& motion = body.motion;
  retire_running(motion);
  motion.running = std::move(previous);
  ++motion.generation;
  if (!motion.running) return;
  motion.running->locked = false;
  body.motion_bias = motion.running->timeline ? motion.running->timeline->bias : std::nanf("");
  body.refresh_bias();
}

started_t start_running(implement_t& body, const std::shared_ptr<anime_inf_t>& timeline, const start_t& how) {
  motion_state_t& motion = body.motion;
  running_t& run = fresh_running(motion);
  const uint64_t mine = motion.generation;
  run.timeline = timeline;
  double first = 0.0;
  double total = 0.0;
  if (timeline) {
    for (const auto& [time, part] : timeline->segments) run.segments.emplace_back(time, &part);
    for (const auto& [time, event] : timeline->events) {
      if (event) run.events.emplace_back(time, event.get());
    }
    if (!run.segments.empty()) first = run.segments.front().first;
    total = timeline_end(*timeline);
  }
  // Just past the first segment, so that advancing by 0 runs it.
  run.now = std::nextafter(std::max(first, 0.0), kRunInfinity);
  run.end = std::max(total, std::isnan(how.minimum) ? 0.0 : how.minimum);
  run.random_start = how.random_start;
  run.locked = how.locked;
  run.request = how.request;
  run.loop = how.loop;
  run.starting = true;

  body.motion_bias = timeline ? timeline->bias : std::nanf("");
  body.refresh_bias();
  if (how.locked) {
    motion.follow.reset();
    if (timeline && !timeline->follow_up.empty()) {
      // Requested while the locked play runs, so it waits for its end.
      auto request = body.anime_part(timeline->follow_up, 0, false);
      motion.follow = std::make_unique<motion_state_t::follow_hold_t>();
      motion.follow->request = std::move(request);
      motion.follow->left = kFollowHold;
    }
  }

  const int ran = motion.generation == mine ? advance_running(body, 0.0) : 0;
  const bool kept = motion.generation == mine && motion.running.get() == &run;
  if (kept) run.starting = false;
  return {ran > 0, kept};
}

int advance_running(implement_t& body, double dt) {
  motion_state_t& motion = body.motion;
  running_t* run = motion.running.get();
  if (!run) return 0;
  const uint64_t mine = motion.generation;
  run->now += dt;

  while (run->next_event < run->events.size() && !(run->events[run->next_event].first > run->now)) {
    const event_t* event = run->events[run->next_event++].second;
    event->fire(body.owner, body);
    if (motion.generation != mine) return 0;  // its handler replaced the motion
  }

  int ran = 0;
  while (run->next_segment < run->segments.size() && !(run->segments[run->next_segment].first > run->now)) {
    const anime_part_t& part = *run->segments[run->next_segment++].second;
    if (!(static_cast<uint32_t>(part.code) & kSegmentEnd) && play_segment(body, part, run->random_start))
      ++ran;
    run->random_start = false;  // only the first segment starts at a random phase
  }
  if (run->next_segment < run->segments.size() || !(run->now >= run->end)) return ran;
  // A looping timeline that ends inside its own start would start itself
  // again for ever; it restarts at the next step instead.
  if (run->starting && run->loop && !run->locked) return ran;
  handle_timeline_end(body);
  return ran;
}

}  // namespace plovik::puppet
