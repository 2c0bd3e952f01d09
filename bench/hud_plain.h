// The heads-up display's yardstick: what the player, MP, TP, floor, valet
// and DP panels and the message log show, as bare widgets of the widget set
// at the same places in one plain draw group (the portraits as pictures).
// Its counting numbers change every frame while it counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/general/draw_state.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace bench_hud {

// Five messages of a battle's length (the texts' code page does not matter
// to the cost).
constexpr const char* kLogLines[] = {"The kobold attacks!", "Hinata takes 12 damage!", "Hinata attacks!",
                                     "The kobold takes 18 damage!", "The kobold falls! 8 experience points."};

class plain_hud_t {
 public:
  explicit plain_hud_t(bool counting) : counting_(counting) {
    // Player: base, portrait, level, HP.
    picture(1100, 0, 10);
    picture(1100, 0, 10);
    picture(1000, 40, 37);
    number(2, 40, 37, 12);
    number(4, 193, 34, 400);
    number(3, 193, 34, 320, true);
    // MP: base and eight pips.
    picture(1101, 280, 10);
    for (int32_t i = 0; i < 8; ++i) picture(i < 3 ? 1004 : 1003, 280.0f + 76 + 12 * i, i % 2 ? 31.0f : 19.0f);
    // TP and floor.
    picture(1103, 1280, 10);
    number(5, 1242, 34, 40, true);
    picture(1105, 1280, 50);
    number(6, 1242, 74, 7);
    // Two valets in the normal look, one with the turn bar.
    for (float y : {78.0f, 104.0f}) {
      picture(1109, 0, y);
      picture(1109, 0, y);
      picture(1000, 38, y + 23);
      number(2, 38, y + 22, 5);
      number(7, 114, y + 19, 120);
      number(4, 114, y + 19, 80, true);
    }
    picture(1110, 0, 130);
    picture(1110, 0, 130);
    gauge(1232, 68, 143, 150, 200);
    picture(1231, 68, 143);
    picture(1233, 218, 143);
    gauge(1234, 68, 143, 20, 400);
    // The log's band and its five lines.
    widgets_.push_back(plain_.add(std::make_shared<plovik::widget::gradation_box_t>(
        plovik::widget::rect_t{0.0f, 576.0f, 1280.0f, 720.0f}, plovik::widget::kUp, 0x80000000u, 0x00000000u,
        1.0, 24.0f)));
    for (int i = 0; i < 5; ++i) {
      auto line = std::make_shared<plovik::widget::font_text_t>(
          20, D3DXVECTOR2(0.0f, 720.0f - 24.0f * (4 - i)), 0xFFFFFFFFu, 1.0);
      line->set_text("%s", kLogLines[i]);
      widgets_.push_back(plain_.add(line));
    }
    // DP: base, segment, overlay, number.
    picture(1107, 0, 50);
    gauge(1203, 65, 66, 25, 100);
    picture(1200, 65, 66);
    number(2, 100, 65, 25, true);
  }

  // A bare picture at (x, y).
  void picture(int32_t id, float x, float y, double alpha = 1.0) {
    widgets_.push_back(
        plain_.add(std::make_shared<plovik::widget::image_box_t>(id, D3DXVECTOR2(x, y), alpha, 1.0f)));
  }

  // The numbers that count in the display change every frame here.
  void frame() {
    if (counting_) {
      ++frames_;
      for (const auto& text : counting_numbers_) text->set_number(100 + frames_ % 2);
    }
    const plovik::draw::state_t root(plovik::draw::root);
    plain_.predraw_all(root);
    plain_.draw_all(root);
  }

 private:
  void number(int32_t font, float x, float y, int32_t value, bool counts = false) {
    auto text = std::make_shared<plovik::widget::image_text_t>(font, D3DXVECTOR2(x, y), 1.0, 1.0f);
    text->set_number(value);
    widgets_.push_back(plain_.add(text));
    if (counts) counting_numbers_.push_back(text);
  }
  void gauge(int32_t id, float x, float y, double value, double maximum) {
    auto g = std::make_shared<plovik::widget::image_gauge_t>(id, plovik::widget::kRight, D3DXVECTOR2(x, y),
                                                             1.0f, 1.0);
    g->set_range({0.0, maximum}).set_value(value);
    widgets_.push_back(plain_.add(g));
  }

  plovik::draw::container_t plain_;
  std::vector<std::shared_ptr<plovik::draw::node_t>> widgets_;
  std::vector<std::shared_ptr<plovik::widget::image_text_t>> counting_numbers_;
  const bool counting_;
  int frames_ = 0;
};

}  // namespace bench_hud
