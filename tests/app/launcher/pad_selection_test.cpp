// The pad choice of the environment page: the lists built from the XInput
// ports and the DirectInput game controllers, the stored identity found
// again, and the three settings written as the user changes them.
#include "app/launcher/pad_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/launcher/launcher_environment.h"
#include "app/resources/launcher_templates.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace pad_selection_test {

namespace dlg = platform::dialog;

// Combo texts come back as code page 932 bytes while this source is UTF-8, so an expected Japanese
// text has to pass through here before it is compared.
std::string Cp932(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// The number goes into both the first field and the first byte of the last one, so Instance(3)
// starts with 0x10000003 and its tail with 3. Two pads with different numbers never compare equal.
GUID Instance(uint8_t n) { return GUID{0x10000000u + n, 0x1111, 0x2222, {n, 1, 2, 3, 4, 5, 6, 7}}; }

// SetUp fills this by position, so the field order matters: {Instance(1), "Stick B", DI_OK, DI_OK,
// 7} is a pad that can be created and reports joystick id 7.
struct fake_pad_t {
  GUID instance;
  const char* name;
  HRESULT create = DI_OK;     // CreateDevice's result
  HRESULT id_result = DI_OK;  // DIPROP_JOYSTICKID's result
  DWORD joystick_id = 0;
};

// A device that can only tell its joystick id. The other device calls return E_NOTIMPL, so code
// that starts to depend on one of them sees a failure here. It deletes itself at the last Release
// and therefore has to live on the heap.
class fake_device_t final : public IDirectInputDevice8A {
 public:
  explicit fake_device_t(const fake_pad_t& pad) : pad_(pad) {}
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is copied first because the member no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetCapabilities(DIDEVCAPS*) override { return E_NOTIMPL; }
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetProperty(DIPROPID property, DIPROPHEADER* header) override {
    // The header must announce a whole DIPROPDWORD and ask about the device itself. The size check
    // is what makes the cast below valid, since dwData lies behind the header.
    if (property != DIPROP_JOYSTICKID || header->dwHow != DIPH_DEVICE ||
        header->dwSize != sizeof(DIPROPDWORD))
      return DIERR_INVALIDPARAM;
    // A failing id leaves the caller's dwData as it was, so the caller has to look at the result
    // before using the number.
    if (FAILED(pad_.id_result)) return pad_.id_result;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = pad_.joystick_id;
    return DI_OK;
  }
  HRESULT SetProperty(DIPROPID, const DIPROPHEADER*) override { return E_NOTIMPL; }
  HRESULT Acquire() override { return E_NOTIMPL; }
  HRESULT Unacquire() override { return E_NOTIMPL; }
  HRESULT GetDeviceState(DWORD, void*) override { return E_NOTIMPL; }
  HRESULT GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return E_NOTIMPL; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA*) override { return E_NOTIMPL; }
  HRESULT Poll() override { return E_NOTIMPL; }

 private:
  // A copy, so reordering or replacing the pads of the input object does not change a device
  // already handed out.
  fake_pad_t pad_;
  // The first reference belongs to whoever called CreateDevice.
  ULONG references_ = 1;
};

// Attached game controllers, in enumeration order; counts what it was asked.
class fake_input_t final : public IDirectInput8A {
 public:
  std::vector<fake_pad_t> pads;
  DWORD enumerated_class = 0;
  DWORD enumerated_flags = 0;

  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  // Pads are matched by GUID and not by position. On a failure the device pointer is not written,
  // so the result has to be checked first.
  HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, void*) override {
    for (const fake_pad_t& pad : pads) {
      if (pad.instance != instance) continue;
      if (FAILED(pad.create)) return pad.create;
      *device = new fake_device_t(pad);
      return DI_OK;
    }
    return DIERR_DEVICENOTREG;
  }
  // Notes the class and flags for the tests, then calls back once per pad until the callback asks
  // to stop. Broken pads are reported as well; their failure shows only in CreateDevice or
  // GetProperty.
  HRESULT EnumDevices(DWORD device_class, LPDIENUMDEVICESCALLBACKA callback, void* context,
                      DWORD flags) override {
    enumerated_class = device_class;
    enumerated_flags = flags;
    for (const fake_pad_t& pad : pads) {
      // The structure lives for one callback only, so a callback has to copy what it wants to
      // keep. Apart from size, GUID and name its fields are zero.
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      instance.guidInstance = pad.instance;
      std::snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "%s", pad.name);
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT GetDeviceStatus(REFGUID) override { return DI_OK; }

  // Starts at 1 for the fixture's own hold. The object is a fixture member, so Release only counts
  // and never deletes.
  ULONG references = 1;
};

class PadSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    dlg::ResetDialogs();
    dlg::UseDisplay(false);
    RegisterLauncherDialogTemplates();
    // Ports 0 and 2 answer, port 1 has nothing plugged in, port 3 fails.
    port_results_ = {ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED, ERROR_SUCCESS, ERROR_BAD_ARGUMENTS};
    // Both lambdas reach into this fixture, so TearDown has to replace the source before the
    // fixture is gone.
    SetPadSource({[this](DWORD port, DWORD flags, XINPUT_CAPABILITIES* caps) {
                    EXPECT_EQ(flags, XINPUT_FLAG_GAMEPAD);
                    *caps = XINPUT_CAPABILITIES{};
                    // Results are looked up at the time of the call, so a test can assign new ones
                    // and refill. Asking for a port above 3 throws instead of reading past the
                    // end.
                    return port_results_.at(port);
                  },
                  [this](IDirectInput8A** out) {
                    // The caller gets a reference of its own to release, which lets a test spot a
                    // leak by the final count.
                    ++input_.references;
                    *out = &input_;
                    return DI_OK;
                  }});
    // The ids run against the enumeration order, Stick B with 7 before Stick A with 2, so that
    // sorting by id is visible in the list.
    input_.pads = {
        {Instance(1), "Stick B", DI_OK, DI_OK, 7},
        {Instance(2), "Broken", E_FAIL, DI_OK, 1},
        {Instance(3), "Stick A", DI_OK, DI_OK, 2},
        {Instance(4), "No id", DI_OK, E_FAIL, 0},
    };
    // This page has no dialog procedure: tests using it call the fill and refresh functions
    // themselves.
    page_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), nullptr, nullptr, 0);
  }
  void TearDown() override {
    dlg::ResetDialogs();
    SetPadSource({});
    // The two lists are global and would otherwise carry their entries into the next test.
    XInputPadList.clear();
    DirectInputPadList.clear();
    platform::registry_reset();
  }

  static bool Stored(const char* name) { return RegistryValueExists("main", name) != 0; }
  static DWORD Dword(const char* name) {
    // The odd start value keeps a read that writes nothing from passing for a stored 0 or 1.
    DWORD value = 0xDEAD;
    ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, nullptr);
    return value;
  }
  std::vector<std::string> Devices() const {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(page_, IDC_ENV_PAD_DEVICE, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer size, so the buffer has to be larger than the longest
      // entry.
      char text[300] = {};
      SendDlgItemMessageA(page_, IDC_ENV_PAD_DEVICE, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  std::string SelectedDevice() const {
    const LRESULT at = SendDlgItemMessageA(page_, IDC_ENV_PAD_DEVICE, CB_GETCURSEL, 0, 0);
    const auto items = Devices();
    // With nothing selected the index is CB_ERR, which is negative, and the result is an empty
    // string.
    return at >= 0 && static_cast<size_t>(at) < items.size() ? items[static_cast<size_t>(at)] : "";
  }

  scoped_home_t home_;
  std::vector<DWORD> port_results_;
  fake_input_t input_;
  HWND page_ = nullptr;
};

TEST_F(PadSelectionTest, AutomaticModeLeavesTheDeviceListEmptyAndPadStateUnwritten) {
  FillPadModeList(page_);
  EXPECT_EQ(IsDlgButtonChecked(page_, IDC_ENV_PAD_ENABLE), BST_CHECKED);
  EXPECT_TRUE(dlg::ControlEnabled(page_, IDC_ENV_PAD_MODE));
  EXPECT_EQ(dlg::ControlText(page_, IDC_ENV_PAD_MODE), Cp932("自動"));
  EXPECT_FALSE(dlg::ControlEnabled(page_, IDC_ENV_PAD_DEVICE));
  EXPECT_TRUE(Devices().empty());
  EXPECT_FALSE(Stored("PadState"));
  // The field keeps its initial 0 only if EnumDevices was never called.
  EXPECT_EQ(input_.enumerated_class, 0u);  // nothing enumerated
}

TEST_F(PadSelectionTest, ChoosingByHandListsPortsThenControllersByJoystickId) {
  WriteRegistryDword(1, "main", "PadState");
  FillPadModeList(page_);
  const std::string connected = Cp932("XInput: Port %d　接続中");
  const std::string idle = Cp932("XInput: Port %d　");
  // The format is already code page 932 when it is expanded. That works because the byte of '%' is
  // never the second half of a double-byte character.
  auto port = [](const std::string& format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), n);
    return std::string(text);
  };
  // Port 4 failed for another reason than "not connected"; "Broken" cannot be
  // created and "No id" has no joystick id.
  EXPECT_EQ(Devices(), (std::vector<std::string>{port(connected, 1), port(idle, 2), port(connected, 3),
                                                 "Stick A", "Stick B", Cp932("選択してください")}));
  EXPECT_EQ(SelectedDevice(), Cp932("選択してください"));
  EXPECT_TRUE(dlg::ControlEnabled(page_, IDC_ENV_PAD_DEVICE));
  EXPECT_EQ(input_.enumerated_class, DI8DEVCLASS_GAMECTRL);
  EXPECT_EQ(input_.enumerated_flags, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(input_.references, 1u);  // the interface was released
  EXPECT_EQ(Dword("PadState"), 1u);
}

TEST_F(PadSelectionTest, StoredIdentitiesAreFoundAgainWhereverTheyAre) {
  WriteRegistryDword(1, "main", "PadState");
  uint8_t guid[16];
  GuidToBytes(Instance(1), guid);
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_BINARY, guid, sizeof guid);
  FillPadModeList(page_);
  EXPECT_EQ(SelectedDevice(), "Stick B");

  // The same device moved to the front of the enumeration is still found.
  std::swap(input_.pads[0], input_.pads[3]);
  RefreshPadLists(page_);
  EXPECT_EQ(SelectedDevice(), "Stick B");

  // The stored port counts from 0 and the label from 1, so a stored 2 has to select "Port 3".
  const DWORD port = 2;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_DWORD, &port, 4);
  RefreshPadLists(page_);
  char text[64];
  std::snprintf(text, sizeof text, Cp932("XInput: Port %d　接続中").c_str(), 3);
  EXPECT_EQ(SelectedDevice(), text);
}

TEST_F(PadSelectionTest, PageCommandsWriteTheThreeSettings) {
  HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), nullptr,
                                 &EnvironmentPageProc, 0);
  ASSERT_NE(page, nullptr);
  // Devices() reads page_, so it has to point at the page that has the real procedure.
  page_ = page;
  // "選ぶ" stores 1 and lists the devices.
  ASSERT_TRUE(dlg::UserSelect(page, IDC_ENV_PAD_MODE, 1));
  EXPECT_EQ(Dword("PadState"), 1u);
  ASSERT_FALSE(Devices().empty());
  // Picking "Stick A" stores its instance GUID as 16 bytes.
  const auto items = Devices();
  // With three ports listed first, "Stick A" is at index 3.
  const auto at = std::find(items.begin(), items.end(), "Stick A") - items.begin();
  ASSERT_TRUE(dlg::UserSelect(page, IDC_ENV_PAD_DEVICE, static_cast<int>(at)));
  const pad_identity_t identity = LoadPadIdentity(true);
  EXPECT_EQ(identity.kind, kPadDirectInput);
  EXPECT_EQ(GuidFromBytes(identity.data), Instance(3));
  // Picking a port stores the port.
  ASSERT_TRUE(dlg::UserSelect(page, IDC_ENV_PAD_DEVICE, 1));
  EXPECT_EQ(LoadPadIdentity(true).kind, kPadXInputPort);
  // Index 1 is the port labelled 2. It has nothing plugged in and can be chosen all the same.
  EXPECT_EQ(LoadPadIdentity(true).port, 1);
  // The placeholder is not an entry: nothing more is stored.
  EXPECT_FALSE(SavePadIdentity(0));
  // Pads off: stored, the mode list disabled.
  ASSERT_TRUE(dlg::UserClick(page, IDC_ENV_PAD_ENABLE));
  EXPECT_EQ(Dword("PadEnable"), 0u);
  EXPECT_FALSE(dlg::ControlEnabled(page, IDC_ENV_PAD_MODE));
  EXPECT_FALSE(dlg::ControlEnabled(page, IDC_ENV_PAD_DEVICE));
}

TEST_F(PadSelectionTest, SavesKeepDefaultsUnwrittenAndDeleteRemovesAll) {
  // Saving a default reports success although no value is created.
  EXPECT_TRUE(SavePadEnable(true));
  EXPECT_TRUE(SavePadState(0));
  EXPECT_FALSE(Stored("PadEnable"));
  EXPECT_FALSE(Stored("PadState"));
  // False differs from the default and is written. The following true must then replace it, or the
  // stored 0 would stay in force.
  EXPECT_TRUE(SavePadEnable(false));
  EXPECT_TRUE(SavePadEnable(true));  // a stored value is always overwritten
  EXPECT_EQ(Dword("PadEnable"), 1u);
  EXPECT_TRUE(SavePadState(1));
  const DWORD port = 3;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_DWORD, &port, 4);
  DeletePadSettings();
  EXPECT_FALSE(Stored("PadEnable"));
  EXPECT_FALSE(Stored("PadState"));
  EXPECT_FALSE(Stored("PadIdentity"));
}

TEST_F(PadSelectionTest, IdentityKindsFollowTheStoredSize) {
  EXPECT_EQ(LoadPadIdentity(false).kind, kPadNotAsked);
  EXPECT_EQ(LoadPadIdentity(true).kind, kPadNothingStored);
  // Eight bytes fit neither a port (4) nor a GUID (16), so the value counts as nothing stored.
  const uint8_t odd[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_BINARY, odd, sizeof odd);
  EXPECT_EQ(LoadPadIdentity(true).kind, kPadNothingStored);
  const DWORD port = 2;
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_DWORD, &port, 4);
  const pad_identity_t identity = LoadPadIdentity(true);
  EXPECT_EQ(identity.kind, kPadXInputPort);
  EXPECT_EQ(identity.port, 2);
}

TEST_F(PadSelectionTest, FourPortsAreListedWhenNoneFailsAndAFailedInterfaceEmptiesTheControllers) {
  port_results_ = {ERROR_DEVICE_NOT_CONNECTED, ERROR_DEVICE_NOT_CONNECTED, ERROR_DEVICE_NOT_CONNECTED,
                   ERROR_SUCCESS};
  WriteRegistryDword(1, "main", "PadState");
  FillPadModeList(page_);
  EXPECT_EQ(XInputPadList.size(), 4u);
  // Of the four pads, only the two sticks can be created and have an id.
  EXPECT_EQ(DirectInputPadList.size(), 2u);
  SetPadSource({[](DWORD, DWORD, XINPUT_CAPABILITIES*) { return DWORD{ERROR_DEVICE_NOT_CONNECTED}; },
                [](IDirectInput8A** out) {
                  *out = nullptr;
                  return E_FAIL;
                }});
  RefreshPadLists(page_);
  // The list held two entries before this refresh, so a failed interface has to clear the old ones
  // and not just add none.
  EXPECT_TRUE(DirectInputPadList.empty());
  EXPECT_EQ(Devices().size(), 5u);  // four ports and the placeholder
}

}  // namespace pad_selection_test
