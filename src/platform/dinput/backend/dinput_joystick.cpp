// A game controller: one SDL joystick read as DirectInput reads a HID pad,
// with per-axis range, dead zone and saturation.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/base/text_codec.h"
#include "platform/dinput/backend/dinput_device.h"
#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/backend/pad_catalog.h"

namespace platform::input {
namespace {

// Axes beyond the six named ones become the two sliders.
constexpr int kMaxAxes = 8;
// These limits match the button and hat arrays of DIJOYSTATE2, so the loops that fill the state
// cannot run past them.
constexpr int kMaxButtons = 128;
constexpr int kMaxPovs = 4;

// The index must be 0 to 7; it is not checked here. Both sliders share one GUID, so only the
// offset or the instance number tells them apart.
const GUID* axis_guid(int index) {
  static const GUID* const kGuids[kMaxAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                               &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
  return kGuids[index];
}

// Offsets of the axes inside DIJOYSTATE and DIJOYSTATE2 (the same for both).
constexpr DWORD axis_offset(int index) { return static_cast<DWORD>(index) * 4; }
// Eight 4-byte axis values come first (8 * 4 = 32), then four 4-byte hats (32 + 4 * 4 = 48), then
// one byte for each button.
constexpr DWORD kPovOffset = 32;
constexpr DWORD kButtonOffset = 48;

const char* const kAxisNames[kMaxAxes] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                          "Y Rotation", "Z Rotation", "Slider", "Slider"};

// The settings of one axis, changed through SetProperty and applied by scale_axis at each read.
// The defaults have no dead zone and reach the end of the range only at full deflection.
struct axis_t {
  LONG min = 0;
  LONG max = 65535;  // DirectInput's default range
  DWORD dead_zone = 0;
  DWORD saturation = 10000;
};

// Gives hundredths of a degree clockwise from up, so right is 9000. A centred hat, or a
// combination that is no direction, gives all bits set, as 0 already means up.
DWORD pov_from_hat(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return 0xFFFFFFFFu;
  }
}

// SDL's -32768..32767 onto the axis range, with the dead zone and the
// saturation as fractions (of 10000) of the deflection from the centre.
LONG scale_axis(Sint16 raw, const axis_t& axis) {
  // Maps -32768 to -1 and 32767 to +1. A raw 0 lands a hair above 0, because the SDL range has no
  // exact middle.
  double t = (static_cast<double>(raw) + 32768.0) / 65535.0 * 2.0 - 1.0;
  double magnitude = std::fabs(t);
  double dead = axis.dead_zone / 10000.0, saturation = axis.saturation / 10000.0;
  // Testing the dead zone first settles overlapping settings: with dead zone 5000 and saturation
  // 3000, a magnitude of 0.4 gives 0 and 0.6 gives 1.
  if (magnitude <= dead) {
    magnitude = 0.0;
  } else if (magnitude >= saturation) {
    magnitude = 1.0;
  } else {
    // Here dead < magnitude < saturation, so the divisor is above zero. Movement starts from 0 at
    // the edge of the dead zone instead of jumping: with dead zone 2000 and saturation 10000, 0.6
    // becomes (0.6 - 0.2) / 0.8 = 0.5.
    magnitude = (magnitude - dead) / (saturation - dead);
  }
  t = t < 0 ? -magnitude : magnitude;
  // Computed in double because max - min can exceed what a LONG holds.
  double half = (static_cast<double>(axis.max) - static_cast<double>(axis.min)) / 2.0;
  double centre = (static_cast<double>(axis.max) + static_cast<double>(axis.min)) / 2.0;
  // Adding 0.5 before the floor rounds to the nearest whole value, halves upward. On the default
  // range a stick in its dead zone gives 32767.5 + 0.5 = 32768, and full left gives 0.
  double v = std::floor(centre + t * half + 0.5);
  return static_cast<LONG>(std::clamp(v, static_cast<double>(axis.min), static_cast<double>(axis.max)));
}

// Pads with a game controller mapping are game pads; SDL's own guess names
// the rest.
DWORD PadDeviceType(bool is_controller, SDL_JoystickType type) {
  // The main type sits in the low byte and the subtype in the next one; the shift binds tighter
  // than the bitwise or. The controller test comes first, so a mapped pad counts as a game pad
  // even when SDL calls it a wheel.
  DWORD dev_type;
  if (is_controller || type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    dev_type = DI8DEVTYPE_GAMEPAD | DI8DEVTYPEGAMEPAD_STANDARD << 8;
  } else if (type == SDL_JOYSTICK_TYPE_WHEEL) {
    dev_type = DI8DEVTYPE_DRIVING | 1 << 8;
  } else if (type == SDL_JOYSTICK_TYPE_FLIGHT_STICK || type == SDL_JOYSTICK_TYPE_THROTTLE) {
    dev_type = DI8DEVTYPE_FLIGHT | 1 << 8;
  } else {
    dev_type = DI8DEVTYPE_JOYSTICK | DI8DEVTYPEJOYSTICK_STANDARD << 8;
  }
  return dev_type | DIDEVTYPE_HID;
}

// Lets GetDeviceState store axis i by index; the order must agree with axis_guid and axis_offset.
constexpr LONG DIJOYSTATE2::*kNamedAxes[6] = {&DIJOYSTATE2::lX,  &DIJOYSTATE2::lY,  &DIJOYSTATE2::lZ,
                                              &DIJOYSTATE2::lRx, &DIJOYSTATE2::lRy, &DIJOYSTATE2::lRz};

// One opened pad. It owns the SDL handle from construction until the last Release, and adds the
// axis settings and the state layout to the acquisition rules of the base class. Object ids and
// offsets given out by EnumObjects are the ones axes_addressed accepts for properties.
class joystick_device_t final : public device_base_t {
 public:
  joystick_device_t(SDL_Joystick* joystick, const pad_entry_t& entry) : joystick_(joystick), entry_(entry) {
    axes_ = std::min(SDL_JoystickNumAxes(joystick), kMaxAxes);
    buttons_ = std::min(SDL_JoystickNumButtons(joystick), kMaxButtons);
    povs_ = std::min(SDL_JoystickNumHats(joystick), kMaxPovs);
    // SDL answers a negative count on failure; raising it to 0 keeps the loops and the casts to
    // DWORD right.
    axes_ = std::max(axes_, 0);
    buttons_ = std::max(buttons_, 0);
    povs_ = std::max(povs_, 0);
    const char* name = SDL_JoystickName(joystick);
    name_ = utf8_to_cp932(name ? name : "Game Controller");
    dev_type_ = PadDeviceType(entry.is_controller, SDL_JoystickGetType(joystick));
  }

  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    // Asked afresh on each call, so an unplugged pad still answers here, only without the attached
    // flag.
    caps->dwFlags = SDL_JoystickGetAttached(joystick_) ? DIDC_ATTACHED : 0;
    caps->dwDevType = dev_type_;
    caps->dwAxes = static_cast<DWORD>(axes_);
    caps->dwButtons = static_cast<DWORD>(buttons_);
    caps->dwPOVs = static_cast<DWORD>(povs_);
    caps->dwFirmwareRevision = SDL_JoystickGetFirmwareVersion(joystick_);
    caps->dwHardwareRevision = SDL_JoystickGetProductVersion(joystick_);
    return DI_OK;
  }

  // Reports axes, then hats, then buttons, passing over the types the flags leave out. A callback
  // that stops the enumeration still makes the call succeed.
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    auto wanted = [flags](DWORD type) { return flags == DIDFT_ALL || (DIDFT_GETTYPE(type) & flags) != 0; };
    // One record is reused for all the reports, so a callback that wants to keep an object must
    // copy it.
    DIDEVICEOBJECTINSTANCEA object;
    auto report = [&](const GUID& guid, DWORD offset, DWORD type, DWORD object_flags, const char* name) {
      std::memset(&object, 0, sizeof(object));
      object.dwSize = sizeof(object);
      object.guidType = guid;
      object.dwOfs = offset;
      object.dwType = type;
      object.dwFlags = object_flags;
      CopyName(object.tszName, sizeof(object.tszName), name);
      return callback(&object, context) != DIENUM_STOP;
    };
    for (int i = 0; i < axes_; ++i) {
      // The instance number is the axis index, which axes_addressed takes out again for DIPH_BYID.
      DWORD type = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
      if (wanted(type) && !report(*axis_guid(i), axis_offset(i), type, DIDOI_ASPECTPOSITION, kAxisNames[i]))
        return DI_OK;
    }
    for (int i = 0; i < povs_; ++i) {
      DWORD type = DIDFT_POV | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
      if (wanted(type) && !report(GUID_POV, kPovOffset + 4 * static_cast<DWORD>(i), type, 0, "Hat Switch"))
        return DI_OK;
    }
    for (int i = 0; i < buttons_; ++i) {
      DWORD type = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(static_cast<DWORD>(i));
      if (wanted(type) && !report(GUID_Button, kButtonOffset + static_cast<DWORD>(i), type, 0, "Button"))
        return DI_OK;
    }
    return DI_OK;
  }

  HRESULT GetProperty(DIPROPID property, DIPROPHEADER* header) override {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (property == DIPROP_JOYSTICKID) {
      if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
      // The pad is looked up again by its instance GUID, because SDL device indices shift as pads
      // come and go and the one kept in entry_ may be out of date.
      pad_entry_t now;
      if (!FindPad(entry_.instance, &now)) return DIERR_UNPLUGGED;
      reinterpret_cast<DIPROPDWORD*>(header)->dwData = static_cast<DWORD>(now.device_index);
      return DI_OK;
    }
    if (property == DIPROP_RANGE || property == DIPROP_DEADZONE || property == DIPROP_SATURATION) {
      int first, last;
      if (HRESULT hr = axes_addressed(*header, &first, &last); FAILED(hr)) return hr;
      // A device-wide query answers from the first axis.
      const axis_t& axis = axis_[first];
      if (property == DIPROP_RANGE) {
        // The size is checked before the header is treated as the larger structure, so nothing is
        // written past what the caller declared.
        if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
        auto* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = axis.min;
        range->lMax = axis.max;
      } else {
        if (header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
        reinterpret_cast<DIPROPDWORD*>(header)->dwData =
            property == DIPROP_DEADZONE ? axis.dead_zone : axis.saturation;
      }
      return DI_OK;
    }
    return DIERR_UNSUPPORTED;
  }

  // Every check comes before the first write, so a refused call leaves all axes as they were.
  // Nothing here asks whether the device is acquired; a new setting counts from the next read.
  HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (property != DIPROP_RANGE && property != DIPROP_DEADZONE && property != DIPROP_SATURATION)
      return DIERR_UNSUPPORTED;
    int first, last;
    if (HRESULT hr = axes_addressed(*header, &first, &last); FAILED(hr)) return hr;
    if (property == DIPROP_RANGE) {
      if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
      auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
      // An empty or reversed range is refused, which also keeps the bounds of the clamp in
      // scale_axis in order.
      if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
      for (int i = first; i <= last; ++i) {
        axis_[i].min = range->lMin;
        axis_[i].max = range->lMax;
      }
    } else {
      if (header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
      DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
      if (value > 10000) return DIERR_INVALIDPARAM;
      // The conditional yields the member itself, not a copy, so the assignment goes to whichever
      // of the two the property names.
      for (int i = first; i <= last; ++i)
        (property == DIPROP_DEADZONE ? axis_[i].dead_zone : axis_[i].saturation) = value;
    }
    return DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, void* data) override {
    // Arguments are checked before check_readable, so a malformed call does not use up the single
    // DIERR_INPUTLOST report.
    if (!data || !format() || size != data_size()) return DIERR_INVALIDPARAM;
    if (HRESULT hr = check_readable(); FAILED(hr)) return hr;
    DIJOYSTATE2 state{};
    for (int i = 0; i < axes_; ++i) {
      LONG value = scale_axis(SDL_JoystickGetAxis(joystick_, i), axis_[i]);
      if (i < 6) {
        state.*kNamedAxes[i] = value;
      } else {
        // Axes 6 and 7 go to the sliders 0 and 1.
        state.rglSlider[i - 6] = value;
      }
    }
    // Hats the pad does not have must be written too: left at 0 they would read as held up.
    for (int i = 0; i < kMaxPovs; ++i)
      state.rgdwPOV[i] = i < povs_ ? pov_from_hat(SDL_JoystickGetHat(joystick_, i)) : 0xFFFFFFFFu;
    for (int i = 0; i < buttons_; ++i) state.rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    // DIJOYSTATE is the head of DIJOYSTATE2 with 32 buttons.
    std::memcpy(data, &state, size);
    return DI_OK;
  }

  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override {
    if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    FillInstance(entry_, dev_type_, name_, instance);
    return DI_OK;
  }

  // Shares the loss report with GetDeviceState: if Poll returns DIERR_INPUTLOST, the device is
  // already unacquired and the next read says DIERR_NOTACQUIRED.
  HRESULT Poll() override {
    HRESULT hr = check_readable();
    if (FAILED(hr)) return hr;
    UpdatePads();
    return DI_OK;
  }

  ~joystick_device_t() override { SDL_JoystickClose(joystick_); }

  // Static, so that DescribePad can fill the same record for a pad that has not been opened.
  static void FillInstance(const pad_entry_t& entry, DWORD dev_type, const std::string& name,
                           DIDEVICEINSTANCEA* instance) {
    std::memset(instance, 0, sizeof(*instance));
    instance->dwSize = sizeof(DIDEVICEINSTANCEA);
    instance->guidInstance = entry.instance;
    instance->guidProduct = entry.product;
    instance->dwDevType = dev_type;
    CopyName(instance->tszInstanceName, MAX_PATH, name);
    CopyName(instance->tszProductName, MAX_PATH, name);
    instance->wUsagePage = 0x01;                                                         // generic desktop
    instance->wUsage = GET_DIDEVICE_TYPE(dev_type) == DI8DEVTYPE_GAMEPAD ? 0x05 : 0x04;  // game pad, joystick
  }

 protected:
  bool accepts_format(const DIDATAFORMAT* format) const override {
    return format == &c_dfDIJoystick || format == &c_dfDIJoystick2;
  }
  bool accepts_level(DWORD) const override { return true; }
  // An unplugged pad shows as DIERR_UNPLUGGED from Acquire, but as DIERR_INPUTLOST from a read
  // that was acquired before.
  HRESULT attached() const override { return SDL_JoystickGetAttached(joystick_) ? DI_OK : DIERR_UNPLUGGED; }

 private:
  // The axes a property header names: all for DIPH_DEVICE, one by id or by
  // offset. DIERR_OBJECTNOTFOUND for a name that matches no axis.
  HRESULT axes_addressed(const DIPROPHEADER& header, int* first, int* last) const {
    // Stops here so that the device-wide case never yields a last index of -1.
    if (axes_ == 0) return DIERR_OBJECTNOTFOUND;
    switch (header.dwHow) {
      case DIPH_DEVICE:
        if (header.dwObj != 0) return DIERR_INVALIDPARAM;
        *first = 0;
        *last = axes_ - 1;
        return DI_OK;
      case DIPH_BYID: {
        DWORD index = DIDFT_GETINSTANCE(header.dwObj);
        // The type bits must name an axis as well: button 2 and axis 2 carry the same instance
        // number.
        if ((DIDFT_GETTYPE(header.dwObj) & DIDFT_AXIS) == 0 || index >= static_cast<DWORD>(axes_))
          return DIERR_OBJECTNOTFOUND;
        *first = *last = static_cast<int>(index);
        return DI_OK;
      }
      case DIPH_BYOFFSET:
        // Offset 12 is axis 3. Offset 32, the first hat, gives 8 and is refused even on a pad with
        // eight axes.
        if (header.dwObj % 4 != 0 || header.dwObj / 4 >= static_cast<DWORD>(axes_))
          return DIERR_OBJECTNOTFOUND;
        *first = *last = static_cast<int>(header.dwObj / 4);
        return DI_OK;
      default:
        return DIERR_INVALIDPARAM;
    }
  }

  SDL_Joystick* joystick_;
  // The catalogue record as it was at creation; its instance GUID is what later lookups go by.
  pad_entry_t entry_;
  std::string name_;
  DWORD dev_type_ = 0;
  int axes_ = 0, buttons_ = 0, povs_ = 0;
  // All eight exist whatever the pad has; only the first axes_ of them can be addressed or read.
  std::array<axis_t, kMaxAxes> axis_{};
};

}  // namespace

// The result is written on each path. On success the caller holds the one reference and must
// Release it, which closes the pad.
IDirectInputDevice8A* CreateJoystickDevice(const GUID& instance, HRESULT* result) {
  pad_entry_t entry;
  if (!FindPad(instance, &entry)) {
    *result = DIERR_DEVICENOTREG;
    return nullptr;
  }
  SDL_Joystick* joystick = SDL_JoystickOpen(entry.device_index);
  if (!joystick) {
    *result = DIERR_UNPLUGGED;
    return nullptr;
  }
  *result = DI_OK;
  return new joystick_device_t(joystick, entry);
}

void DescribePad(const pad_entry_t& entry, DIDEVICEINSTANCEA* instance) {
  // Enumeration describes a pad without opening it.
  DWORD type = PadDeviceType(entry.is_controller, SDL_JoystickGetDeviceType(entry.device_index));
  // Name and type are asked by device index, so the entry must come from a current look at the
  // catalogue.
  const char* name = SDL_JoystickNameForIndex(entry.device_index);
  joystick_device_t::FillInstance(entry, type, utf8_to_cp932(name ? name : "Game Controller"), instance);
}

}  // namespace platform::input
