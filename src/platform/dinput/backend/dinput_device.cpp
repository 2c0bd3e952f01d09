/*
 * Holds the acquire-and-read gate shared by the concrete devices. A caller sets a data format and
 * a cooperative level, then acquires; state reads in the derived classes go through
 * check_readable, which tests hardware and focus again and drops the acquisition when either has
 * gone. Derived classes steer this through accepts_format, accepts_level, attached and
 * on_acquired. Format and level can change only while the device is not acquired.
 */
#include "platform/dinput/backend/dinput_device.h"

#include <algorithm>
#include <cstring>

#include "platform/base/mbcs.h"
#include "platform/dinput/backend/input_events.h"
#include "platform/win32/active_window.h"

namespace platform::input {

ULONG device_base_t::AddRef() { return ++refs_; }

ULONG device_base_t::Release() {
  ULONG left = --refs_;
  // The count starts at 1 for the creator. The result is held in a local because refs_ no longer
  // exists after the delete.
  if (left == 0) delete this;
  return left;
}

HRESULT device_base_t::SetDataFormat(const DIDATAFORMAT* format) {
  if (!format) return DIERR_INVALIDPARAM;
  if (acquired_) return DIERR_ACQUIRED;
  if (!accepts_format(format)) return DIERR_INVALIDPARAM;
  format_ = format;
  return DI_OK;
}

HRESULT device_base_t::SetCooperativeLevel(HWND window, DWORD flags) {
  if (acquired_) return DIERR_ACQUIRED;
  bool exclusive = flags & DISCL_EXCLUSIVE, shared = flags & DISCL_NONEXCLUSIVE;
  bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
  // Equal values mean both or neither of a pair was given; exactly one of each is required.
  if (exclusive == shared || foreground == background) return DIERR_INVALIDPARAM;
  if ((flags &
       ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY)) != 0)
    return DIERR_INVALIDPARAM;
  // A foreground device follows a window, so it needs one.
  if (foreground && !window) return E_HANDLE;
  if (!accepts_level(flags)) return DIERR_UNSUPPORTED;
  window_ = window;
  level_ = flags;
  return DI_OK;
}

HRESULT device_base_t::Acquire() {
  if (!format_) return DIERR_INVALIDPARAM;
  if (HRESULT hr = attached(); FAILED(hr)) return hr;
  if (acquired_) return DI_NOEFFECT;
  if ((level_ & DISCL_FOREGROUND) && GetActiveWindow() != window_) return DIERR_OTHERAPPHASPRIO;
  acquired_ = true;
  // Remembered so that check_readable notices focus that went and came back between two reads.
  focus_losses_ = platform::win32::FocusLossCount();
  on_acquired();
  return DI_OK;
}

HRESULT device_base_t::GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA*, DWORD* count, DWORD) {
  if (!count || object_size != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
  return DIERR_NOTBUFFERED;
}

HRESULT device_base_t::Unacquire() {
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  return DI_OK;
}

HRESULT device_base_t::check_readable() {
  if (!acquired_) return DIERR_NOTACQUIRED;
  bool lost = FAILED(attached());
  if (level_ & DISCL_FOREGROUND) {
    if (focus_losses_ != platform::win32::FocusLossCount() || GetActiveWindow() != window_) lost = true;
  }
  if (lost) {
    acquired_ = false;
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

void CopyName(char* field, size_t capacity, std::string_view cp932) {
  if (capacity == 0) return;
  size_t n = 0;
  while (n < cp932.size()) {
    size_t step = IsCp932LeadByte(static_cast<unsigned char>(cp932[n])) && n + 1 < cp932.size() ? 2 : 1;
    // One byte is kept for the terminator: with capacity 4, two double-byte characters stop after
    // the first, since 2 + 2 > 3.
    if (n + step > capacity - 1) break;
    n += step;
  }
  std::memcpy(field, cp932.data(), n);
  field[n] = '\0';
}

}  // namespace platform::input
