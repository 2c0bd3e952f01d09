#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "puppet/body/implement.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/anime.h"
#include "puppet/motion/compile.h"
#include "puppet/motion/lookup.h"
#include "puppet/motion/running.h"

namespace plovik::puppet {
namespace {

// Requests that would play the same way: the current one of them keeps
// running rather than restarting.
bool plays_alike(const passive_t& a, const passive_t& b) {
  return a.priority == b.priority && a.loop == b.loop && a.name == b.name && !a.call && !b.call;
}

bool runs_locked(const motion_state_t& motion) { return motion.running && motion.running->locked; }

// Drops dead requests and orders the rest by priority, high first, keeping
// the order of placement among equal priorities (insertion sort: the queue is
// short, nearly sorted and sorted in place).
void tidy_queue(std::deque<std::weak_ptr<passive_t>>& queue) {
  std::erase_if(queue, [](const std::weak_ptr<passive_t>& request) { return request.expired(); });
  const auto priority = [](const std::weak_ptr<passive_t>& request) { return request.lock()->priority; };
  for (size_t i = 1; i < queue.size(); ++i) {
    std::weak_ptr<passive_t> moving = std::move(queue[i]);
    const int32_t p = priority(moving);
    size_t j = i;
    for (; j > 0 && priority(queue[j - 1]) < p; --j) queue[j] = std::move(queue[j - 1]);
    queue[j] = std::move(moving);
  }
}

void forget_request(std::deque<std::weak_ptr<passive_t>>& queue, const std::shared_ptr<passive_t>& request) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->lock() == request) {
      queue.erase(it);
      return;
    }
  }
}

}  // namespace

std::shared_ptr<implement_t::passive_t> implement_t::anime_part(const name_t& name, int32_t priority,
                                                                bool loop) {
  for (const auto& placed : motion.queue) {
    auto request = placed.lock();
    if (request && !request->call && request->priority == priority && request->loop == loop &&
        request->name == name) {
      return request;
    }
  }
  auto request = std::make_shared<passive_t>();
  request->name = name;
  request->priority = priority;
  request->loop = loop;
  request->random_start = loop;
  motion.queue.push_back(request);
  motion.dirty = true;
  if (!runs_locked(motion)) choose(false);
  return request;
}

void implement_t::choose(bool restart) {
  if (motion.running) motion.running->locked = false;
  if (motion.dirty) {
    tidy_queue(motion.queue);
    motion.dirty = false;
  }
  // What ran before the first start tried here: it comes back when the
  // choice ends on the current request after starts that played nothing.
  std::unique_ptr<running_t> previous;
  bool tried = false;
  bool kept = false;
  while (!motion.queue.empty()) {
    const auto request = motion.queue.front().lock();
    if (!request) {
      motion.queue.pop_front();
      continue;
    }
    if (!restart) {
      const auto current = motion.current.lock();
      if (current && (current == request || plays_alike(*current, *request))) {
        if (kept) restore_running(*this, std::move(previous));
        park_running(motion, std::move(previous));
        return;
      }
    }
    if (!tried) {
      previous = std::move(motion.running);
      tried = true;
    }
    start_t how;
    how.random_start = request->random_start;
    how.loop = request->loop;
    how.request = request;
    const started_t started = start_running(*this, find_timeline(*this, request->name, true), how);
    if (started.ok) {
      motion.current = request;
      park_running(motion, std::move(previous));
      return;
    }
    kept = started.kept;
    forget_request(motion.queue, request);  // it cannot play: the next one is tried
  }
  retire_running(motion);
  park_running(motion, std::move(previous));
  if (holder) holder->stop();
  motion.current.reset();
}

bool implement_t::play_direct(const name_t& name, bool /*flag*/, double minimum) {
  const auto timeline = find_timeline(*this, name, false);
  // The queue's choice is cleared first, so that a play that ends at once
  // hands over to the best request.
  const std::weak_ptr<passive_t> chosen = std::exchange(motion.current, {});
  std::unique_ptr<running_t> previous = std::move(motion.running);
  start_t how;
  how.locked = true;
  how.minimum = minimum;
  const started_t started = start_running(*this, timeline, how);
  if (started.ok) {
    park_running(motion, std::move(previous));
    return true;
  }
  if (started.kept) {
    // Nothing of it could play: what ran before runs on.
    restore_running(*this, std::move(previous));
    motion.current = chosen;
  }
  park_running(motion, std::move(previous));
  choose(false);
  return false;
}

implement_t::anime_inf_t* implement_t::timeline(const name_t& name, bool loop) {
  return find_timeline(*this, name, loop).get();
}

double implement_t::motion_length(const name_t& name) {
  const auto found = find_timeline(*this, name, false);
  return found ? timeline_end(*found) : 0.0;
}

const motion_timing* implement_t::timing_of(const name_t& name) {
  const auto found = find_timeline(*this, name, false);
  return found ? &found->timing : nullptr;
}

void implement_t::step_motion(double dt) {
  advance_running(*this, dt);
  if (!motion.dirty && !runs_locked(motion) && !motion.queue.empty() && motion.queue.front().expired()) {
    choose(false);  // its caller dropped the front request
  }
}

void implement_t::count_down_follow(double dt) {
  if (!motion.follow || runs_locked(motion)) return;
  motion.follow->left -= dt;
  if (motion.follow->left <= 0) motion.follow.reset();
}

}  // namespace plovik::puppet
