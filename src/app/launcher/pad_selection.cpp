/*
 * Fills the launcher's pad controls from the stored settings and writes the user's choices back.
 * FillPadModeList comes first, since RefreshPadLists can only select a mode item that is already
 * in the list. When pads are on and picked by hand, a refresh queries XInput and DirectInput,
 * replaces the entry lists and attaches the entries' addresses to the device items.
 * SavePadIdentity takes such an address back and stores a port or GUID, by which the next refresh
 * finds the same pad again. A global counter keeps one refresh from running inside another.
 */
#include "app/launcher/pad_selection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/dialogs/dialog_helpers.h"
#include "framework/input/di_application.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "plib/registry.h"

namespace dlg = platform::dialog;

// Entries are held by pointer so that their addresses, used as item data, survive moving and
// sorting the vector.
std::vector<std::unique_ptr<xinput_pad_entry_t>> XInputPadList;
std::vector<std::unique_ptr<dinput_pad_entry_t>> DirectInputPadList;

namespace {

pad_source_t g_source;
// Number of live rebuild_guard_t objects; RefreshPadLists runs only at zero.
int g_rebuild_guard = 0;

// Raised for a whole rebuild; a rebuild that finds it raised does nothing.
struct rebuild_guard_t {
  rebuild_guard_t() { ++g_rebuild_guard; }
  ~rebuild_guard_t() { --g_rebuild_guard; }
  // A copy would lower the counter without having raised it, so copying is ruled out.
  rebuild_guard_t(const rebuild_guard_t&) = delete;
  rebuild_guard_t& operator=(const rebuild_guard_t&) = delete;
};

// Converts on the first call and reuses the result, so a cache must belong to one text only. The
// pointer is valid as long as the cache is left unchanged.
const char* Cp932(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache.c_str();
}

DWORD XInputCapabilities(DWORD port, DWORD flags, XINPUT_CAPABILITIES* capabilities) {
  if (g_source.xinput_capabilities) return g_source.xinput_capabilities(port, flags, capabilities);
  return XInputGetCapabilities(port, flags, capabilities);
}

HRESULT CreateDirectInput(IDirectInput8A** out) {
  if (g_source.create_direct_input) return g_source.create_direct_input(out);
  return DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<void**>(out),
                            nullptr);
}

struct enumeration_t {
  IDirectInput8A* input;
  std::vector<std::unique_ptr<dinput_pad_entry_t>>* entries;
};

BOOL AddDirectInputDevice(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* e = static_cast<enumeration_t*>(context);
  IDirectInputDevice8A* device = nullptr;
  // A device that cannot be opened is skipped; stopping here would also lose the devices after it.
  if (FAILED(e->input->CreateDevice(instance->guidInstance, &device, nullptr)) || device == nullptr)
    return DIENUM_CONTINUE;
  DIPROPDWORD id{};
  id.diph.dwSize = sizeof id;
  id.diph.dwHeaderSize = sizeof id.diph;
  // With DIPH_DEVICE the property concerns the whole device, and DirectInput then requires dwObj
  // to be 0.
  id.diph.dwObj = 0;
  id.diph.dwHow = DIPH_DEVICE;
  if (SUCCEEDED(device->GetProperty(DIPROP_JOYSTICKID, &id.diph))) {
    auto entry = std::make_unique<dinput_pad_entry_t>();
    entry->instance = *instance;
    entry->joystick_id = id.dwData;
    e->entries->push_back(std::move(entry));
  }
  // The entry holds a copy of the instance data, so the device need not stay open. Release is also
  // reached when the id could not be read, in which case no entry is added.
  device->Release();
  return DIENUM_CONTINUE;
}

void RebuildXInputList() {
  std::vector<std::unique_ptr<xinput_pad_entry_t>> entries;
  for (DWORD port = 0; port < XUSER_MAX_COUNT; ++port) {
    XINPUT_CAPABILITIES capabilities{};
    const DWORD result = XInputCapabilities(port, XINPUT_FLAG_GAMEPAD, &capabilities);
    // An empty port still gets an entry, so a port can be picked before its pad is plugged in.
    // Other errors drop the port: with results success, not connected, other error, success, the
    // list holds ports 0, 1 and 3.
    if (result != ERROR_SUCCESS && result != ERROR_DEVICE_NOT_CONNECTED) continue;
    auto entry = std::make_unique<xinput_pad_entry_t>();
    entry->capabilities = capabilities;
    entry->port = port;
    entry->connected = result == ERROR_SUCCESS;
    entries.push_back(std::move(entry));
  }
  XInputPadList = std::move(entries);
}

void RebuildDirectInputList() {
  try {
    // Collected in a local list and moved over at the end, so an exception halfway leaves the old
    // entries intact.
    std::vector<std::unique_ptr<dinput_pad_entry_t>> entries;
    IDirectInput8A* input = nullptr;
    if (SUCCEEDED(CreateDirectInput(&input)) && input != nullptr) {
      enumeration_t enumeration{input, &entries};
      input->EnumDevices(DI8DEVCLASS_GAMECTRL, AddDirectInputDevice, &enumeration, DIEDFL_ATTACHEDONLY);
      input->Release();
      // Orders by joystick id; devices with equal ids keep the order in which they were
      // enumerated.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a->joystick_id < b->joystick_id; });
    }
    // Also reached when DirectInput could not be created; the list then becomes empty instead of
    // keeping old devices.
    DirectInputPadList = std::move(entries);
  } catch (...) {
    // The previous list stays.
  }
}

// Compares addresses as plain numbers and never dereferences `data`, so 0 or an address from an
// earlier list can be passed in.
bool IsXInputEntry(LPARAM data) {
  return std::any_of(XInputPadList.begin(), XInputPadList.end(),
                     [&](const auto& e) { return reinterpret_cast<LPARAM>(e.get()) == data; });
}

bool IsDirectInputEntry(LPARAM data) {
  return std::any_of(DirectInputPadList.begin(), DirectInputPadList.end(),
                     [&](const auto& e) { return reinterpret_cast<LPARAM>(e.get()) == data; });
}

LRESULT AddItem(HWND list, const char* text, LPARAM data) {
  const LRESULT index = dlg::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // A negative index is a combo box error; there is then no item to attach data to, and callers
  // must not select it.
  if (index >= 0) dlg::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

}  // namespace

void SetPadSource(pad_source_t source) { g_source = std::move(source); }

pad_identity_t LoadPadIdentity(bool asked) {
  pad_identity_t identity;
  if (!asked) return identity;
  identity.kind = kPadNothingStored;
  DWORD size = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", main_setting::PadIdentity, identity.data,
                        sizeof identity.data, &size)) {
    // The size alone tells the kinds apart, matching the 4 and 16 bytes that SavePadIdentity
    // writes. With another size the kind stays kPadNothingStored.
    if (size == 4)
      identity.kind = kPadXInputPort;
    else if (size == 16)
      identity.kind = kPadDirectInput;
  }
  // Done for GUIDs too, where the number means nothing; check kind before using port.
  std::memcpy(&identity.port, identity.data, sizeof identity.port);
  return identity;
}

bool SavePadEnable(bool on) {
  PadEnable = on ? 1 : 0;
  return SaveSetting(main_setting::PadEnable);
}

bool SavePadState(DWORD state) {
  PadState = static_cast<int32_t>(state);
  return SaveSetting(main_setting::PadState);
}

bool SavePadIdentity(LPARAM entry) {
  // The lookup must come before the cast, because only an address found in the current lists may
  // be dereferenced.
  if (IsXInputEntry(entry)) {
    const DWORD port = reinterpret_cast<const xinput_pad_entry_t*>(entry)->port;
    return WriteRegistryValue(HKEY_CURRENT_USER, "main", main_setting::PadIdentity, REG_DWORD, &port, 4) != 0;
  }
  if (IsDirectInputEntry(entry)) {
    uint8_t bytes[16];
    GuidToBytes(reinterpret_cast<const dinput_pad_entry_t*>(entry)->instance.guidInstance, bytes);
    return WriteRegistryValue(HKEY_CURRENT_USER, "main", main_setting::PadIdentity, REG_BINARY, bytes,
                              sizeof bytes) != 0;
  }
  return false;
}

void DeletePadSettings() {
  ForgetSetting(main_setting::PadEnable);
  ForgetSetting(main_setting::PadState);
  DeleteRegistryValue(HKEY_CURRENT_USER, "main", main_setting::PadIdentity);
}

void FillPadModeList(HWND page) {
  static std::string automatic, chosen;
  {
    // The inner block ends the guard before RefreshPadLists is called; with it still raised, that
    // call would return at once.
    rebuild_guard_t guard;
    HWND modes = GetDlgItem(page, IDC_ENV_PAD_MODE);
    if (modes != nullptr) {
      dlg::SendMessageA(modes, CB_RESETCONTENT, 0, 0);
      AddItem(modes, Cp932("自動", automatic), 0);
      AddItem(modes, Cp932("選ぶ", chosen), 1);
      FitComboDropWidth(modes);
    }
  }
  RefreshPadLists(page);
}

void RefreshPadLists(HWND page) {
  if (g_rebuild_guard != 0) return;
  rebuild_guard_t guard;
  const bool pads_on = StoredSetting(main_setting::PadEnable) != 0;
  // Read before SavePadState(0) below, which overwrites this very setting for the time of the
  // rebuild.
  const bool by_hand = StoredSetting(main_setting::PadState) != 0;

  CheckDlgButton(page, IDC_ENV_PAD_ENABLE, pads_on ? BST_CHECKED : BST_UNCHECKED);
  HWND modes = GetDlgItem(page, IDC_ENV_PAD_MODE);
  dlg::EnableWindow(modes, pads_on ? TRUE : FALSE);
  const LRESULT mode_count = dlg::SendMessageA(modes, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < mode_count; ++i) {
    // Matches on item data (0 automatic, 1 by hand) and not on position, so the order of the items
    // does not matter.
    if (dlg::SendMessageA(modes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == (by_hand ? 1 : 0)) {
      dlg::SendMessageA(modes, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }

  HWND devices = GetDlgItem(page, IDC_ENV_PAD_DEVICE);
  dlg::EnableWindow(devices, FALSE);
  // The old items carry addresses of entries that the rebuild frees, so they go first.
  dlg::SendMessageA(devices, CB_RESETCONTENT, 0, 0);
  if (!pads_on || !by_hand) return;

  const pad_identity_t identity = LoadPadIdentity(true);
  // While the devices are enumerated a crash would leave the first pad
  // chosen at the next start; the end of the rebuild writes 1 again.
  SavePadState(0);
  RebuildXInputList();
  RebuildDirectInputList();

  // Stays 0 when the stored pad is not in the lists. No entry has address 0, so nothing is
  // selected below and the prompt item appears.
  LPARAM found = 0;
  if (identity.kind == kPadXInputPort) {
    for (const auto& e : XInputPadList)
      if (static_cast<int32_t>(e->port) == identity.port) found = reinterpret_cast<LPARAM>(e.get());
  } else if (identity.kind == kPadDirectInput) {
    const GUID stored = GuidFromBytes(identity.data);
    for (const auto& e : DirectInputPadList)
      if (e->instance.guidInstance == stored) found = reinterpret_cast<LPARAM>(e.get());
  }

  static std::string connected_text, port_format, choose_text;
  // These two calls only fill the caches; the loop reads the strings directly.
  Cp932("接続中", connected_text);
  Cp932("XInput: Port %d　%s", port_format);
  bool selected = false;
  for (const auto& e : XInputPadList) {
    char text[256];
    // Ports count from 0 but are shown from 1: port 0 reads "Port 1".
    std::snprintf(text, sizeof text, port_format.c_str(), static_cast<int>(e->port) + 1,
                  e->connected ? connected_text.c_str() : "");
    const LPARAM data = reinterpret_cast<LPARAM>(e.get());
    const LRESULT index = AddItem(devices, text, data);
    if (data == found && index >= 0) {
      dlg::SendMessageA(devices, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      selected = true;
    }
  }
  for (const auto& e : DirectInputPadList) {
    char name[MAX_PATH + 1];
    // The extra byte guarantees a terminator even if the name fills its whole field.
    std::memcpy(name, e->instance.tszInstanceName, MAX_PATH);
    name[MAX_PATH] = '\0';
    const LPARAM data = reinterpret_cast<LPARAM>(e.get());
    const LRESULT index = AddItem(devices, name, data);
    if (data == found && index >= 0) {
      dlg::SendMessageA(devices, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      selected = true;
    }
  }
  if (!selected) {
    // Data 0 marks the prompt as no pad; SavePadIdentity refuses it and leaves the stored identity
    // alone.
    const LRESULT index = AddItem(devices, Cp932("選択してください", choose_text), 0);
    dlg::SendMessageA(devices, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  FitComboDropWidth(devices);
  dlg::EnableWindow(devices, TRUE);
  SavePadState(1);
}
