/*
 * Edits which character voices are heard and how loud. Each row of kVoiceRows has one word in
 * CharacterVoiceSwitch: the volume in percent in the low 16 bits, plus one flag for the row being
 * off and one for its group being off. Handlers change that word, write it to the registry and
 * then call RefreshVoiceRow, which reads the registry and not the array, so the write has to come
 * first. The volume popup works on a request of its own, and the page takes it over on OK.
 */
#include "app/settings/voice_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/resources/settings_templates.h"
#include "app/settings/settings_dialog.h"
#include "app/settings/settings_message_page.h"
#include "app/settings/volume_page.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/volume.h"
#include "framework/sound/wave_sound.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/system_metrics.h"
#include "plib/registry.h"
#include "plib/resource_path.h"

namespace dlg = platform::dialog;

// The row index is shared by CharacterVoiceSwitch, the button ids from kButtonBase and the volume
// request, so the order here ties them together.
const voice_row_t kVoiceRows[kVoiceRowCount] = {
    {1301, "MENS", false, false, "*", "ZM"},
    {1305, "SHIONE", true, false, nullptr, "SH"},
    {1306, "HONORI", true, true, nullptr, "HO"},
    {1302, "LADIES", true, false, "*", "ZF"},
};

uint32_t CharacterVoiceSwitch[kVoiceRowCount] = {kVoiceDefaultSwitch, kVoiceDefaultSwitch,
                                                 kVoiceDefaultSwitch, kVoiceDefaultSwitch};

namespace {

constexpr int kMale = 1107, kFemale = 1108, kVoiceSkip = 1109, kReset = 1110, kBackVoice = 1315;
constexpr int kButtonBase = 1200;
constexpr int kPopupTrack = 1045, kPopupBox = 1046;
constexpr int kSmallCaptionMetric = 51;     // SM_CYSMCAPTION
constexpr DWORD kVolumeBufferFlags = 0x80;  // DSBCAPS_CTRLVOLUME

// Points at the request on OnRowCommand's stack, valid from the popup's WM_INITDIALOG to its
// WM_DESTROY.
voice_volume_request_t* g_request = nullptr;
// The looping sample heard while the popup's slider is dragged; null while silent.
ds_sound_ptr g_preview;

bool GroupOn(bool female) { return VoiceGroupSwitchOn(female); }

int RowOf(int check_id) {
  for (size_t i = 0; i < kVoiceRowCount; ++i)
    if (kVoiceRows[i].check_id == check_id) return static_cast<int>(i);
  return -1;
}

// Tells whether the row has a registry value. Group changes and resets write only rows that have
// one, because a value created there would reveal a stored_only row that RefreshVoiceRow still
// hides.
bool Stored(int row) { return RegistryValueExists("voice", kVoiceRows[row].value_name) != 0; }
void WriteSwitch(int row) {
  WriteRegistryDword(CharacterVoiceSwitch[row], "voice", kVoiceRows[row].value_name);
}

std::string CheckText(HWND page, int row) {
  char text[128] = {};
  GetDlgItemTextA(page, kVoiceRows[row].check_id, text, sizeof text);
  return text;
}

std::string Format(const char* utf8, const std::string& value) {
  char text[256];
  std::snprintf(text, sizeof text, SettingsText(utf8).c_str(), value.c_str());
  return text;
}

// Splits the space of each check box from the template: the button takes the right end and the
// check box shrinks to the rest. At a scale of 1.5 the gap is 6 and the button 72, so a box 200
// wide keeps 122. The rectangle is measured before the box shrinks, as the button is placed by its
// right edge.
void MakeVolumeButtons(HWND page) {
  const float y = GetDpiScale(page).y;
  const int gap = static_cast<int>(4.0f * y);
  const int width = static_cast<int>(48.0f * y);
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    HWND check = GetDlgItem(page, kVoiceRows[row].check_id);
    if (check == nullptr) continue;
    const std::string name = CheckText(page, static_cast<int>(row));
    AttachBalloonTip(check, Format("%sの音声をON/OFFします。", name).c_str());
    const RECT rect = ControlClientRect(page, kVoiceRows[row].check_id);
    const auto id = static_cast<INT_PTR>(kButtonBase + static_cast<int>(row));
    // For a child window the menu argument carries the control id, by which OnRowCommand
    // recognises the button.
    HWND button = dlg::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                       rect.right - width, rect.top, width, rect.bottom - rect.top, page,
                                       reinterpret_cast<HMENU>(id), nullptr, nullptr);
    if (button == nullptr) continue;
    // Made last in the tab order: it follows its check box instead.
    dlg::SetWindowPos(button, check, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    AttachBalloonTip(button, Format("%sの音量を調整します。", name).c_str());
    dlg::SetWindowPos(check, nullptr, 0, 0, rect.right - rect.left - gap - width, rect.bottom - rect.top,
                      SWP_NOMOVE | SWP_NOZORDER);
  }
}

// The page's two check boxes and their settings, in saving order.
constexpr struct {
  int id;
  const setting_t* setting;
} kPageSettings[] = {{kVoiceSkip, &main_setting::VoiceSkip}, {kBackVoice, &main_setting::BackVoice}};

constexpr page_tip_t kTips[] = {
    {kMale, "男性陣全ての音声をON/OFFします。"},
    {kFemale, "女性陣全ての音声をON/OFFします。"},
    {kVoiceSkip,
     "シナリオパートで次のメッセージへ進めるときに、\r\n再生中の音声を止め、次の音声を聞き取りやすくします"
     "。"},
    {kReset, ""},
    {kBackVoice, "一部の音声がバックグラウンドで再生され続けます。"},
};

// Applies a click on the male or female box to the rows of that group. The group has a flag of its
// own, so a row's volume and its own switch survive: a row at 80 that was off by itself is at 80
// and off again once the group returns.
void OnGroup(HWND page, int id) {
  const bool male_on = IsDlgButtonChecked(page, kMale) == BST_CHECKED;
  const bool female_on = IsDlgButtonChecked(page, kFemale) == BST_CHECKED;
  SaveRegistryDword("voice", "male", male_on ? 1 : 0, 1);
  SaveRegistryDword("voice", "female", female_on ? 1 : 0, 1);
  const bool female = id == kFemale;
  const bool on = female ? female_on : male_on;
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    if (kVoiceRows[row].female != female) continue;
    if (on)
      CharacterVoiceSwitch[row] &= ~kVoiceGroupOff;
    else
      CharacterVoiceSwitch[row] |= kVoiceGroupOff;
    if (Stored(static_cast<int>(row))) WriteSwitch(static_cast<int>(row));
    RefreshVoiceRow(page, static_cast<int>(row), male_on, female_on);
  }
}

// Restores the two check boxes, the groups and the rows to their defaults, each row at 100 percent
// and on.
void OnReset(HWND page) {
  for (const auto& [id, setting] : kPageSettings) {
    ResetSetting(*setting);
    CheckDlgButton(page, id, *setting->value ? BST_CHECKED : BST_UNCHECKED);
    ForgetSetting(*setting);
  }
  // Must go before the row loop: SetCharacterVoice reads the group switches from the registry,
  // where a missing value counts as on. With an old 0 still stored, the rows would keep the
  // group-off flag.
  DeleteRegistryValue(HKEY_CURRENT_USER, "voice", "male");
  DeleteRegistryValue(HKEY_CURRENT_USER, "voice", "female");
  CheckDlgButton(page, kMale, BST_CHECKED);
  CheckDlgButton(page, kFemale, BST_CHECKED);
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    SetCharacterVoice(kVoiceRows[row].check_id, 100, true);
    if (Stored(static_cast<int>(row))) WriteSwitch(static_cast<int>(row));
    RefreshVoiceRow(page, static_cast<int>(row), true, true);
  }
}

// Receives every command that is not a group box or the reset button; an id that matches no row
// does nothing. Unlike a group change, it writes the row even if the registry had no value for it.
void OnRowCommand(HWND page, int id) {
  const bool male_on = GroupOn(false);
  const bool female_on = GroupOn(true);
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    const int index = static_cast<int>(row);
    if (id == kVoiceRows[row].check_id) {
      if (IsDlgButtonChecked(page, id) == BST_CHECKED)
        CharacterVoiceSwitch[row] &= ~kVoiceRowOff;
      else
        CharacterVoiceSwitch[row] |= kVoiceRowOff;
      WriteSwitch(index);
      RefreshVoiceRow(page, index, male_on, female_on);
    } else if (id == kButtonBase + index) {
      // A copy for the popup to edit, so cancelling leaves the row as it was.
      voice_volume_request_t request{page, index,
                                     static_cast<uint8_t>((CharacterVoiceSwitch[row] & kVoiceRowOff) == 0),
                                     static_cast<int32_t>(CharacterVoiceSwitch[row] & 0xFFFF)};
      // OK ends the popup with 1, cancel with 0, and a dialog that cannot be created gives -1, so
      // only a positive result is taken over.
      if (DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_VOICE_VOLUME), page, VoiceVolumePopupProc,
                          reinterpret_cast<LPARAM>(&request)) > 0) {
        SetCharacterVoice(kVoiceRows[row].check_id, request.volume, request.on != 0);
        WriteSwitch(index);
        RefreshVoiceRow(page, index, male_on, female_on);
      }
    }
  }
}

void ApplyPreviewVolume() {
  if (!g_preview || g_request == nullptr) return;
  // DirectSound volumes run from -10000 (silence) to 0 (full), so a VoiceLevel of 10000 becomes 0.
  // A request below 100 scales this further, 50 by a factor of 0.5.
  LONG v = VoiceLevel - 10000;
  if (g_request->volume < 100) v = ScaleVolume(v, g_request->volume / 100.0);
  g_preview->SetVolume(v);
}

// Needs g_request to be set. If any step fails, g_preview stays null and the next drag message
// tries again.
void StartPreview() {
  char name[260];
  const char* sample = VoiceSampleName(g_request->row, name, sizeof name);
  if (sample == nullptr) return;
  const char* path = GetResourcePath(RESOURCE_FOLDER::VOICE, sample);
  DSSound* made = nullptr;
  const float gain = VoicePower ? VoiceBoostGain : 1.0f;
  if (path == nullptr || FAILED(LoadWaveSound(path, &made, kVolumeBufferFlags, 0, gain)) || made == nullptr)
    return;
  // From here g_preview owns the sound, and resetting it ends the preview.
  g_preview.reset(made);
  if (made->Buffer() != nullptr) made->Buffer()->Play(0, 0, DSBPLAY_LOOPING);
}

}  // namespace

// Reads the registry on each call; a missing value counts as on.
bool VoiceGroupSwitchOn(bool female) {
  DWORD value = 1;
  DWORD size = 0;
  if (!ReadRegistryValue(HKEY_CURRENT_USER, "voice", female ? "female" : "male", &value, 0, &size))
    return true;
  return value != 0;
}

void LoadCharacterVoiceSwitches() {
  for (size_t row = 0; row < kVoiceRowCount; ++row) {
    DWORD value = kVoiceDefaultSwitch;
    DWORD size = 0;
    // Restores the default after a failed read, whatever the call left in `value`.
    if (!ReadRegistryValue(HKEY_CURRENT_USER, "voice", kVoiceRows[row].value_name, &value, 0, &size))
      value = kVoiceDefaultSwitch;
    CharacterVoiceSwitch[row] = value;
  }
}

// Builds the word anew, in memory only; callers write it themselves. A volume of 150 becomes 100,
// and the group flag comes from the registry, not from the old word. An unknown check id changes
// nothing.
void SetCharacterVoice(int check_id, int32_t volume, bool on) {
  const int row = RowOf(check_id);
  if (row < 0) return;
  uint32_t value = static_cast<uint32_t>(std::clamp(volume, 0, 100));
  if (!on) value |= kVoiceRowOff;
  if (!GroupOn(kVoiceRows[row].female)) value |= kVoiceGroupOff;
  CharacterVoiceSwitch[row] = value;
}

// Draws one row from its stored value, or from the default when there is none. The caller passes
// the group states, which the click handler already knows from the boxes.
void RefreshVoiceRow(HWND page, int row, bool male_on, bool female_on) {
  const voice_row_t& entry = kVoiceRows[row];
  DWORD value = kVoiceDefaultSwitch;
  DWORD size = 0;
  const bool stored = ReadRegistryValue(HKEY_CURRENT_USER, "voice", entry.value_name, &value, 0, &size) != 0;
  if (!stored) value = kVoiceDefaultSwitch;
  char text[32];
  std::snprintf(text, sizeof text, "%d %%", static_cast<int>(value & 0xFFFF));
  HWND button = GetDlgItem(page, kButtonBase + row);
  HWND check = GetDlgItem(page, entry.check_id);
  dlg::SetWindowTextA(button, text);
  if (stored || !entry.stored_only) {
    const bool on = entry.female ? female_on : male_on;
    // The button needs both the group and the row to be on, but the check box just the group, so a
    // row switched off can be switched on again.
    dlg::EnableWindow(button, on && (value & kVoiceRowOff) == 0);
    dlg::EnableWindow(check, on);
    CheckDlgButton(page, entry.check_id, (value & kVoiceRowOff) == 0 ? BST_CHECKED : BST_UNCHECKED);
  } else {
    // A stored_only row without a stored value hides its name and cannot be operated.
    dlg::SetWindowTextA(check, SettingsText("？？？").c_str());
    dlg::EnableWindow(check, FALSE);
    dlg::EnableWindow(button, FALSE);
    CheckDlgButton(page, entry.check_id, BST_CHECKED);
  }
}

// The hook has first say. After it, a pattern of "*" means there is no sample, a null or empty
// pattern falls back to kVoiceSampleLine, and other patterns are used as they are. The result
// points into `buffer`, so it lives no longer than that.
const char* VoiceSampleName(int row, char* buffer, size_t size) {
  if (row < 0 || row >= static_cast<int>(kVoiceRowCount) || buffer == nullptr || size == 0) return nullptr;
  if (SettingsHooks.find_sample_voice && SettingsHooks.find_sample_voice(row, buffer, size)) return buffer;
  const char* pattern = kVoiceRows[row].pattern;
  if (pattern != nullptr && std::strcmp(pattern, "*") == 0) return nullptr;
  std::snprintf(buffer, size, "%s", pattern != nullptr && *pattern != '\0' ? pattern : kVoiceSampleLine);
  return buffer;
}

bool VoicePreviewPlaying() { return g_preview != nullptr; }

INT_PTR VoicePageProc(HWND page, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG: {
      PlaceThemedPage(page);
      for (const auto& [id, setting] : kPageSettings)
        CheckDlgButton(page, id, *setting->value ? BST_CHECKED : BST_UNCHECKED);
      const bool male_on = GroupOn(false);
      const bool female_on = GroupOn(true);
      CheckDlgButton(page, kMale, male_on ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(page, kFemale, female_on ? BST_CHECKED : BST_UNCHECKED);
      // Comes before the rows are refreshed, because RefreshVoiceRow sets the text and state of
      // these buttons.
      MakeVolumeButtons(page);
      for (size_t row = 0; row < kVoiceRowCount; ++row)
        RefreshVoiceRow(page, static_cast<int>(row), male_on, female_on);
      AttachPageTips(page, kTips);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kMale || id == kFemale)
        OnGroup(page, id);
      else if (id == kReset) {
        if (HIWORD(wparam) == BN_CLICKED && ConfirmPageReset(page)) OnReset(page);
      } else
        OnRowCommand(page, id);
      return TRUE;
    }
    case WM_DESTROY:
      // The child controls still exist during WM_DESTROY, so the two boxes can be read here;
      // clicking them earlier changes nothing.
      for (const auto& [id, setting] : kPageSettings) {
        *setting->value = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
        SaveSetting(*setting);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR VoiceVolumePopupProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Set first, because filling the number box below already sends EN_UPDATE to this procedure.
      g_request = reinterpret_cast<voice_volume_request_t*>(lparam);
      HWND track = GetDlgItem(popup, kPopupTrack);
      dlg::SendMessageA(track, TBM_SETTICFREQ, 10, 0);
      dlg::SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
      dlg::SendMessageA(track, TBM_SETPOS, TRUE, g_request->volume);
      SendDlgItemMessageA(popup, kPopupBox, EM_LIMITTEXT, 3, 0);
      SetDlgItemInt(popup, kPopupBox, static_cast<UINT>(g_request->volume), FALSE);
      RECT client{};
      dlg::GetClientRect(popup, &client);
      POINT pointer{};
      GetCursorPos(&pointer);
      // Centres the popup's client area on the mouse pointer: pointer (500, 400), client 200 by 80
      // and caption 20 give (400, 340).
      dlg::SetWindowPos(popup, nullptr, pointer.x - client.right / 2,
                        pointer.y - GetSystemMetrics(kSmallCaptionMetric) - client.bottom / 2, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
      std::string tip = SettingsText("音声の音量を調整します。");
      if (GetDlgItem(g_request->page, kVoiceRows[g_request->row].check_id) != nullptr) {
        const std::string name = CheckText(g_request->page, g_request->row);
        dlg::SetWindowTextA(popup, name.c_str());
        tip = Format("%sの音量を調整します。", name);
      }
      AttachBalloonTip(track, tip.c_str());
      AttachBalloonTip(GetDlgItem(popup, kPopupBox), tip.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kPopupBox && HIWORD(wparam) == EN_UPDATE) {
        // Edit notifications can arrive before WM_INITDIALOG has set the request. The number is
        // capped at 1000 before the cast, so it cannot turn negative, and is then limited to 100;
        // an empty box counts as 0.
        if (g_request != nullptr)
          SyncTrackbarAndEdit(
              popup, kPopupBox, kPopupTrack, &g_request->volume,
              static_cast<int32_t>(std::min<UINT>(GetDlgItemInt(popup, kPopupBox, nullptr, FALSE), 1000)),
              100);
      } else if (id == IDOK) {
        EndDialog(popup, 1);
      } else if (id == IDCANCEL) {
        EndDialog(popup, 0);
      }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(popup, 0);
      return TRUE;
    case WM_HSCROLL: {
      if (g_request == nullptr) return TRUE;
      HWND track = GetDlgItem(popup, kPopupTrack);
      // The new position must reach the request first, since ApplyPreviewVolume takes the volume
      // from there.
      SyncTrackbarAndEdit(popup, kPopupBox, kPopupTrack, &g_request->volume,
                          static_cast<int32_t>(dlg::SendMessageA(track, TBM_GETPOS, 0, 0)), 100);
      const WORD code = LOWORD(wparam);
      // Releasing the thumb stops the sample, and the first drag message starts it. Keys and
      // clicks on the bar only adjust a sample that is already playing.
      if (code == TB_THUMBPOSITION) {
        g_preview.reset();
      } else if (code == TB_THUMBTRACK) {
        if (!g_preview) StartPreview();
        ApplyPreviewVolume();
      } else {
        ApplyPreviewVolume();
      }
      return TRUE;
    }
    case WM_DESTROY:
      // Ends a looping sample if the popup closes in mid-drag; the request pointer is cleared
      // because its target goes away when OnRowCommand moves on.
      g_preview.reset();
      g_request = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
