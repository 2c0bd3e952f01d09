// The floor caption: a soft-edged dark blue band near the top of the screen
// with one line of text (a floor's or an event's title). Captions stack: each
// stays while its caller's keeper lives, the newest live one shows, and the
// band fades in and out at 2 per second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/panels/widgets_drawer.h"
#include "core/general/has_children.h"
#include "core/nodes.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class gradation_box_t;
class font_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class caption_drawer_t : public widgets_drawer_t, public advancer::node_t {
 public:
  static constexpr draw::priority_id kPriority = 0x7FFF800C;
  // Alpha gained or lost per second of game time while fading.
  static constexpr double kFadeRate = 2.0;

  enum state_id : int32_t { kIdle = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3 };

  struct entry_t {
    bool immediate = false;
    std::weak_ptr<void> keeper;  // an entry made without one is never live
    std::string text;
  };

  // Registered with the core's draw and advance containers.
  caption_drawer_t(const std::shared_ptr<caption_drawer_t>& self, core::core_t* core);
  ~caption_drawer_t() override;
  static std::shared_ptr<caption_drawer_t> make(core::core_t* core);

  // Shows `text` while `keeper` lives, above the captions already stacked;
  // `immediate` shows the band at full strength at once, and takes it away
  // at once when the stack empties after it. An empty text is ignored.
  void push(const std::string& text, const std::shared_ptr<void>& keeper, bool immediate);

  void advance(const inputter::state_t& state) override;

  std::vector<entry_t> entries;  // newest last
  int32_t state = kIdle;
  // The panel's one child; its alpha is the caption's fade.
  std::shared_ptr<draw::has_children_t> content;
  std::shared_ptr<widget::gradation_box_t> left_band;
  std::shared_ptr<widget::gradation_box_t> right_band;
  std::shared_ptr<widget::font_text_t> text;
  bool last_immediate = false;

 private:
  // Makes the band and the text when missing and shows the entry on them.
  void show(const entry_t& entry);
  void drop_widgets();
};

}  // namespace plovik::Interface
