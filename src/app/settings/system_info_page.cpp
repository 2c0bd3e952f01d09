/*
 * Shows the machine's data as a set of short fields or, when the check box is ticked, the run's
 * log in one large view. WM_INITDIALOG fills both at once, so ShowDetail merely swaps which of
 * them is visible and enabled. The brush and font of the log view are shared by the whole file:
 * they are made on WM_INITDIALOG, the brush is handed out on WM_CTLCOLORSTATIC, and both go on
 * WM_DESTROY.
 */
#include "app/settings/system_info_page.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/dialogs/dialog_helpers.h"
#include "app/settings/settings_dialog.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/local_heap.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/control_drawing.h"
#include "platform/gdiplus/gdi.h"
#include "platform/win32/shell.h"
#include "platform/win32/window.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/module_info.h"

namespace dlg = platform::dialog;

namespace {

constexpr int kDetailCheck = 1029, kCopy = 1030, kDetail = 1031;
constexpr int kSummaryFields[] = {1018, 1021, 1019, 1020, 1022, 1024, 1023, 1025, 1026, 1027, 1028};

// Owned by the page from WM_INITDIALOG to WM_DESTROY; null means the view is drawn in default
// colours.
HBRUSH g_detail_brush = nullptr;
// The detailed view's fixed-pitch font, held while the page lives.
PageFontHolder g_detail_font;

constexpr page_tip_t kTips[] = {
    {1029, "動作環境の表示方法を変更します。"},
    {1030,
     "現在の動作環境などをクリップボードにコピーします。\r\nサポートメールを送る際にCtrl+Vで貼り付けます。"},
};

void SetText(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }

void FillSummary(HWND page) {
  const SystemInformation& info = CollectSystemInformation();
  SetText(page, 1018, info.name);
  SetText(page, 1019, FormatProcessorClock(info.clock));
  // Sizes are capped at INT64_MAX before the cast, so a huge unsigned value cannot turn negative.
  SetText(page, 1020,
          FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(info.memory.ullTotalPhys, INT64_MAX))));
  SetText(page, 1021, info.os);
  char temp[1024] = {};
  GetTempPathA(sizeof temp, temp);
  const int drive = TempFolderDrive(temp, info);
  // With no drive found, the three drive fields keep the text of the dialog template.
  if (drive >= 0) {
    // The index is turned back into a letter even if the drive was found by its mount point: 2
    // gives "C:".
    const char letter[3] = {static_cast<char>('A' + drive), ':', '\0'};
    SetText(page, 1022, letter);
    const system_drive_t& d = info.drives[drive];
    SetText(page, 1023, FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(d.total_free, INT64_MAX))));
    SetText(page, 1024, FormatByteSize(static_cast<int64_t>(std::min<uint64_t>(d.total, INT64_MAX))));
  }
  if (g_D3DApp) {
    const D3DADAPTER_IDENTIFIER9& adapter = g_D3DApp->identifier;
    SetText(page, 1025, adapter.Description);
    const auto version = static_cast<uint64_t>(adapter.DriverVersion.QuadPart);
    SetText(page, 1026,
            FormatDriverVersion(static_cast<uint32_t>(version >> 32), static_cast<uint32_t>(version)));
  }
  // Only the first device in the list is shown; an empty list gives a blank name and version
  // 0.00.00.0000.
  if (!SoundDeviceList.empty()) {
    const sound_device_record_t& device = SoundDeviceList.front();
    SetText(page, 1027, device.driver_name);
    SetText(page, 1028, FormatDriverVersion(device.version_high, device.version_low));
  } else {
    SetText(page, 1027, "");
    SetText(page, 1028, FormatDriverVersion(0, 0));
  }
}

void ShowDetail(HWND page, bool detail) {
  for (int id : kSummaryFields) {
    HWND field = GetDlgItem(page, id);
    dlg::EnableWindow(field, !detail);
    dlg::ShowWindow(field, detail ? SW_HIDE : SW_SHOWNOACTIVATE);
  }
  HWND view = GetDlgItem(page, kDetail);
  dlg::EnableWindow(view, detail);
  dlg::ShowWindow(view, detail ? SW_SHOWNOACTIVATE : SW_HIDE);
  // Repeated on each switch to the view, which is harmless because an attached window is left
  // alone.
  if (detail) AttachInvalidateOnPaint(view);
}

// Reads the log again, so lines written since the page opened are copied too. The block is ready
// before the clipboard is opened and emptied, so a failed load or allocation leaves the old
// clipboard content alone.
void CopyLog(HWND page) {
  loaded_file_t log = LoadFileOwned(GetLogFilePath());
  if (!log) return;
  // One byte more than the log, for the terminating zero that CF_TEXT needs. LMEM_FIXED makes the
  // handle a plain pointer that can be written directly.
  local_block_t<char> block(static_cast<char*>(LocalAlloc(LMEM_FIXED, log.size() + 1)));
  if (!block) return;
  std::memcpy(block.get(), log.data(), log.size());
  block.get()[log.size()] = '\0';
  if (!OpenClipboard(page)) return;
  EmptyClipboard();
  // The clipboard owns the block once it takes it.
  if (SetClipboardData(CF_TEXT, block.get()) != nullptr) block.release();
  CloseClipboard();
}

}  // namespace

// Cuts off instead of rounding: 320000 gives 3 and 320 % 100 = 20, so "3.20GHz", while 99999 gives
// "999.99MHz".
std::string FormatProcessorClock(uint32_t clock) {
  char text[32];
  if (clock > 99999)
    std::snprintf(text, sizeof text, "%d.%02dGHz", static_cast<int>(clock / 100000),
                  static_cast<int>((clock / 1000) % 100));
  else
    std::snprintf(text, sizeof text, "%d.%02dMHz", static_cast<int>(clock / 100),
                  static_cast<int>(clock % 100));
  return text;
}

// For example 0x00090012 and 0x000D02B9 give "9.18.13.0697".
std::string FormatDriverVersion(uint32_t high, uint32_t low) {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%02d.%02d.%04d", static_cast<int>(high >> 16),
                static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
  return text;
}

int TempFolderDrive(const std::string& temp_path, const SystemInformation& info) {
  if (temp_path.size() >= 2 && std::isalpha(static_cast<unsigned char>(temp_path[0])) && temp_path[1] == ':')
    return std::toupper(static_cast<unsigned char>(temp_path[0])) - 'A';
  // Without drive letters the drive is the mount that holds the folder.
  const std::string os_path = platform::os_path_from_game(platform::cp932_to_wide(temp_path));
  int best = -1;
  size_t best_length = 0;
  for (int i = 0; i < 26; ++i) {
    const system_drive_t& drive = info.drives[i];
    // The length is bounded by the array, so a mount point that fills it without a terminator is
    // still read correctly.
    const size_t length = strnlen(drive.mount_point, sizeof drive.mount_point);
    if (!drive.present || length == 0 || os_path.compare(0, length, drive.mount_point, length) != 0) continue;
    // The match must end at a path separator: "/home" holds "/home/tmp" but not "/homework". Among
    // matches the longest wins, so "/home" beats "/".
    const bool boundary =
        length == os_path.size() || drive.mount_point[length - 1] == '/' || os_path[length] == '/';
    if (boundary && length > best_length) {
      best = i;
      best_length = length;
    }
  }
  return best;
}

// Keeps the old window procedure in GWLP_USERDATA, so the control must not use that slot for
// anything else. It is stored before the new procedure goes in, which needs it from its first
// message. Attaching twice would make the procedure call itself without end, hence the early
// return.
void AttachInvalidateOnPaint(HWND window) {
  const auto current = reinterpret_cast<WNDPROC>(dlg::GetWindowLongPtrA(window, GWLP_WNDPROC));
  if (current == nullptr || current == &InvalidateOnPaintProc) return;
  dlg::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(current));
  dlg::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InvalidateOnPaintProc));
}

LRESULT InvalidateOnPaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Done before the original procedure paints, so its paint covers the whole window; invalidating
  // afterwards would ask for another paint each time.
  if (message == WM_PAINT) dlg::InvalidateRect(window, nullptr, TRUE);
  const auto kept = reinterpret_cast<WNDPROC>(dlg::GetWindowLongPtrA(window, GWLP_USERDATA));
  return dlg::CallWindowProcA(kept, window, message, wparam, lparam);
}

INT_PTR SystemInfoPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      PlaceThemedPage(page);
      CheckDlgButton(page, kDetailCheck, BST_UNCHECKED);
      dlg::ShowWindow(GetDlgItem(page, kDetail), SW_HIDE);
      if (g_detail_brush != nullptr) DeleteBrush(g_detail_brush);
      g_detail_brush = CreateSolidBrush(kDetailBackColor);
      // The first "ＭＳ ゴシック" preset at 12 pixels for 96 dots per inch.
      g_detail_font.Attach(GetDlgItem(page, kDetail), FontPresetGroup(kFontPresetMsGothic)[0].log_font,
                           12.0f);
      loaded_file_t log = LoadFileOwned(GetLogFilePath());
      if (log) {
        const std::string text(reinterpret_cast<const char*>(log.data()), log.size());
        SetDlgItemTextA(page, kDetail, text.c_str());
      }
      FillSummary(page);
      AttachPageTips(page, kTips);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kDetailCheck)
        ShowDetail(page, IsDlgButtonChecked(page, kDetailCheck) == BST_CHECKED);
      else if (id == kCopy)
        CopyLog(page);
      return TRUE;
    }
    // A read-only or disabled edit control asks for its colours with this message. The returned
    // brush fills the background and stays owned by the page.
    case WM_CTLCOLORSTATIC: {
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) != kDetail || g_detail_brush == nullptr) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, kDetailTextColor);
      SetBkColor(dc, kDetailBackColor);
      return reinterpret_cast<INT_PTR>(g_detail_brush);
    }
    case WM_DESTROY:
      g_detail_font.Release();
      if (g_detail_brush != nullptr) {
        DeleteBrush(g_detail_brush);
        g_detail_brush = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
