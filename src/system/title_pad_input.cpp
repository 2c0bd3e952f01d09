// The pad's stick and buttons, the wheel, the mouse side buttons and a few
// keys turned into the key presses the title's cursor handles.
#include <cmath>
#include <cstdlib>

#include "system/title_device_services.h"
#include "system/title_process.h"

namespace {

constexpr UINT kKeyDown = 0x0100;
constexpr WPARAM kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kReturn = 13, kEscape = 27, kPrior = 33,
                 kNext = 34;

struct axis_repeat_t {
  double time = 0;
  bool first = true;  // the axis was inside the dead zone before
};
axis_repeat_t repeats[2];

// −1, 0 or +1 for one axis, with its repeat state.
int32_t axis_step(axis_repeat_t& repeat, const title_pad_poll_t& poll, int32_t value, double step) {
  if (repeat.time > 0) {
    repeat.time = std::max(0.0, repeat.time - step);
    return 0;
  }
  if (!poll.pad_present) {
    repeat = {};
    return 0;
  }
  const int32_t c = std::max(1, poll.threshold * 9 / 10);
  if (std::abs(value) < c) {
    repeat = {};
    return 0;
  }
  repeat.time = repeat.first ? poll.first_delay : poll.repeat_interval;
  repeat.first = false;
  return value < 0 ? -1 : 1;
}

}  // namespace

void ResetTitlePadInput() { repeats[0] = repeats[1] = {}; }

void TitlePadInput(double step) {
  const title_pad_poll_t poll = TitleDeviceServices().PollPad();
  int32_t horizontal = axis_step(repeats[0], poll, poll.x, step);
  int32_t vertical = axis_step(repeats[1], poll, poll.y, step);
  if (TitleDeviceServices().WheelEnabled() && poll.wheel != 0) vertical = poll.wheel > 0 ? -1 : 1;
  if (horizontal != 0 && vertical != 0) {
    if (std::abs(poll.x) >= std::abs(poll.y))
      vertical = 0;
    else
      horizontal = 0;
  }
  auto post = [&](WPARAM key) { TitleDeviceServices().PostToWindow(kKeyDown, key, 0); };
  if (horizontal) post(horizontal < 0 ? kLeft : kRight);
  if (vertical) post(vertical < 0 ? kUp : kDown);
  if (poll.pad_pushed[0] || poll.pad_pushed[3] || poll.numpad_enter) post(kReturn);
  if (poll.pad_pushed[1] || poll.pad_pushed[2] || poll.backspace || poll.space) post(kEscape);
  if (poll.side_button[0] || poll.pad_pushed[4] || poll.pad_pushed[6]) post(kPrior);
  if (poll.side_button[1] || poll.pad_pushed[5] || poll.pad_pushed[7]) post(kNext);
}
