/*
 * Keeps two stores: accelerator entries registered under an id, and a list of the tables now
 * alive. Loading looks up the id and builds a separate table from the registered entries, which
 * then belongs to the caller until destroyed. Translation checks the handle against the live list,
 * then sends the command of the first matching entry.
 */
#include "platform/win32/accelerators.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/win32/backend/pointer_tracker.h"

namespace {

std::vector<HACCEL>& tables() {
  static std::vector<HACCEL> list;
  return list;
}

std::map<int, std::vector<ACCEL>>& resources() {
  static std::map<int, std::vector<ACCEL>> map;
  return map;
}

platform::win32::modifier_state_fn& modifier_source() {
  static platform::win32::modifier_state_fn source = nullptr;
  return source;
}

BYTE keyboard_modifiers() {
  if (modifier_source()) return modifier_source()();
  const uint16_t mods = platform::win32::detail::tracked_modifiers();
  BYTE state = 0;
  if (mods & KMOD_SHIFT) state |= FSHIFT;
  if (mods & KMOD_CTRL) state |= FCONTROL;
  if (mods & KMOD_ALT) state |= FALT;
  return state;
}

// Compares the pointer value only and does not follow it, so a handle that was already destroyed
// is turned away without reading its memory.
bool live(HACCEL table) {
  auto& list = tables();
  return table && std::find(list.begin(), list.end(), table) != list.end();
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<HACCEL__>();
  table->entries.assign(entries, entries + count);
  tables().push_back(table.get());
  return table.release();
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!live(table)) return FALSE;
  auto& list = tables();
  list.erase(std::find(list.begin(), list.end(), table));
  delete table;
  return TRUE;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
  const auto value = reinterpret_cast<uintptr_t>(name);
  // Only a number that fits in 16 bits counts as an id; a real string pointer has higher bits set
  // and gives null.
  if (!name || (value >> 16) != 0) return nullptr;
  auto it = resources().find(static_cast<int>(value));
  if (it == resources().end()) return nullptr;
  // Each load makes a new table, so each needs its own destroy. An id registered with no entries
  // gives null, as the count is 0.
  return CreateAcceleratorTableA(it->second.data(), static_cast<int>(it->second.size()));
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message) {
  if (!live(table) || !message || !IsWindow(window)) return 0;
  const UINT m = message->message;
  const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool character = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !character) return 0;
  // The keyboard's own Alt bit is masked off here, leaving the message as the single source for
  // Alt.
  BYTE mods = keyboard_modifiers() & (FSHIFT | FCONTROL);
  // Alt is as the message says: a system key carries it in bit 29.
  if (message->lParam & (1 << 29)) mods |= FALT;
  for (const ACCEL& a : table->entries) {
    if (key && (a.fVirt & FVIRTKEY)) {
      if (a.key != message->wParam || (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
    } else if (character && !(a.fVirt & FVIRTKEY)) {
      // Character entries match the character whatever the modifiers.
      if (a.key != message->wParam) continue;
    } else {
      continue;
    }
    // The procedure may destroy the table while handling this, so the loop returns straight after
    // and does not touch the entries again.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, kCommandFromAccelerator), 0);
    return 1;
  }
  return 0;
}

namespace platform::win32 {

void RegisterAcceleratorResource(int id, std::vector<ACCEL> entries) { resources()[id] = std::move(entries); }

void SetAcceleratorModifierSource(modifier_state_fn source) { modifier_source() = source; }

}  // namespace platform::win32
