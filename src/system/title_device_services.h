// What the title screen asks of the devices: its pictures and sounds, the
// pointer and its look, the frames' pause, posted input and the pad. The
// default object does the real thing; tests install a double.
#pragma once

#include <cstdint>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

class D3DTexture;

// One poll of the devices the title's pad input reads.
struct title_pad_poll_t {
  bool pad_present = false;
  int32_t x = 0, y = 0;          // stick axes
  int32_t threshold = 1000;      // the devices' axis threshold
  double first_delay = 0.5;      // first-repeat delay, seconds
  double repeat_interval = 0.1;  // repeat interval, seconds
  int32_t wheel = 0;             // wheel turn this frame: > 0 forward, < 0 backward
  bool pad_pushed[8] = {};       // newly pressed pad buttons
  bool numpad_enter = false, backspace = false, space = false;  // newly pressed keys
  bool side_button[2] = {};                                     // newly pressed mouse side buttons 1 and 2
};

class title_device_services_t {
 public:
  virtual ~title_device_services_t() = default;

  // A picture of the title folder with one reference; null when it fails.
  virtual D3DTexture* LoadPicture(const char* name);
  virtual void PlaySound(const char* name);
  virtual void SetCursorKind(int32_t kind);
  // Frames suspended (a pause, a dialog, a screen disguise).
  virtual bool FramesSuspended();
  // The pointer in client coordinates.
  virtual POINT CursorPos();
  // Moves the pointer to a client position.
  virtual void SetCursorPos(POINT client);
  virtual void PostToWindow(UINT message, WPARAM wparam, LPARAM lparam);
  // Fast forward this frame: a Ctrl key down, key entry 6 newly down, pad button 2 held.
  virtual bool FastForward();
  virtual bool TypedWord(const char* word);
  virtual title_pad_poll_t PollPad();
  virtual bool WheelEnabled();
};

// Never null: the default object when none is set.
title_device_services_t& TitleDeviceServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleDeviceServices(title_device_services_t* services);
