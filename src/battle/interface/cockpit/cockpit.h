// The cockpit: the battle screen's heads-up display. It owns the player's
// panels (HP, MP, TP), the floor panel and the caption, and watches what the
// core owns (the message log, the valet panels, the DP panel, the relocater,
// the spotlight) through weak references, making a new one whenever the old
// one has ended. Every change arrives as a screen command that runs in its
// turn of a queue; the cockpit itself never waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle/battle_screen.h"

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

class implement_t;
class dynamic_log_t;
class stable_log_t;
class manual_t;
class pc_drawer_t;
class mp_drawer_t;
class tp_drawer_t;
class dp_drawer_t;
class vl_drawer_t;
class valet_relocater_t;
class floor_drawer_t;
class caption_drawer_t;
class scope_t;
class radar_t;
class alert_t;
class loss_t;
class miasma_t;

class cockpit_t : public std::enable_shared_from_this<cockpit_t> {
 public:
  // Sets the widget set's alternate frame look for good (the camp screens do
  // the same).
  explicit cockpit_t(implement_t* implement);
  ~cockpit_t();
  cockpit_t(const cockpit_t&) = delete;
  cockpit_t& operator=(const cockpit_t&) = delete;

  // ---- set-up (cockpit/) ----
  // The player, MP, TP and floor panels and the caption, replacing earlier
  // ones.
  void setup(const cockpit_setup_t& setup);
  // What the facade's heads-up commands do when they run; each does nothing
  // while its panel does not exist. HP values are clamped to [0, maximum]
  // with a maximum of at least 1.
  void set_player_hp(double current, double maximum, bool immediate);
  void change_mp(int32_t value, int32_t maximum);
  void mp_flash(int32_t pip);
  void change_level(int32_t level);
  void change_portrait(int32_t actor_id);
  // The TP panel, and the unit's hungry motion while its TP ratio is below
  // the configured threshold (unit 0: no figure to tell).
  void change_tp(unit_id_t unit, int32_t value, int32_t maximum);
  void change_dp(int32_t value, bool immediate);
  void add_valet(unit_id_t valet, int32_t level, int32_t turn, int32_t turns, bool immediate, double hp,
                 double max_hp);
  void remove_valet(unit_id_t valet);
  // Links the unit to the valet's panel (valet 0 unlinks it).
  void link_valet(unit_id_t unit, unit_id_t valet, bool immediate);
  void set_linked_hp(unit_id_t unit, double hp, double max_hp);
  void set_valet_hp(unit_id_t valet, double hp, double max_hp);
  void set_valet_turns(unit_id_t valet, int32_t turn, int32_t turns);
  void set_linked_turns(unit_id_t unit, int32_t turn, int32_t turns);
  // A panel's level, its widgets kept.
  void rebind_level(const std::shared_ptr<vl_drawer_t>& panel, int32_t level);
  // The spotlight of the key, reused while it shows that key, else a new one.
  void scope(int32_t key, std::weak_ptr<void> target, bool immediate);
  // A relocation of the valet panels when the pending one has gone; `now`
  // places them inside this call.
  void rearrange(bool immediate, bool now);
  void push_caption(const std::string& text, const std::shared_ptr<void>& keeper, bool immediate);
  // The panels the finders accept: alive and attached (live: also shown).
  std::shared_ptr<vl_drawer_t> valet_panel(unit_id_t valet) const;
  std::shared_ptr<vl_drawer_t> linked_panel(unit_id_t unit) const;

  // ---- logs (logs/) ----
  // Trims the text, keeps it in the history and adds it to the scrolling log
  // (made afresh when the last one has ended); the line is held while
  // `owner` lives.
  void add_log_line(const std::string& text, std::weak_ptr<void> owner);
  // The scroll-back list over the history; nothing (an expired pointer) when
  // the history is empty.
  std::weak_ptr<stable_log_t> open_stable_log(int32_t start, std::function<void()> on_close);

  // ---- manual panel (manual/) ----
  // The operation guide until decide, cancel or F2; then `on_end` runs.
  // Nothing (an expired pointer) without a core.
  std::weak_ptr<manual_t> open_manual(std::function<void()> on_end);

  // ---- radar (radar/) ----
  // Makes the radar (hidden) when there is none and adds it to the core's
  // advance and draw containers, then gives it the mode.
  void set_radar_mode(int32_t mode);
  // The radar in its current mode (made when there is none), taken over for
  // good: it draws nothing from then on.
  std::shared_ptr<radar_t> take_radar();
  // The player's marker pings again up to its limit; nothing without a
  // radar.
  void reset_radar_pings();

  // ---- signs (signs/) ----
  // The alert (shown again after a hide, or made); hidden, it ends after its
  // pulse and its sound fades out.
  void show_alert(bool shown);
  // The loss sign, made when shown and none runs.
  void show_loss(bool shown, bool immediate);
  // The miasma veil's level, the veil made on first use.
  void set_miasma(int32_t level, bool immediate);
  // Pop-ups: a kotodama sign of that image over the centre of a grid area,
  // and the exclamation mark (with its sound) over a cell.
  void pop_kotodama(int32_t image, area_t area);
  void pop_exclamation(cell_t cell);

  // ---- valet panels and DP (panels/) ----
  // The loss sign's factor for a DP panel made now: 1.0 while no loss sign
  // is shown.
  double loss_factor() const;

  implement_t* implement;
  core::core_t* core;

  // Log hide tokens taken while the display is hidden, and whether it shows.
  std::vector<std::shared_ptr<int>> hide_tokens;
  bool shown = true;
  // Every logged line, interned, and the history in arrival order (pointers
  // into the pool, whose elements never move).
  std::unordered_set<std::string> text_pool;
  std::vector<const std::string*> history;
  std::weak_ptr<dynamic_log_t> dynamic_log;

  std::shared_ptr<pc_drawer_t> player_panel;
  std::shared_ptr<mp_drawer_t> mp_panel;
  std::shared_ptr<tp_drawer_t> tp_panel;
  std::weak_ptr<dp_drawer_t> dp_panel;
  // Valet panels by the valet's unit id, and units linked to one of them.
  std::map<unit_id_t, std::weak_ptr<vl_drawer_t>> valet_panels;
  std::map<unit_id_t, std::weak_ptr<vl_drawer_t>> linked_panels;
  std::weak_ptr<valet_relocater_t> relocater;
  int32_t dp_value = 0;
  std::shared_ptr<floor_drawer_t> floor_panel;
  std::shared_ptr<caption_drawer_t> caption;
  std::weak_ptr<scope_t> spotlight;
  // Made on first use and kept; the signs are the core's, watched here.
  std::shared_ptr<radar_t> radar;
  std::weak_ptr<alert_t> alert;
  std::weak_ptr<loss_t> loss;
  std::weak_ptr<miasma_t> miasma;
};

}  // namespace plovik::Interface
