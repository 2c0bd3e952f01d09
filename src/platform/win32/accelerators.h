// Keyboard accelerator tables: key combinations that become WM_COMMAND before
// the key reaches the window procedure. Tables are registered as resources
// by id and loaded with LoadAcceleratorsA.
#pragma once

#include <vector>

#include "platform/win32/window_class.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct HACCEL__ {
  std::vector<ACCEL> entries;
};
using HACCEL = HACCEL__*;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// The table registered for the id (MAKEINTRESOURCEA); null when none.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// For WM_KEYDOWN/WM_SYSKEYDOWN (virtual keys) and WM_CHAR/WM_SYSCHAR
// (character entries) matching an entry with exactly its Shift, Ctrl and Alt
// state: sends WM_COMMAND (id, high word 1) to `window` and returns TRUE. The
// state of Shift and Ctrl is read from the keyboard, Alt from the message.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message);

namespace platform::win32 {

void RegisterAcceleratorResource(int id, std::vector<ACCEL> entries);
// The modifier state TranslateAcceleratorA reads (tests inject one; null
// reads the keyboard).
using modifier_state_fn = BYTE (*)();
void SetAcceleratorModifierSource(modifier_state_fn source);

}  // namespace platform::win32
