// The system keyboard: the layer's key table, by DirectInput code.
#include <cstring>

#include "platform/dinput/backend/dinput_device.h"
#include "platform/dinput/backend/input_events.h"

namespace platform::input {
namespace {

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
    if (flags != DIDFT_ALL && (flags & DIDFT_BUTTON) == 0) return DI_OK;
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

  HRESULT GetProperty(DIPROPID, DIPROPHEADER* header) override {
    return header ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
  }
  HRESULT SetProperty(DIPROPID, const DIPROPHEADER* header) override {
    return header ? DIERR_UNSUPPORTED : DIERR_INVALIDPARAM;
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
    HRESULT hr = check_readable();
    return FAILED(hr) ? hr : DI_NOEFFECT;
  }

 protected:
  bool accepts_format(const DIDATAFORMAT* format) const override { return format == &c_dfDIKeyboard; }
  // The system keyboard cannot be taken exclusively in the background.
  bool accepts_level(DWORD flags) const override {
    return !((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND));
  }
};

}  // namespace

IDirectInputDevice8A* CreateKeyboardDevice() { return new keyboard_device_t(); }

}  // namespace platform::input
