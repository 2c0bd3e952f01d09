// The kinds that make units speak, one with a sound before the lines.
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/kinds/bodies.h"
#include "battle/battle_screen.h"
#include "battle/unit/unit_types.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace {

using screen_speech_lines_t = std::vector<Interface::speech_line_t>;

// The screen's form of the units' reaction lines: the speaker's race, no
// variant (a reaction carries none) and the occasion as the voice code.
screen_speech_lines_t reaction_lines_for_screen(const speech_lines_t& lines) {
  screen_speech_lines_t out;
  out.reserve(lines.size());
  for (const unit::reaction_t& line : lines) out.push_back({line.race_id, 0, line.occasion});
  return out;
}

}  // namespace

node_ptr body(speak_t& order, Interface::interface_t& screen, node_ptr after) {
  std::shared_ptr<const screen_speech_lines_t> lines;
  if (order.lines)
    lines = std::make_shared<const screen_speech_lines_t>(reaction_lines_for_screen(*order.lines));
  driver::push(after, screen.speak(std::move(lines), {}));
  return after;
}

node_ptr body(se_speak_t& order, Interface::interface_t& screen, node_ptr after) {
  // No name plays no sound and no lines say nothing: each is left out.
  if (!order.sound.empty()) driver::push(after, screen.play_se(order.sound.to_std_string(), 1.0f));
  if (!order.lines.empty())
    driver::push(after, screen.speak_list(reaction_lines_for_screen(order.lines), {}));
  return after;
}

}  // namespace plovik::battle::act
