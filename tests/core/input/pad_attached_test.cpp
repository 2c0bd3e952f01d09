// Whether a pad is open: the pad flag with a DirectInput controller, or with
// an XInput port other than -1.
#include <gtest/gtest.h>

#include "core/input/input.h"
#include "framework/input/di_application.h"

namespace pad_attached_test {

TEST(PadAttached, TheFlagAndADeviceOrAPortAreNeeded) {
  EXPECT_FALSE(plovik::input::pad_attached(nullptr));
  DIApplication devices;
  DIXInputRecord port{};
  // Stands for an opened controller; never called.
  auto* controller = reinterpret_cast<IDirectInputDevice8A*>(&port);
  const struct {
    uint32_t flags;
    bool direct;
    bool xinput;
    int32_t user_index;
    bool attached;
  } cases[] = {
      {0, false, false, 0, false},
      {DIAPP_PAD, false, false, 0, false},
      {0, true, false, 0, false},
      {DIAPP_PAD, true, false, 0, true},
      {DIAPP_PAD | DIAPP_KEYBOARD, false, true, 0, true},
      {DIAPP_PAD, false, true, 3, true},
      {DIAPP_PAD, false, true, -1, false},
      {DIAPP_KEYBOARD, false, true, 2, false},
  };
  for (const auto& c : cases) {
    devices.device_flags = c.flags;
    devices.pad = c.direct ? controller : nullptr;
    port.user_index = c.user_index;
    devices.xinput = c.xinput ? &port : nullptr;
    EXPECT_EQ(plovik::input::pad_attached(&devices), c.attached)
        << c.flags << " " << c.direct << " " << c.xinput << " " << c.user_index;
  }
  devices.pad = nullptr;
  devices.xinput = nullptr;
  devices.device_flags = 0;
}

}  // namespace pad_attached_test
