// What the keyboard and the game-controller devices share: the reference
// count, the data format, the cooperative level and acquisition with its
// foreground rules. Internal to the input layer.
#pragma once

#include <string_view>

#include "platform/dinput/dinput.h"

namespace platform::input {

class device_base_t : public IDirectInputDevice8A {
 public:
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  // Devices without a buffer.
  HRESULT GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;

 protected:
  device_base_t() = default;
  ~device_base_t() override = default;

  // The formats this device takes, checked by address.
  virtual bool accepts_format(const DIDATAFORMAT* format) const = 0;
  // DIERR_UNPLUGGED when the hardware is gone, else DI_OK.
  virtual HRESULT attached() const { return DI_OK; }
  // Whether the cooperative flags are allowed for this kind of device.
  virtual bool accepts_level(DWORD flags) const = 0;
  // Called when an Acquire succeeded.
  virtual void on_acquired() {}

  // DI_OK when the device may be read now; otherwise the error a read
  // returns (DIERR_NOTACQUIRED, or DIERR_INPUTLOST once when the input was
  // lost since the last read, which also unacquires).
  HRESULT check_readable();
  // The format's data size, 0 when none was set.
  DWORD data_size() const { return format_ ? format_->dwDataSize : 0; }
  const DIDATAFORMAT* format() const { return format_; }
  bool acquired() const { return acquired_; }

 private:
  ULONG refs_ = 1;
  const DIDATAFORMAT* format_ = nullptr;
  HWND window_ = nullptr;
  DWORD level_ = 0;
  bool acquired_ = false;
  uint32_t focus_losses_ = 0;
};

// Copies text into a fixed field, cut at a character boundary and ended by 0.
void CopyName(char* field, size_t capacity, std::string_view cp932);

struct pad_entry_t;

IDirectInputDevice8A* CreateKeyboardDevice();
// Null with *result set when the pad cannot be opened.
IDirectInputDevice8A* CreateJoystickDevice(const GUID& instance, HRESULT* result);
// The enumeration record of an attached pad.
void DescribePad(const pad_entry_t& entry, DIDEVICEINSTANCEA* instance);

}  // namespace platform::input
