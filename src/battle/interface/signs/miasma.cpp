/*
 * Turns a miasma level into a configured opacity and eases the picture toward it. set_level stores
 * the target and raises the moving flag, advance steps the counter while that flag is up, and
 * update_image applies the result and lowers the flag on arrival.
 */
#include "battle/interface/signs/miasma.h"

#include <algorithm>

#include "battle/interface/signs/sign_parts.h"
#include "data/battle/btConfig.h"
#include "plib/saturate.h"
#include "widget/image_box.h"

namespace plovik::Interface {

miasma_t::miasma_t(const std::shared_ptr<miasma_t>& self, core::core_t* core)
    : enable_pre_shared_from_this(self),
      image(signs::make_picture(core, kImage, {signs::kCentreX, signs::kCentreY}, kPriority, 0.0)) {
  signs::join(core, self, self);
}

std::shared_ptr<miasma_t> miasma_t::make(core::core_t* core) {
  return pre_shared::make_pre_shared<miasma_t>(core);
}

void miasma_t::set_level(int32_t level, bool immediate) {
  // With 5 levels configured top is 4, so levels 7 and -1 both become 4; a missing count gives
  // level 0.
  const int32_t top = std::max(battle::config_int(kLevelCountConfig, 0) - 1, 0);
  // Compared unsigned, so a negative level counts as past the end.
  const int32_t chosen = static_cast<uint32_t>(level) < static_cast<uint32_t>(top) ? level : top;
  // Each level's key lies two after the last: level 2 reads 51 + 4 = 55.
  const double wanted = battle::config_double(kFirstOpacityConfig + 2 * static_cast<uint32_t>(chosen), 0.0);
  opacity.set(saturate_int32(wanted * 255.0), immediate);
  moving = true;
  if (immediate) update_image();
}

void miasma_t::advance(const inputter::state_t& state) {
  if (!state.running || !moving) return;
  opacity.step(state.step * kPace);
  update_image();
}

void miasma_t::update_image() {
  const int32_t shown = opacity.shown();
  image->set_alpha(shown / 255.0);
  // The comparison uses the whole-number opacity the picture was just given, so stepping stops
  // once that equals the target.
  moving = shown != opacity.target;
}

}  // namespace plovik::Interface
