/*
 * Drives a centred picture through four timed phases and a warning sound on its own countdown,
 * both fed by running game time in advance. Calls to show and hide flip one flag that step_phase
 * reads while holding and pausing, so a hidden alert still fades out in full before it ends
 * itself. Sounds still held at hiding or destruction pass to the shared fade.
 */
#include "battle/interface/signs/alert.h"

#include <utility>

#include "battle/interface/signs/sign_parts.h"
#include "widget/image_box.h"

namespace plovik::Interface {

alert_t::alert_t(const std::shared_ptr<alert_t>& self, core::core_t* core)
    : enable_pre_shared_from_this(self),
      image(signs::make_picture(core, kImage, {signs::kCentreX, signs::kCentreY}, kPriority, 0.0)) {
  signs::join(core, self, self);
}

alert_t::~alert_t() {
  shown = false;
  start_sound_fade(std::move(sounds));
}

std::shared_ptr<alert_t> alert_t::make(core::core_t* core) {
  return pre_shared::make_pre_shared<alert_t>(core);
}

void alert_t::show() {
  // Without this, repeated calls would restart the countdown and keep putting the sound off.
  if (shown) return;
  shown = true;
  sound_countdown = kFirstSound;
}

void alert_t::hide() {
  shown = false;
  start_sound_fade(std::move(sounds));
  // A fade that is switched off returns without taking the list, so whatever it left is dropped
  // here.
  sounds.clear();
}

void alert_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  phase_time += state.step;
  if (!step_phase()) return;
  // Reached only while the alert lives: after a false from step_phase no member may be touched.
  sound_countdown -= state.step;
  if (sound_countdown <= 0.0 && shown) {
    sound_countdown = kSoundInterval;
    if (const collecting_player_t& play = collecting_player()) sounds = play(kSound, 1.0f);
  }
}

bool alert_t::step_phase() {
  double& t = phase_time;
  switch (phase) {
    case kFadingIn:
      if (t < kFadeIn) {
        alpha = t / kFadeIn;
      } else {
        alpha = 1.0;
        phase = kHolding;
        t = 0.0;
      }
      image->set_alpha(alpha);
      break;
    case kHolding:
      // Hiding cuts the hold short, while a fade in under way first runs to full.
      if (!shown || t >= kHold) {
        t = 0.0;
        phase = kFadingOut;
      }
      break;
    case kFadingOut:
      if (t < kFadeOut) {
        alpha = 1.0 - t / kFadeOut;
      } else {
        alpha = 0.0;
        phase = kPausing;
        t = 0.0;
      }
      image->set_alpha(alpha);
      break;
    default:
      if (!shown) {
        suicide();
        return false;
      }
      if (t >= kPause) {
        t = 0.0;
        phase = kFadingIn;
      }
      break;
  }
  return true;
}

}  // namespace plovik::Interface
