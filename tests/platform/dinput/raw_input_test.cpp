/*
 * Checks how SDL mouse events turn into Windows raw input packets. A registered mouse makes each
 * event a packet, the sink receives its handle during the pump, and GetRawInputData turns the
 * handle into data. The fixture records handles, not contents, so the tests also show how long a
 * handle stays readable. The remaining tests cover size queries, bad arguments and registration.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/key_state.h"
#include "platform/dinput/raw_input.h"
#include "platform/base/last_error.h"
#include "support/sdl_events.h"

namespace raw_input_test {

struct received_t {
  std::vector<HRAWINPUT> packets;
  // Starts as a non-null value, so a null target afterwards proves that the sink was called with
  // null.
  HWND target = reinterpret_cast<HWND>(1);
};

// Keeps the handle alone and reads nothing, which lets a test decide when, and how late, to fetch
// the packet.
void sink(void* context, HWND target, uint32_t, HRAWINPUT packet) {
  auto* r = static_cast<received_t*>(context);
  r->packets.push_back(packet);
  r->target = target;
}

RAWINPUT read_packet(HRAWINPUT handle) {
  RAWINPUT packet{};
  UINT size = sizeof(packet);
  // The size goes in as the buffer's capacity. The return value is the number of bytes copied,
  // which for a mouse packet is kRawMousePacketSize.
  EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)), kRawMousePacketSize);
  return packet;
}

class RawInputTest : public ::testing::Test {
 protected:
  // The pump comes before the sink is set, so events left from earlier are not recorded as this
  // test's packets.
  void SetUp() override {
    ASSERT_TRUE(platform::input::EnsureInputLayer());
    test_input::pump();
    platform::input::SetRawInputSink(sink, &received_);
    RAWINPUTDEVICE mouse{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, 0, nullptr};
    ASSERT_TRUE(RegisterRawInputDevices(&mouse, 1, sizeof(mouse)));
  }
  // The registration and the sink go first, because the button releases below would otherwise make
  // packets for a received_ that is about to be destroyed. The buttons are lifted since their
  // state is shared with later tests.
  void TearDown() override {
    RAWINPUTDEVICE remove{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&remove, 1, sizeof(remove));
    platform::input::SetRawInputSink(nullptr, nullptr);
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b) test_input::button(b, false);
    test_input::pump();
  }
  received_t received_;
};

// Pushes eight events and expects seven packets, in the order of the events. The numbers in the
// table below are positions in that list.
TEST_F(RawInputTest, MouseEventsBecomePackets) {
  test_input::motion(5, -3);
  test_input::button(SDL_BUTTON_LEFT, true);
  test_input::wheel(1);
  test_input::wheel(-2);
  test_input::wheel(1, true);  // a flipped wheel turns the other way
  test_input::button(SDL_BUTTON_X2, true);
  test_input::button(SDL_BUTTON_X2, false);
  test_input::motion(0, 0);  // no movement, no packet
  test_input::pump();
  ASSERT_EQ(received_.packets.size(), 7u);
  // The mouse was registered without a window, so packets name no target.
  EXPECT_EQ(received_.target, nullptr);

  RAWINPUT p = read_packet(received_.packets[0]);
  EXPECT_EQ(p.header.dwType, RIM_TYPEMOUSE);
  EXPECT_EQ(p.header.dwSize, kRawMousePacketSize);
  EXPECT_EQ(p.data.mouse.usFlags, MOUSE_MOVE_RELATIVE);
  EXPECT_EQ(p.data.mouse.lLastX, 5);
  EXPECT_EQ(p.data.mouse.lLastY, -3);
  EXPECT_EQ(p.data.mouse.usButtonFlags, 0);

  struct flags_case_t {
    size_t packet;
    USHORT flags;
    int16_t wheel;
  };
  // A wheel step counts 120, so -2 becomes -240, and the flipped step of 1 becomes -120.
  const flags_case_t cases[] = {
      {1, RI_MOUSE_LEFT_BUTTON_DOWN, 0}, {2, RI_MOUSE_WHEEL, 120},       {3, RI_MOUSE_WHEEL, -240},
      {4, RI_MOUSE_WHEEL, -120},         {5, RI_MOUSE_BUTTON_5_DOWN, 0}, {6, RI_MOUSE_BUTTON_5_UP, 0},
  };
  for (const auto& c : cases) {
    RAWINPUT q = read_packet(received_.packets[c.packet]);
    EXPECT_EQ(q.data.mouse.usButtonFlags, c.flags) << c.packet;
    if (c.flags == RI_MOUSE_WHEEL) {
      // The field is unsigned, so -240 is stored as 65296. The cast brings the sign back.
      EXPECT_EQ(static_cast<int16_t>(q.data.mouse.usButtonData), c.wheel) << c.packet;
    }
    EXPECT_EQ(q.data.mouse.lLastX, 0);
  }
  // The mouse buttons are also there for GetAsyncKeyState.
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
  // The fifth button was pressed and released within the same pump, so it reads as up, while the
  // left one is still held.
  EXPECT_EQ(GetAsyncKeyState(VK_XBUTTON2), 0);
}

TEST_F(RawInputTest, SizeQueriesHeadersAndBadCalls) {
  test_input::motion(1, 1);
  test_input::pump();
  ASSERT_EQ(received_.packets.size(), 1u);
  HRAWINPUT h = received_.packets[0];
  UINT size = 0;
  // With no buffer the call returns 0 and writes the needed size, which lets a program allocate
  // before it reads.
  EXPECT_EQ(GetRawInputData(h, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), 0u);
  EXPECT_EQ(size, kRawMousePacketSize);
  RAWINPUTHEADER header{};
  size = sizeof(header);
  EXPECT_EQ(GetRawInputData(h, RID_HEADER, &header, &size, sizeof(RAWINPUTHEADER)), sizeof(RAWINPUTHEADER));
  EXPECT_EQ(header.dwType, RIM_TYPEMOUSE);

  RAWINPUT packet;
  // One byte too small: the call fails and must not copy a part.
  size = kRawMousePacketSize - 1;
  EXPECT_EQ(GetRawInputData(h, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  size = sizeof(packet);
  // The last argument must be the header's size, and 8 is not.
  EXPECT_EQ(GetRawInputData(h, RID_INPUT, &packet, &size, 8), static_cast<UINT>(-1));
  EXPECT_EQ(GetRawInputData(nullptr, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)),
            static_cast<UINT>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A handle never handed out.
  HRAWINPUT future = reinterpret_cast<HRAWINPUT>(reinterpret_cast<uintptr_t>(h) + 1000);
  EXPECT_EQ(GetRawInputData(future, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)),
            static_cast<UINT>(-1));
}

// Packets are kept for a limited time. After 300 newer ones the old handle must fail, because
// returning whatever took its place would give the program wrong movement.
TEST_F(RawInputTest, OldHandlesExpireInsteadOfReadingNewerPackets) {
  test_input::motion(7, 0);
  test_input::pump();
  ASSERT_EQ(received_.packets.size(), 1u);
  HRAWINPUT old = received_.packets[0];
  for (int i = 0; i < 300; ++i) test_input::motion(1, 0);
  test_input::pump();
  RAWINPUT packet;
  UINT size = sizeof(packet);
  EXPECT_EQ(GetRawInputData(old, RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The newest is still readable.
  EXPECT_EQ(read_packet(received_.packets.back()).data.mouse.lLastX, 1);
}

TEST_F(RawInputTest, UnregisteredMouseMakesNoPackets) {
  RAWINPUTDEVICE remove{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE, nullptr};
  // The sink is still set, so the empty list below comes from the missing registration alone.
  ASSERT_TRUE(RegisterRawInputDevices(&remove, 1, sizeof(remove)));
  EXPECT_FALSE(platform::input::RawMouseRegistered());
  test_input::motion(3, 3);
  test_input::pump();
  EXPECT_TRUE(received_.packets.empty());
}

// Runs without the fixture and expects no mouse to be registered at the end, so it relies on
// earlier tests having removed theirs.
TEST(RegisterRawInputDevicesTest, OnlyTheMouseCanBeRegistered) {
  RAWINPUTDEVICE keyboard{HID_USAGE_PAGE_GENERIC, 6, 0, nullptr};
  EXPECT_FALSE(RegisterRawInputDevices(&keyboard, 1, sizeof(keyboard)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  RAWINPUTDEVICE mouse{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, 0, nullptr};
  EXPECT_FALSE(RegisterRawInputDevices(&mouse, 1, sizeof(mouse) - 1));
  EXPECT_FALSE(RegisterRawInputDevices(nullptr, 1, sizeof(mouse)));
  // Input in the background needs a window to be sent to, so this flag with a null target is
  // refused.
  RAWINPUTDEVICE sink_without_window{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_INPUTSINK,
                                     nullptr};
  EXPECT_FALSE(RegisterRawInputDevices(&sink_without_window, 1, sizeof(mouse)));
  EXPECT_FALSE(platform::input::RawMouseRegistered());
}

}  // namespace
