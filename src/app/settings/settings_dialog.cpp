/*
 * Runs the settings dialog modally and keeps one page window at a time as a child of its tab
 * control. kPages ties tab position, opening command, template and procedure together;
 * SettingsPageIndex is a position in it and SettingsCurrentPage the live window.
 * OpenSettingsDialog passes the command to WM_INITDIALOG, which builds the tabs and the first
 * page, and a tab change then destroys the old page before it creates the next. SettingsHooks is
 * the shared table of calls to the rest of the program, filled here with small wrappers over the
 * application globals.
 */
#include "app/settings/settings_dialog.h"

#include <chrono>
#include <string>

#include "app/app_globals.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/frame/main_loop.h"
#include "app/resources/settings_templates.h"
#include "app/settings/message_position.h"
#include "app/settings/settings_message_page.h"
#include "app/settings/settings_misc_page.h"
#include "app/settings/system_info_page.h"
#include "app/settings/voice_page.h"
#include "app/settings/volume_page.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"

namespace dlg = platform::dialog;

int32_t SettingsPageIndex = 0;
HWND SettingsCurrentPage = nullptr;

namespace {

struct settings_page_t {
  const char* tab_text;
  UINT command;
  int resource;
  DLGPROC procedure;
};

// Array order is tab order: the loop index is the insertion position, and TCM_GETCURSEL hands the
// same number back. The commands don't follow it (41015 is third, 41014 fourth), so convert by
// searching, not by subtraction.
const settings_page_t kPages[] = {
    {"サウンド", kSettingsCommandSound, IDD_SOUND_PAGE, SoundPageProc},
    {"メッセージ", kSettingsCommandMessage, IDD_MESSAGE_PAGE, MessagePageProc},
    {"ボイス", kSettingsCommandVoice, IDD_VOICE_PAGE, VoicePageProc},
    {"その他", kSettingsCommandMisc, IDD_MISC_PAGE, MiscPageProc},
    {"動作環境", kSettingsCommandSystem, IDD_SYSTEM_PAGE, SystemInfoPageProc},
};

HWND main_window() { return g_MainWindow; }
bool windowed_style() { return WindowedStyle != 0; }
HRESULT enable_dialog_box(bool enable) { return EnableDialogBox(enable); }
// The null test matters because PostMessageA with a null window would post to the calling thread's
// own queue.
BOOL post_main_window(UINT message, WPARAM wparam, LPARAM lparam) {
  return g_MainWindow != nullptr ? PostMessageA(g_MainWindow, message, wparam, lparam) : FALSE;
}
// InvalidateRect with a null window would repaint every window on the desktop, hence the test.
void invalidate_main_window() {
  if (g_MainWindow != nullptr) InvalidateRect(g_MainWindow, nullptr, FALSE);
}
void run_frame() {
  if (MainLoopRunning) RunFrame(false);
}
// On false both outputs are left as they were, so look at the result before reading them.
bool texture_filter_caps(DWORD* caps, DWORD* max_anisotropy) {
  if (!g_D3DApp) return false;
  *caps = g_D3DApp->caps.TextureFilterCaps;
  *max_anisotropy = g_D3DApp->caps.MaxAnisotropy;
  return true;
}
float screen_scale() {
  const float w = static_cast<float>(ScreenWidth) / 1280.0f;
  const float h = static_cast<float>(ScreenHeight) / 720.0f;
  return w < h ? w : h;
}
// Cut to 32 bits, the count wraps about every 49.7 days; take differences in uint32_t.
uint32_t now_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// h{} leaves apply_message_window_alpha, take_message_font and find_sample_voice null, so callers
// must test an entry before using it.
settings_hooks_t DefaultSettingsHooks() {
  settings_hooks_t h{};
  h.main_window = main_window;
  h.windowed_style = windowed_style;
  h.enable_dialog_box = enable_dialog_box;
  h.post_main_window = post_main_window;
  h.invalidate_main_window = invalidate_main_window;
  h.run_frame = run_frame;
  h.texture_filter_caps = texture_filter_caps;
  h.screen_scale = screen_scale;
  h.now_ms = now_ms;
  return h;
}

settings_hooks_t SettingsHooks = DefaultSettingsHooks();

std::string SettingsText(const char* utf8) { return platform::utf8_to_cp932(utf8); }

void AttachPageTips(HWND page, std::span<const page_tip_t> tips) {
  for (const page_tip_t& tip : tips) {
    HWND control = GetDlgItem(page, tip.id);
    if (control != nullptr) AttachBalloonTip(control, SettingsText(tip.text).c_str());
  }
}

// Only the top left corner is converted; the size comes from the screen rectangle. With the client
// origin at (100, 200), a control at (110, 220)-(160, 240) gives {10, 20, 60, 40}.
RECT ControlClientRect(HWND dialog, int id) {
  RECT rect{};
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr || !dlg::GetWindowRect(control, &rect)) return RECT{};
  POINT corner{rect.left, rect.top};
  dlg::ScreenToClient(dialog, &corner);
  return RECT{corner.x, corner.y, corner.x + (rect.right - rect.left), corner.y + (rect.bottom - rect.top)};
}

// No is the preselected button, so a stray Enter resets nothing.
bool ConfirmPageReset(HWND page) {
  const std::string text = SettingsText("このページの設定を全て初期設定に戻しますか？");
  const std::string caption = SettingsText("確認");
  return MessageBoxA(page, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
         IDYES;
}

HWND CreateSettingsPage(HWND tab, UINT command) {
  for (const settings_page_t& page : kPages)
    if (page.command == command)
      return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(page.resource), tab, page.procedure, 0);
  return nullptr;
}

INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND tab = GetDlgItem(dialog, IDC_SETTINGS_TAB);
      for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
        std::string text = SettingsText(kPages[i].tab_text);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        dlg::SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // A command that matches no page leaves the index alone, so the page last shown opens
        // again.
        if (kPages[i].command == static_cast<UINT>(lparam)) SettingsPageIndex = i;
      }
      if (SettingsPageIndex < 0 || SettingsPageIndex >= static_cast<int32_t>(std::size(kPages)))
        SettingsPageIndex = 0;
      // TCM_SETCURSEL sends no TCN_SELCHANGE, so the first page has to be created by hand.
      dlg::SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(SettingsPageIndex), 0);
      SettingsCurrentPage = CreateSettingsPage(tab, kPages[SettingsPageIndex].command);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header == nullptr || header->idFrom != IDC_SETTINGS_TAB || header->code != TCN_SELCHANGE)
        return FALSE;
      // DestroyWindow runs the old page's WM_DESTROY before it returns, so what that page saves
      // there is in place when the next one loads its controls.
      if (SettingsCurrentPage != nullptr) {
        dlg::DestroyWindow(SettingsCurrentPage);
        SettingsCurrentPage = nullptr;
      }
      const LRESULT selected = dlg::SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0);
      // TCM_GETCURSEL gives -1 without a selection; the tab then stays empty and the index keeps
      // its value.
      if (selected < 0 || selected >= static_cast<LRESULT>(std::size(kPages))) return TRUE;
      SettingsPageIndex = static_cast<int32_t>(selected);
      SettingsCurrentPage = CreateSettingsPage(header->hwndFrom, kPages[selected].command);
      return TRUE;
    }
    // Any command ends the dialog, whatever its id, including the IDCANCEL that Esc sends. The
    // pages' own controls report to their page, not here.
    case WM_COMMAND:
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_DESTROY:
      // The page goes with the dialog; its closing code has run by now.
      SettingsCurrentPage = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

// DialogBoxParamA returns only after EndDialog, so dialog-box mode covers the whole stay and the
// message is posted after the last page has closed.
void OpenSettingsDialog(UINT command) {
  RegisterSettingsDialogTemplates();
  const settings_hooks_t& h = SettingsHooks;
  if (h.enable_dialog_box) h.enable_dialog_box(true);
  DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), h.main_window ? h.main_window() : nullptr,
                  SettingsDialogProc, static_cast<LPARAM>(command));
  if (h.enable_dialog_box) h.enable_dialog_box(false);
  if (h.post_main_window) h.post_main_window(kSettingsChangedMessage, 0, 0);
}
