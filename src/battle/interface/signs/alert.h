// The alert: a picture at the screen's centre that pulses (fade in, hold,
// fade out, pause) while it is shown, with a warning sound 2 s after it is
// shown and every 12 s after that. Hidden, it finishes its pulse and ends;
// its last warning sound fades out instead of being cut.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/signs/sound_fade.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface {

class alert_t : public suicider::node_t,
                public advancer::node_t,
                public pre_shared::enable_pre_shared_from_this<alert_t> {
 public:
  static constexpr int32_t kImage = 1300;
  static constexpr draw::priority_id kPriority = 3;
  static constexpr const char* kSound = "sc700";
  static constexpr double kFirstSound = 2.0;  // seconds after being shown
  static constexpr double kSoundInterval = 12.0;
  // The pulse, in seconds: 4.25 in all.
  static constexpr double kFadeIn = 0.75;
  static constexpr double kHold = 0.5;
  static constexpr double kFadeOut = 1.5;
  static constexpr double kPause = 1.5;
  enum phase_t : int32_t { kFadingIn = 0, kHolding = 1, kFadingOut = 2, kPausing = 3 };

  // Registered with the core; shown from the start.
  alert_t(const std::shared_ptr<alert_t>& self, core::core_t* core);
  // Hands the last warning sound to the fade.
  ~alert_t() override;
  static std::shared_ptr<alert_t> make(core::core_t* core);

  void advance(const inputter::state_t& state) override;
  // Shown again after a hide: the pulse goes on and the sound comes 2 s
  // later. Nothing for a shown alert.
  void show();
  // The pulse ends after its fade out; the sound fades out now.
  void hide();

  int32_t phase = kFadingIn;
  bool shown = true;
  double phase_time = 0;
  double alpha = 0;
  double sound_countdown = kFirstSound;
  std::shared_ptr<widget::image_box_t> image;
  // The buffers of the last warning sound played.
  sound_list_t sounds;

 private:
  // One step of the pulse; false when the alert has ended (and may be gone).
  bool step_phase();
};

}  // namespace plovik::Interface
