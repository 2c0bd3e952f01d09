// A valet's panel below the player panel. The normal look shows portrait,
// level and HP; the own-display look the alternate base and portrait and a
// turn bar whose length follows the turn maximum (400 is a full bar).
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/panels/eased_counter.h"
#include "battle/interface/panels/hp_layout.h"
#include "battle/interface/panels/widgets_drawer.h"

namespace plovik::widget {
class image_box_t;
class image_gauge_t;
class image_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class portrait_box_t;

class vl_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // Off screen to the left, self-ending, in the own-display look.
  vl_drawer_t(const std::shared_ptr<vl_drawer_t>& self, core::core_t* core, int32_t portrait_id,
              int32_t level, bool build_now, int32_t current_turn, int32_t maximum_turn, double current_hp,
              double maximum_hp);

  bool set_hp(int32_t current, int32_t maximum, bool immediate);
  // The maximum at least 0, the current value within [0, maximum]; a new
  // maximum rebuilds the bar. True when anything changed.
  bool set_turns(int32_t current, int32_t maximum, bool immediate);
  // Switching the look zeroes the counter whose numbers the new look hides,
  // so they count up again when they show. False when nothing was rebuilt.
  bool set_own_display(bool on, bool force);
  void build_portrait();
  void build_level(bool rebuild);
  void build_hp(bool rebuild);
  void update_loss() override { build_hp(false); }
  // Slot m (from 1) at y = 26 m + 52; a panel still off to the left slides
  // in horizontally.
  void place(int32_t slot, bool immediate);
  // The turn bar's shown opacity for the current look.
  void show_turn_bar();
  void advance(const inputter::state_t& state) override;

  // The bar's length in pixels (the texture width w for a maximum of 400).
  double bar_length() const { return bar_length_; }

  std::shared_ptr<draw::has_children_t> base_group;
  std::shared_ptr<widget::image_box_t> base;
  std::shared_ptr<draw::has_children_t> portrait_group;
  std::shared_ptr<portrait_box_t> portrait;
  int32_t portrait_id;
  std::shared_ptr<draw::has_children_t> level_group;
  std::shared_ptr<widget::image_box_t> level_image;
  std::shared_ptr<widget::image_text_t> level_number;
  int32_t level;
  std::shared_ptr<draw::has_children_t> hp_group;
  std::shared_ptr<widget::image_text_t> maximum_number;
  std::shared_ptr<widget::image_text_t> current_number;
  int32_t shown_maximum = -1;
  eased_counter_t hp;
  // The widths of the bar's back (1232) and fill (1234) pictures, negative
  // when the image table has no such picture; no bar group without both.
  float back_width = -1;
  float fill_width = -1;
  std::shared_ptr<draw::has_children_t> turn_bar;
  std::shared_ptr<widget::image_gauge_t> bar_back;
  std::shared_ptr<widget::image_box_t> bar_start;
  std::shared_ptr<widget::image_box_t> bar_end;
  // The fill: shows the turn counter within the bar.
  std::shared_ptr<widget::image_gauge_t> turn_gauge;
  bool turn_bar_enabled = true;
  bool turn_changed = false;
  int32_t turn_maximum = 0;
  eased_counter_t turns;
  bool own_display = true;

 private:
  void rebuild_bar();
  void show_turns();

  double bar_length_ = 0;
};

}  // namespace plovik::Interface
