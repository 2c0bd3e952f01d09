/*
 * Runs the start dialog: a tab with a news page and an environment page, and a start button that
 * stays disabled until the game data is ready. LauncherProc drives it all: WM_INITDIALOG builds
 * the tab and starts a timer, the timer polls the archives and enables the button, and the
 * button's command ends the dialog with IDOK. The handles, timer and last command are globals, so
 * only one launcher can be open at a time. Without a display, RunLauncher works the same dialog
 * through a modal driver that advances the timer and clicks the button.
 */
#include "app/launcher/launcher.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/device/display_modes.h"
#include "app/launcher/launcher_environment.h"
#include "app/launcher/launcher_news.h"
#include "app/resources/launcher_templates.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "plib/archive.h"
#include "plib/module_info.h"

namespace dlg = platform::dialog;

int32_t LauncherPageIndex = 0;

namespace {

HWND g_launcher = nullptr;
HWND g_page = nullptr;
// The id of the latest WM_COMMAND, which Start returns as the dialog's result.
WORD g_last_command = 0;
UINT_PTR g_start_timer = 0;
// Replaces ArchivesReady when set; null goes back to it.
bool (*g_archives_ready)() = nullptr;

// Converts once and then ignores the text, so each cache must belong to one string. The pointer
// stays valid as long as the cache does.
const char* Cp932(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache.c_str();
}

void InsertTab(HWND tab, int index, const char* text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text);
  dlg::SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void ShowPage(HWND dialog, int32_t index, LPARAM init) {
  if (g_page != nullptr) {
    HWND old = g_page;
    // Cleared before the destroy, so anything that runs during it does not find the dying page in
    // g_page.
    g_page = nullptr;
    dlg::DestroyWindow(old);
  }
  LauncherPageIndex = index;
  g_page = CreateLauncherPage(GetDlgItem(dialog, IDC_LAUNCHER_TAB), index, init);
}

void OpenLauncher(HWND dialog) {
  static std::string news, environment;
  g_launcher = dialog;
  const char* title = GetProductDescription();
  dlg::SetWindowTextA(dialog, title != nullptr ? title : "");
  HWND tab = GetDlgItem(dialog, IDC_LAUNCHER_TAB);
  InsertTab(tab, 0, Cp932("お知らせ", news));
  InsertTab(tab, 1, Cp932("環境設定", environment));
  // Selecting a tab by message sends no TCN_SELCHANGE in Win32, so the page has to be shown
  // explicitly, here and in Start.
  dlg::SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  g_page = nullptr;
  ShowPage(dialog, 0, 0);
  g_last_command = 0;
  // The start command tests the mode list even when the environment page
  // never opened; the launcher has none of its controls.
  RefreshDisplayModeList(dialog);
  SetDlgItemTextA(dialog, IDOK, LauncherLoadingText());
  dlg::EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  g_start_timer = dlg::SetTimer(dialog, kLauncherStartTimer, 100);
}

void PollArchives(HWND dialog) {
  if (!(g_archives_ready != nullptr ? g_archives_ready() : ArchivesReady())) return;
  SetDlgItemTextA(dialog, IDOK, LauncherStartText());
  dlg::EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  // Polling ends with the first success; the zero id also makes WM_TIMER ignore a tick that is
  // still queued.
  dlg::KillTimer(dialog, g_start_timer);
  g_start_timer = 0;
}

void Start(HWND dialog) {
  // With no usable display mode the environment page is brought up, so the settings are at hand if
  // the user declines. Every answer but Yes leaves the launcher open, and No is the default
  // button.
  if (VisibleModeList.empty()) {
    if (LauncherPageIndex != 1) {
      dlg::SendMessageA(GetDlgItem(dialog, IDC_LAUNCHER_TAB), TCM_SETCURSEL, 1, 0);
      ShowPage(dialog, 1, 1);
    }
    if (MessageBoxA(dialog, LauncherNoModeText(), nullptr, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) !=
        IDYES)
      return;
  }
  EndDialog(dialog, g_last_command);
}

}  // namespace

const char* LauncherLoadingText() {
  static std::string cache;
  return Cp932("データを読み込んでいます...", cache);
}

const char* LauncherStartText() {
  static std::string cache;
  return Cp932("ゲームを開始します", cache);
}

const char* LauncherNoModeText() {
  static std::string cache;
  return Cp932(
      "対応している解像度がないので、このままでは動作しないと思われます。\r\n"
      "「フルスクリーンで起動する」「フルカラーで表示」等を変更してみてください。\r\n\r\n"
      "このままゲームを起動しますか？",
      cache);
}

// Every index except 0 gives the environment page, which gets 0 as its init value whatever the
// caller passed; only the news page receives it.
HWND CreateLauncherPage(HWND tab, int32_t index, LPARAM init) {
  if (index == 0)
    return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_NEWS), tab, &NewsPageProc, init);
  return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), tab, &EnvironmentPageProc,
                            0);
}

void SetArchivesReadyProbe(bool (*probe)()) { g_archives_ready = probe; }

void EndLauncher(INT_PTR result) {
  // Does nothing when no launcher is open or its handle is no longer a dialog.
  if (g_launcher != nullptr && dlg::IsDialogHandle(g_launcher)) EndDialog(g_launcher, result);
}

INT_PTR LauncherProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenLauncher(dialog);
      return TRUE;
    case WM_TIMER:
      if (g_start_timer != 0 && wparam == g_start_timer) PollArchives(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // Notifications from other controls, and other codes from the tab, are left unhandled.
      if (header == nullptr || header->idFrom != IDC_LAUNCHER_TAB || header->code != TCN_SELCHANGE)
        return FALSE;
      const auto selected =
          static_cast<int32_t>(dlg::SendMessageA(GetDlgItem(dialog, IDC_LAUNCHER_TAB), TCM_GETCURSEL, 0, 0));
      ShowPage(dialog, selected, 1);
      return TRUE;
    }
    case WM_COMMAND:
      // Stored before Start runs, because Start ends the dialog with this value.
      g_last_command = LOWORD(wparam);
      if (g_last_command == IDOK)
        Start(dialog);
      else if (g_last_command == IDCANCEL)
        EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      // The pages go with the launcher; nothing else to take down.
      g_page = nullptr;
      g_launcher = nullptr;
      g_start_timer = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR ShowLauncherDialog() {
  // The templates must be registered before the dialog is created by its resource id.
  RegisterLauncherDialogTemplates();
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER), nullptr, &LauncherProc, 0);
}

INT_PTR RunLauncher() {
  if (dlg::HasDisplay()) return ShowLauncherDialog();
  // Nobody to press start: wait for the data as the button does (up to a
  // minute), then start.
  dlg::SetModalDriver([](HWND dialog) {
    // 600 ticks of 100 ms make the minute. The first tick does not sleep, and the loop also ends
    // when the dialog has gone or the button is enabled.
    for (int tick = 0; tick < 600 && dlg::IsDialogHandle(dialog) && !dlg::ControlEnabled(dialog, IDOK);
         ++tick) {
      if (tick > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The driver moves the dialog timers on by hand; without this the start timer would not fire
      // and the button would stay disabled.
      dlg::AdvanceDialogTimers(100);
    }
    dlg::UserClick(dialog, IDOK);
  });
  const INT_PTR result = ShowLauncherDialog();
  // Removed again so that later modal dialogs are not driven by this function.
  dlg::SetModalDriver(nullptr);
  return result;
}
