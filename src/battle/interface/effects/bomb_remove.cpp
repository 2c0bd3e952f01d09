// A bomb removal: the white screen flash, the smoke burst at the removed
// figure and its sound.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/effects/bomb_flash.h"
#include "battle/interface/effects/effects.h"
#include "battle/interface/footer/screen_point.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/screen_math.h"
#include "core/core.h"
#include "core/layer3d/scene_services.h"
#include "framework/sound/sound_cache.h"
#include "widget/solid_box.h"

namespace plovik::Interface {

namespace bomb_parts {

constexpr double kFadeIn = 0.1;
constexpr uint32_t kSmokeColour = 0xA0F0F0F0u;

// One uniform draw in [low, high] from the effects' generator (0 without
// one).
float uniform(float low, float high) {
  // Without a generator u is 0 and the result is low, so a jitter drawn from -s to s comes out as
  // -s.
  const core::layer3d::services_t& s = core::layer3d::services();
  const float u = s.effect_random ? s.effect_random() : 0.0f;
  return u * (high - low) + low;
}

void billboard(const D3DXVECTOR3& point, float size) {
  const core::layer3d::services_t& s = core::layer3d::services();
  // The billboard starts at once, as the burst wants it.
  if (s.spawn_smoke_billboard) s.spawn_smoke_billboard(point, kSmokeColour, size);
}

// Four pairs of billboards around the centre: a jittered large one, then a
// smaller one at a random turn beside it.
void smoke_ring(const D3DXVECTOR3& centre, float s) {
  // Offsets and sizes all scale with s. At s = 0 the jitter draws are skipped, but the three draws
  // below still happen and each billboard has size 0.
  for (int step = 0; step < 4; ++step) {
    float jy = 0.0f, jx = 0.0f;
    if (s != 0.0f) {
      jy = uniform(-s, s);
      jx = uniform(-s, s);
    }
    const D3DXVECTOR3 first(centre.x + jx, centre.y + jy, centre.z);
    billboard(first, 10.0f * s);
    // Drawn into named locals one at a time, which fixes the order in which the generator's values
    // are used.
    const float spread = uniform(0.0f, 1.0f);
    const float turn = uniform(0.0f, 1.0f);
    const float grow = uniform(0.0f, 1.0f);
    const float angle = 2.0f * std::numbers::pi_v<float> * turn;
    // With s = 1 the reach runs from 7 down to 5 as spread goes from 0 to 1, and the second
    // billboard's size from 5 to 7 against the first's 10.
    const float reach = (0.7f - 0.2f * spread) * (10.0f * s);
    // Turns in the x-z plane about the jittered first point, not about the centre, and keeps its
    // height.
    const D3DXVECTOR3 second(first.x + cos_f(angle) * reach, first.y, first.z + sin_f(angle) * reach);
    billboard(second, (0.5f + 0.2f * grow) * (10.0f * s));
  }
}

}  // namespace bomb_parts

white_t::white_t(bool strong, std::shared_ptr<widget::solid_box_t> box)
    : strong(strong), box(std::move(box)) {}

white_t::~white_t() = default;

// Moves at most one phase per call, and each change restarts elapsed at 0, so overshoot is
// dropped. With steps of 0.06 s the fade-in shows alpha 0.6, then 1 at 0.12 s, and the hold still
// lasts its full length.
void white_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.step;
  switch (phase) {
    case 0:
      // Discards the first live frame's step, so a long frame before the flash begins cannot eat
      // into the fade.
      elapsed = 0.0;
      length = bomb_parts::kFadeIn;
      phase = 1;
      break;
    case 1:
      box->set_alpha(std::clamp(elapsed / length, 0.0, 1.0));
      if (elapsed >= length) {
        elapsed = 0.0;
        length = strong ? 0.3 : 0.1;
        phase = 2;
      }
      break;
    // Alpha is left alone here: the fade-in's last call has already clamped it to 1.
    case 2:
      if (elapsed >= length) {
        elapsed = 0.0;
        length = strong ? 0.8 : 0.3;
        phase = 3;
      }
      break;
    case 3:
      box->set_alpha(std::clamp(1.0 - elapsed / length, 0.0, 1.0));
      if (elapsed >= length) {
        phase = 4;
        // Ends this node, and with it the box; nothing may follow.
        suicide();
      }
      break;
    default:
      break;
  }
}

std::shared_ptr<white_t> start_white_flash(core::core_t& core, bool strong) {
  auto box =
      std::make_shared<widget::solid_box_t>(widget::rect_t{0.0f, 0.0f, 1280.0f, 720.0f}, 0xFFFFFFFFu, 0.0);
  screen_point::set_draw_key(*box, white_t::kPriority, 1.0f);
  // Must come before the move below, which leaves the local pointer empty. The flash then holds
  // the box for as long as it lives.
  core.draws->add(box);
  auto flash = std::make_shared<white_t>(strong, std::move(box));
  core.advancers->add(flash);
  core.adopt(flash);
  return flash;
}

// The returned pointer can be dropped because the core has adopted the flash.
void playBombRemove(core::core_t& core, bool strong) { start_white_flash(core, strong); }

void bomb_remove_smoke(const D3DXVECTOR3& position, int32_t strength) {
  bomb_remove_smoke(position, strength,
                    [](const char* name, float volume) { sound::play_se(name, volume, 0.0f); });
}

// An empty play only silences the burst; the smoke still appears.
void bomb_remove_smoke(const D3DXVECTOR3& position, int32_t strength,
                       const std::function<void(const char* name, float volume)>& play) {
  const auto s = static_cast<float>(strength);
  // Only the height scales with strength: at 2 the rings are centred 7 and 9 above the position,
  // while their z offsets stay fixed.
  bomb_parts::smoke_ring({position.x, position.y + 3.5f * s, position.z - 3.3f}, s);
  bomb_parts::smoke_ring({position.x, position.y + 4.5f * s, position.z - 6.65f}, s);
  if (play) play("sc113", 1.0f);
}

auto screen_t::play_bomb_remove(unit_id_t unit, int32_t strength) -> command_t {
  implement_t* body = body_ptr_;
  // The figure's position and the sound function are read when the command runs, not when it is
  // made. If the unit has no figure by then, there is neither smoke nor sound.
  return make_command<actor_callback_t>(body, unit, [body, strength](actor_t& actor) {
    bomb_remove_smoke(actor.ground_position(), strength, body->play_sound);
  });
}

}  // namespace plovik::Interface
