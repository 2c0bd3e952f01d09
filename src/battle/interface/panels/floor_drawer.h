// The floor panel at the top right, below the TP panel: the floor number.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/panels/widgets_drawer.h"

namespace plovik::widget {
class image_box_t;
class image_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class floor_drawer_t : public widgets_drawer_t {
 public:
  floor_drawer_t(const std::shared_ptr<floor_drawer_t>& self, core::core_t* core, int32_t floor_number,
                 bool build_now);
  void build();

  int32_t floor;
  std::shared_ptr<widget::image_box_t> base;
  std::shared_ptr<widget::image_text_t> number;
};

}  // namespace plovik::Interface
