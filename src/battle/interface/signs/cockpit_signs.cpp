// The cockpit's signs: one alert, one loss sign and one miasma veil, each
// owned by the core and watched here, made again once the old one has ended;
// and the pop-ups, which nobody watches.
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/signs/alert.h"
#include "battle/interface/signs/loss.h"
#include "battle/interface/signs/miasma.h"
#include "battle/interface/signs/pop_signs.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

void cockpit_t::show_alert(bool shown) {
  const std::shared_ptr<alert_t> sign = alert.lock();
  if (!shown) {
    if (sign) sign->hide();
    return;
  }
  if (sign)
    sign->show();
  else
    alert = alert_t::make(core);
}

void cockpit_t::show_loss(bool shown, bool immediate) {
  std::shared_ptr<loss_t> sign = loss.lock();
  if (!sign) {
    if (!shown) return;
    sign = loss_t::make(*this);
    loss = sign;
  }
  sign->set(shown, immediate);
}

double cockpit_t::loss_factor() const {
  const std::shared_ptr<loss_t> sign = loss.lock();
  return sign ? sign->level : 1.0;
}

void cockpit_t::set_miasma(int32_t level, bool immediate) {
  std::shared_ptr<miasma_t> veil = miasma.lock();
  if (!veil) {
    veil = miasma_t::make(core);
    miasma = veil;
  }
  veil->set_level(level, immediate);
}

void cockpit_t::pop_kotodama(int32_t image, area_t area) {
  pop_kotodama_t::spawn(core, image, stratum::world_of_rect(area, 0.0f));
}

void cockpit_t::pop_exclamation(cell_t cell) {
  pop_exclamation_t::spawn(core, cell);
  if (implement && implement->play_sound) implement->play_sound(pop_exclamation_t::kSound, 1.0f);
}

}  // namespace plovik::Interface
