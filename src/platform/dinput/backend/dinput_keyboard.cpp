// The system keyboard: the layer's key table, by DirectInput code, and its
// presses and releases as buffered data.
#include <algorithm>
#include <cstring>

#include "platform/base/threads.h"  // INFINITE
#include "platform/dinput/backend/dinput_device.h"
#include "platform/dinput/backend/input_events.h"

namespace platform::input {
namespace {

// Reads the key state that the event layer keeps for the whole process. Immediate reads copy the
// table; buffered reads walk the shared change history from next_, so each device has its own
// position and takes nothing away from another.
class keyboard_device_t final : public device_base_t {
 public:
  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_KEYBOARD | DI8DEVTYPEKEYBOARD_PCENH << 8;
    caps->dwButtons = 128;
    return DI_OK;
  }

  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    // The keyboard has only buttons, so a filter for anything else succeeds without calling back.
    if (flags != DIDFT_ALL && (flags & DIDFT_BUTTON) == 0) return DI_OK;
    // Code 0 is left out because DikFromScancode uses it for a key without a code. The offset
    // equals the code, as the state is a table indexed by code.
    for (DWORD code = 1; code < 256; ++code) {
      DIDEVICEOBJECTINSTANCEA object{};
      object.dwSize = sizeof(object);
      object.guidType = GUID_Key;
      object.dwOfs = code;
      object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(code);
      CopyName(object.tszName, sizeof(object.tszName), "Key");
      if (callback(&object, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  HRESULT GetProperty(DIPROPID property, DIPROPHEADER* header) override {
    if (!header) return DIERR_INVALIDPARAM;
    if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
    if (!addresses_device(*header)) return DIERR_INVALIDPARAM;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = buffer_size_;
    return DI_OK;
  }
  HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
    if (!header) return DIERR_INVALIDPARAM;
    if (property != DIPROP_BUFFERSIZE) return DIERR_UNSUPPORTED;
    if (!addresses_device(*header)) return DIERR_INVALIDPARAM;
    // The size decides how far back GetDeviceData may reach, so it stays fixed while the device is
    // acquired.
    if (acquired()) return DIERR_ACQUIRED;
    // The layer keeps no more history than this.
    buffer_size_ = std::min(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, kKeyChangeHistory);
    return DI_OK;
  }

  // Works out how many changes have come since next_, drops those beyond the buffer size, then
  // hands over or discards up to *count of them. On success *count holds the number dealt with.
  HRESULT GetDeviceData(DWORD object_size, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override {
    if (!count || object_size != sizeof(DIDEVICEOBJECTDATA) || (flags & ~DIGDD_PEEK) != 0)
      return DIERR_INVALIDPARAM;
    if (HRESULT hr = check_readable(); FAILED(hr)) return hr;
    if (buffer_size_ == 0) return DIERR_NOTBUFFERED;
    const uint32_t made = KeyChangeCount();
    // Changes beyond the buffer's room were lost, the oldest first.
    const bool overflow = made - next_ > buffer_size_;
    if (overflow) next_ = made - buffer_size_;
    const DWORD pending = made - next_;
    // Null data with INFINITE discards everything pending. Null data with a smaller count skips
    // that many without copying them.
    const bool flush = !data && *count == INFINITE;
    const DWORD given = flush ? pending : std::min(*count, pending);
    if (data) {
      for (DWORD i = 0; i < given; ++i) {
        key_change_t change;
        // The buffer size is capped at kKeyChangeHistory, so the history still holds each serial
        // asked for here.
        KeyChangeAt(next_ + i, &change);
        data[i] = {change.code, change.down ? 0x80u : 0u, change.time_ms, next_ + i, 0};
      }
    }
    // A peek leaves the given entries in place for the next call.
    if (!(flags & DIGDD_PEEK)) next_ += given;
    *count = given;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!data || !format() || size != data_size()) return DIERR_INVALIDPARAM;
    if (HRESULT hr = check_readable(); FAILED(hr)) return hr;
    std::memcpy(data, KeyTable(), 256);
    return DI_OK;
  }

  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override {
    if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    std::memset(instance, 0, sizeof(*instance));
    instance->dwSize = sizeof(DIDEVICEINSTANCEA);
    instance->guidInstance = GUID_SysKeyboard;
    instance->guidProduct = GUID_SysKeyboard;
    instance->dwDevType = DI8DEVTYPE_KEYBOARD | DI8DEVTYPEKEYBOARD_PCENH << 8;
    CopyName(instance->tszInstanceName, MAX_PATH, "Keyboard");
    CopyName(instance->tszProductName, MAX_PATH, "Keyboard");
    return DI_OK;
  }

  // The key table is kept from events, so there is nothing to poll.
  HRESULT Poll() override {
    // There is no work to do, but a lost or missing acquisition must still be reported.
    HRESULT hr = check_readable();
    return FAILED(hr) ? hr : DI_NOEFFECT;
  }

 protected:
  bool accepts_format(const DIDATAFORMAT* format) const override { return format == &c_dfDIKeyboard; }
  // Changes made while the device was not acquired are not its to give.
  void on_acquired() override { next_ = KeyChangeCount(); }
  // The system keyboard cannot be taken exclusively in the background.
  bool accepts_level(DWORD flags) const override {
    return !((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND));
  }

 private:
  // Must pass before a header is cast to DIPROPDWORD: it proves the declared size, and that the
  // property is meant for the whole device.
  static bool addresses_device(const DIPROPHEADER& header) {
    return header.dwSize == sizeof(DIPROPDWORD) && header.dwHeaderSize == sizeof(DIPROPHEADER) &&
           header.dwHow == DIPH_DEVICE && header.dwObj == 0;
  }

  // 0 means unbuffered, and GetDeviceData then returns DIERR_NOTBUFFERED until SetProperty gives a
  // size.
  DWORD buffer_size_ = 0;
  uint32_t next_ = 0;  // serial of the next change to give
};

}  // namespace

// The new device starts with one reference, which belongs to the caller.
IDirectInputDevice8A* CreateKeyboardDevice() { return new keyboard_device_t(); }

}  // namespace platform::input
