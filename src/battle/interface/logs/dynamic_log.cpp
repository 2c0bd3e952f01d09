/*
 * Keeps a short list of text lines, oldest first, and animates their slots, their fading and the
 * band behind them. add_line pushes older lines up at once, while advance does the gradual work:
 * it ages the timers, drifts and erases lines, then derives the group's alpha and the band's
 * height from those left. An empty list ends the log in advance, so a new log needs its first line
 * before its next running step.
 */
#include "battle/interface/logs/dynamic_log.h"

#include <algorithm>
#include <utility>

#include "core/core.h"
#include "core/graphic/draw_values.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"

namespace plovik::Interface {

namespace {

constexpr float kScreenWidth = 1280.0f;
constexpr int32_t kFontSize = 20;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
// Left edge at x; the text's bottom on y.
constexpr widget::align_t kTextAlign{-1, 2};
constexpr uint32_t kBandColour = 0x80000000u;
constexpr uint32_t kBandEdgeColour = 0x00000000u;
constexpr float kBandBlend = 24.0f;
// The group comes in at 5 a second and goes at 2 once only fading lines are
// left; hiding takes it out at 5 a second.
constexpr double kFadeInRate = 5.0;
constexpr double kFadeOutRate = 2.0;
constexpr double kHideRate = 5.0;

}  // namespace

dynamic_log_t::dynamic_log_t(const std::shared_ptr<dynamic_log_t>& self, core::core_t& core)
    : has_children_t(1.0f, kDrawPriority), enable_pre_shared_from_this(self), core(core) {
  matrix = graphic::translation_matrix(0.0f, kOriginY);
  alpha = 0.0;
  background =
      std::make_shared<widget::gradation_box_t>(widget::rect_t{0.0f, kBandMinimumTop, kScreenWidth, 0.0f},
                                                widget::kUp, kBandColour, kBandEdgeColour, 1.0, kBandBlend);
  add(background);
  core.draws->add(self);
  core.advancers->add(self);
  core.adopt(self);
}

dynamic_log_t::~dynamic_log_t() = default;

// Slot 5 gives y 0, the origin at the screen's bottom; slot 4 gives -24 and slot 0 gives -120.
float dynamic_log_t::text_y(double slot) { return static_cast<float>((slot - kBottomSlot) * kLinePitch); }

void dynamic_log_t::place(line_t& line) { line.text->set_position(D3DXVECTOR2(0.0f, text_y(line.slot))); }

void dynamic_log_t::add_line(const std::string& text, std::weak_ptr<void> owner) {
  double h = kBottomSlot;
  // Walks from the newest line up, allowing slot 4, then 3 and so on. A line already higher stays:
  // slots 2 and 5 become 2 and 4, while 3.5 and 5 become 3 and 4.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    line_t& line = **it;
    h -= 1.0;
    if (h < line.slot) {
      line.slot = h;
      place(line);
    }
    if (line.timer > 0.0) line.timer = kFreshSeconds;
  }
  while (lines.size() >= kMaxLines) lines.pop_front();

  auto line = std::make_shared<line_t>();
  line->owner = std::move(owner);
  line->text = std::make_shared<widget::font_text_t>(kFontSize, D3DXVECTOR2(0.0f, 0.0f), kTextColour, 1.0);
  line->text->set_align(kTextAlign);
  // The text goes in as an argument, so a percent sign in a message is not read as a format.
  line->text->set_text("%s", text.c_str());
  line->slot = kBottomSlot;
  place(*line);
  add(line->text);
  lines.push_back(std::move(line));
}

std::shared_ptr<int> dynamic_log_t::hide_token() {
  std::shared_ptr<int> token = hider.lock();
  if (!token) {
    token = std::make_shared<int>(0);
    hider = token;
  }
  return token;
}

void dynamic_log_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (lines.empty()) {
    suicide();
    return;
  }
  const double dt = state.step;
  const bool hidden = !hider.expired();
  if (dt > 0.0 && !hidden)
    for (const auto& line : lines) line->timer -= dt;

  // Live lines keep their slots; the others drift up to the slot under the
  // last live line above them (or to their place in the list), and fade
  // while they cross the topmost slot.
  double k = 0.0;
  double next = 1.0;
  bool seen_held = false;
  double target = 0.0;
  float top = 0.0f;
  for (auto it = lines.begin(); it != lines.end();) {
    line_t& line = **it;
    float fade_offset = 0.0f;
    if (line.timer > 0.0 || !line.owner.expired()) {
      seen_held = true;
      next = line.slot;
      target = 1.0;
    } else {
      const double base = seen_held ? next : k;
      line.slot = std::max(base, line.slot - dt);
      place(line);
      if (line.slot < 1.0) {
        const double faded = std::min(line.text->alpha - dt, 1.0);
        line.text->set_alpha(faded);
        if (faded <= 0.0) {
          it = lines.erase(it);
          continue;
        }
        // The group starts to dim only in the second half of the last line's fade: at 0.25 the
        // target is 0.5. Any other line at full strength keeps it at 1.
        target = std::max(target, std::min(2.0 * faded, 1.0));
        // Lowers the band's edge smoothly as the line fades: at slot 0 and alpha 0.25 the offset
        // is 18, so top is -102 and the band starts at -150.
        fade_offset = static_cast<float>((1.0 - faded) * kLinePitch);
      } else {
        target = 1.0;
      }
    }
    top = std::min(top, text_y(line.slot) + fade_offset);
    k += 1.0;
    if (seen_held) next += 1.0;
    ++it;
  }
  // The pass above may have erased the last line.
  if (lines.empty()) {
    suicide();
    return;
  }

  if (hidden)
    alpha = std::max(0.0, alpha - kHideRate * dt);
  else if (alpha < target)
    alpha = std::min(target, alpha + kFadeInRate * dt);
  else if (alpha > target)
    alpha = std::max(target, alpha - kFadeOutRate * dt);

  background->set_rect(
      widget::rect_t{0.0f, std::min(top - kBandAboveLines, kBandMinimumTop), kScreenWidth, 0.0f});
}

}  // namespace plovik::Interface
