/*
 * Implements the DirectInput entry point: DirectInput8Create checks the request, brings up the
 * input layer and hands out a reference-counted object that lists, opens and checks devices. That
 * object keeps no device state of its own. The system keyboard is recognised by its GUID and
 * answered here, while other GUIDs go to the joystick and pad functions. Enumeration reports the
 * keyboard before the pads, through one callback that can end the listing early. The GUIDs, data
 * formats and error names that callers need are defined alongside.
 */
#include "platform/dinput/dinput.h"

#include <array>
#include <cstdio>

#include "platform/dinput/backend/dinput_device.h"
#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/backend/pad_catalog.h"

const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {
    0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Devices know the formats by address and need only the data size; the
// object lists of the originals are not used.
constexpr DWORD DIDF_ABSAXIS = 0x00000001;
constexpr DWORD DIDF_RELAXIS = 0x00000002;
// The object count is 0 and the list null in each format, so the data size is the only layout
// information: 256 here is one byte per key code.
const DIDATAFORMAT c_dfDIKeyboard = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE2), 0, nullptr};

// The result is a string literal for a listed code, otherwise text in a per-thread buffer. The
// caller must not free it.
const char* DIGetErrorName(HRESULT result) {
  struct name_t {
    HRESULT code;
    const char* name;
  };
  // Where DirectInput gives one value several names, the one the device calls
  // mean in practice comes first.
  static constexpr name_t kNames[] = {
      {DI_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {DI_POLLEDDEVICE, "DI_POLLEDDEVICE"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
      {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
      {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
      {DIERR_UNPLUGGED, "DIERR_UNPLUGGED"},
      {DIERR_INVALIDPARAM, "E_INVALIDARG"},
      {DIERR_NOINTERFACE, "E_NOINTERFACE"},
      {DIERR_GENERIC, "E_FAIL"},
      {DIERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {DIERR_UNSUPPORTED, "E_NOTIMPL"},
      {E_POINTER, "E_POINTER"},
      {E_HANDLE, "E_HANDLE"},
      {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
      {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION"},
      {DIERR_BADDRIVERVER, "DIERR_BADDRIVERVER"},
      {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
      {DIERR_NOTFOUND, "DIERR_NOTFOUND"},
      {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED"},
      {DIERR_ALREADYINITIALIZED, "DIERR_ALREADYINITIALIZED"},
      {DIERR_NOAGGREGATION, "DIERR_NOAGGREGATION"},
  };
  // The first match wins, so moving an entry changes the name reported for a value that appears
  // more than once.
  for (const name_t& n : kNames)
    if (n.code == result) return n.name;
  // The fallback text takes 11 bytes with its terminator, as in "0x80040200". The next unlisted
  // code on the same thread overwrites it, so copy it to keep it.
  thread_local char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%08X", static_cast<uint32_t>(result));
  return buffer;
}

namespace platform::input {
namespace {

class direct_input_t final : public IDirectInput8A {
 public:
  ULONG AddRef() override { return ++refs_; }
  // The count is copied to a local because refs_ no longer exists after the delete. The private
  // destructor makes this the way to destroy the object.
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Any GUID but the keyboard's, GUID_SysMouse included, goes to CreateJoystickDevice, whose
  // result is returned unchanged. `result` starts unset, so that function must write it on success
  // and failure alike.
  HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, void* outer) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (IsEqualGUID(instance, GUID_SysKeyboard)) {
      *device = CreateKeyboardDevice();
      return DI_OK;
    }
    HRESULT result;
    *device = CreateJoystickDevice(instance, &result);
    return result;
  }

  HRESULT EnumDevices(DWORD device_type, LPDIENUMDEVICESCALLBACKA callback, void* context,
                      DWORD flags) override {
    // Bits 0 and 12 to 15 are accepted but do not alter the listing; any other bit, such as 0x2,
    // is refused.
    if (!callback || (flags & ~0x0000F001u) != 0) return DIERR_INVALIDPARAM;
    bool keyboard = false, pads = false;
    DWORD only_type = 0;
    switch (device_type) {
      case DI8DEVCLASS_ALL:
        keyboard = pads = true;
        break;
      case DI8DEVCLASS_KEYBOARD:
        keyboard = true;
        break;
      case DI8DEVCLASS_GAMECTRL:
        pads = true;
        break;
      // Valid classes with nothing to list: the call returns DI_OK without running the callback.
      case DI8DEVCLASS_DEVICE:
      case DI8DEVCLASS_POINTER:
        break;
      default:
        if (device_type < DI8DEVTYPE_DEVICE || device_type > DI8DEVTYPE_SUPPLEMENTAL)
          return DIERR_INVALIDPARAM;
        keyboard = device_type == DI8DEVTYPE_KEYBOARD;
        // Every single type but the keyboard walks the pads, and only_type then drops those of
        // another type.
        pads = !keyboard;
        only_type = device_type;
        break;
    }
    DIDEVICEINSTANCEA instance;
    if (keyboard) {
      IDirectInputDevice8A* device = CreateKeyboardDevice();
      instance.dwSize = sizeof(instance);
      device->GetDeviceInfo(&instance);
      // The description is already copied into `instance`, so the temporary device can go before
      // the callback runs.
      device->Release();
      // Stopping here skips the pads too, and still counts as success.
      if (callback(&instance, context) == DIENUM_STOP) return DI_OK;
    }
    if (pads) {
      std::array<pad_entry_t, kMaxPads> list;
      size_t n = ListPads(list.data(), list.size());
      for (size_t i = 0; i < n; ++i) {
        DescribePad(list[i], &instance);
        // dwDevType carries a subtype above the type byte, so only the extracted type can be
        // compared with only_type.
        if (only_type != 0 && GET_DIDEVICE_TYPE(instance.dwDevType) != only_type) continue;
        if (callback(&instance, context) == DIENUM_STOP) break;
      }
    }
    return DI_OK;
  }

  HRESULT GetDeviceStatus(REFGUID instance) override {
    if (IsEqualGUID(instance, GUID_SysKeyboard)) return DI_OK;
    pad_entry_t entry;
    return FindPad(instance, &entry) ? DI_OK : DIERR_DEVICENOTREG;
  }

 private:
  ~direct_input_t() override = default;
  // Starts at 1 for the creator: DirectInput8Create passes that reference to its caller without an
  // AddRef.
  ULONG refs_ = 1;
};

}  // namespace
}  // namespace platform::input

// `*out` is cleared before the other checks, so it is null after any failure that follows. The
// version must equal DIRECTINPUT_VERSION: a lower one is reported as old, a higher one as beta.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID interface_id, void** out, void* outer) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!IsEqualGUID(interface_id, IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  // Comes after the argument checks, so a refused request does not start the input layer.
  if (!platform::input::EnsureInputLayer()) return DIERR_GENERIC;
  *out = static_cast<IDirectInput8A*>(new platform::input::direct_input_t());
  return DI_OK;
}
