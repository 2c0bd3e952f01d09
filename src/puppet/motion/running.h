// Starting, advancing and ending the timeline that runs on a figure.
#pragma once

#include <memory>

#include "puppet/motion/anime.h"

namespace plovik::puppet {

class implement_t;

// How a timeline is started: a request's (looping or not, maybe from a
// random phase) or a direct play's (locked, held at least `minimum` s).
struct start_t {
  bool locked = false;
  bool random_start = false;
  bool loop = false;
  std::weak_ptr<passive_t> request;
  double minimum = 0;
};

struct started_t {
  bool ok;    // at least one segment ran successfully
  bool kept;  // the started timeline is still the figure's running motion
};

// Makes `timeline` (null: an empty one) the running motion of `body` and
// advances it by 0, so that its first segment runs at once.
started_t start_running(implement_t& body, const std::shared_ptr<anime_inf_t>& timeline, const start_t& how);

// Moves the running motion on by `dt`: due events fire, due segments run on
// the holder, and an ended timeline is handled. Returns how many segments ran
// successfully.
int advance_running(implement_t& body, double dt);

// Ends the running motion: its buffers are kept for the next start.
void retire_running(motion_state_t& motion);
// Lets go of a motion that no longer runs, keeping its buffers.
void park_running(motion_state_t& motion, std::unique_ptr<running_t> old);

// Puts back, unlocked, a motion that a start which played nothing replaced.
void restore_running(implement_t& body, std::unique_ptr<running_t> previous);

}  // namespace plovik::puppet
