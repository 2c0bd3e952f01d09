/*
 * Turns what the player does on the environment page into stored settings. The dialog procedure
 * opens the page, passes commands to one switch and cleans up when the page goes; a command writes
 * the registry and the matching in-memory value, then refills the affected controls from that
 * stored state, so storing has to come before refreshing. The screen size exists both as registry
 * values and as the globals ScreenWidth and ScreenHeight, and the two are changed together. The
 * list font and the replaceable update check are shared by the whole file.
 */
#include "app/launcher/launcher_environment.h"

#include <string>
#include <string_view>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/device/display_modes.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/launcher/launcher.h"
#include "app/launcher/pad_selection.h"
#include "app/online/online_account.h"
#include "app/online/update_dialog.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/movie/ds_movie9.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "plib/registry.h"

namespace dlg = platform::dialog;

namespace {

// The text is kept in UTF-8 and converted to code page 932 when the tips are attached, because the
// dialog controls are driven through the ANSI calls.
struct tip_t {
  int id;
  std::string_view text;  // UTF-8
};

// OpenPage walks this table once, so the order of the rows does not matter. Two ids, 1313 and
// 1168, share the same text.
constexpr tip_t kTips[] = {
    {1069, "画面全体を使ってゲームをプレイします。"},
    {1070,
     "最大の色数でゲームをプレイします。\r\nチェックを外すと画質は若干落ちますが、動作が軽くなることがありま"
     "す。"},
    {1071, "ゲーム画面の解像度を選びます。\r\n下の方ほど高品質ですが、速度が低下することがあります。"},
    {1072, "解像度の設定を初期設定に戻します。"},
    {1073,
     "画面モードの各設定を現在のデスクトップと同じにします。\r\n"
     "液晶ディスプレイや高解像度でゲームを楽しみたい方向けですが、高速なビデオカードが必要です。"},
    {1074, "画面モードの各設定を初期設定に戻します。"},
    {1075, "表示速度をディスプレイ機器の垂直同期に合わせます。"},
    {1077,
     "ハードウェアカーソル機能がある場合、使用することでカーソルの動きをスムーズにします。\r\n"
     "マウスカーソルがうまく動かない場合や、マウスを動かしている間ゲーム進行が止まる場合は無効にしてみてくだ"
     "さい。"},
    {1076,
     "シェーダ機能を有効にし描画品質を向上させます。\r\n正常に表示されない場合は無効にしてみてください。"},
    {1080, "ゲームパッドで操作できるようにします。"},
    {1313, "使用するゲームパッドを選択します。"},
    {1168, "使用するゲームパッドを選択します。"},
    {1081, "マウスホイールによる操作を受け付けます。"},
    {1082, "特定の環境における問題を回避するために、ムービーを再生しません。"},
    {1083, "ムービーを新しい方式で再生します。\r\n再生できない場合は従来の方法で再生します。"},
    {1078,
     "ミップマップ機能を有効にし描画品質を向上させます。\r\n"
     "正常に表示されない場合やビデオメモリが少ない場合は無効にしてみてください。"},
    {1079,
     "Desktop Window Manager による画面合成を無効にします。\r\n"
     "フレーム遅延を軽減出来る場合がありますが、Aeroも無効になります。\r\n"
     "OSの設定がすでに無効になっている場合は何も起こりません。"},
    {1084, "インターネットに接続してオンライン機能を使用します。"},
    {1085, "起動時に最新のアップデートがないかチェックします。"},
    {1092, ""},
};

// The drawing switches a reset puts back to their defaults.
constexpr const setting_t* kResetSwitches[] = {&main_setting::ShaderEnable, &main_setting::WheelEnable,
                                               &main_setting::MipMap,       &main_setting::DwmComposition,
                                               &main_setting::MovieSkip,    &main_setting::EvrMode2};

// The resolution list's font (one page is open at a time) and the update check.
PageFontHolder g_list_font;
// While this is null, Command calls CheckForUpdate directly. Either way a result of exactly 1 ends
// the launcher; other results leave the page open.
int (*g_update_check)(HWND owner) = nullptr;

// An indeterminate box counts as not checked, since only BST_CHECKED compares equal.
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// Touches the registry only. Where a value also has an in-memory copy, the caller has to update
// that copy itself.
void Write(const char* name, DWORD value) { WriteRegistryDword(value, "main", name); }
// A check box's state into its setting (`on` when checked, else `off`), saved.
void SaveChecked(HWND page, int id, const setting_t& setting, int32_t on = 1, int32_t off = 0) {
  *setting.value = Checked(page, id) ? on : off;
  // The one-argument SaveSetting is handed no new value, so the in-memory value must already be
  // assigned at this point.
  SaveSetting(setting);
}

// The mode is first filled from DesktopWidth and DesktopHeight with a refresh rate of 0 and a
// 32-bit format. Those values serve when no Direct3D object exists yet; otherwise the adapter's
// current mode is asked for.
D3DDISPLAYMODE Desktop() {
  D3DDISPLAYMODE desktop{static_cast<UINT>(DesktopWidth), static_cast<UINT>(DesktopHeight), 0,
                         D3DFMT_X8R8G8B8};
  if (g_D3DApp != nullptr && g_D3DApp->direct3d != nullptr)
    g_D3DApp->direct3d->GetAdapterDisplayMode(g_D3DApp->adapter, &desktop);
  return desktop;
}

// Keeps the registry and the globals in step. The aspect is recomputed last because the call takes
// no arguments and so depends on the size already being stored. The rate goes to the registry
// only.
void WriteSize(int32_t width, int32_t height, UINT rate) {
  Write("ScreenWidth", static_cast<DWORD>(width));
  Write("ScreenHeight", static_cast<DWORD>(height));
  Write("RefreshRate", rate);
  ScreenWidth = width;
  ScreenHeight = height;
  RecomputeConfiguredAspect();
}

void OpenPage(HWND page) {
  PlaceThemedPage(page);
  // The sizes line up in a fixed-pitch face: the regular antialiased entry
  // of the "ＭＳ ゴシック" group at 12 pixels.
  g_list_font.Attach(GetDlgItem(page, IDC_ENV_RESOLUTION), FontPresetGroup(kFontPresetMsGothic)[0].log_font,
                     12.0f);
  // Counts on the ids from 1086 to 1091 being consecutive: these six controls belong to the
  // account login, which is hidden on this page. A new control numbered inside the range would
  // vanish with them.
  for (int id = IDC_ENV_USER_LABEL; id <= IDC_ENV_LOGIN_TEST; ++id) {
    HWND control = GetDlgItem(page, id);
    dlg::EnableWindow(control, FALSE);
    dlg::ShowWindow(control, SW_HIDE);
  }
  for (const tip_t& tip : kTips)
    AttachBalloonTip(GetDlgItem(page, tip.id), platform::utf8_to_cp932(tip.text).c_str());
  RefreshDisplayModeList(page);
  FillPadModeList(page);
  // This may enable the login controls again, but it never shows them, so the hiding done above
  // stays in force.
  RefreshNetworkGroup(page);
  // The page is a child inside the tab control, so activation goes to its top-level window
  // instead.
  dlg::SetActiveWindow(dlg::GetAncestor(page, dlg::GA_ROOT));
}

// Step 1 of the commands: the drawing switches, in this order.
void SaveSwitches(HWND page) {
  // The whole group is saved whichever box was clicked, so the boxes must already show the stored
  // state before the first command arrives; otherwise one click would overwrite the other settings
  // too.
  SaveSetting(main_setting::Vsync, Checked(page, IDC_ENV_VSYNC) ? 1 : 0);
  SaveChecked(page, IDC_ENV_HWCURSOR, main_setting::HWCursor);
  SaveChecked(page, IDC_ENV_SHADER, main_setting::ShaderEnable);
  SaveChecked(page, IDC_ENV_WHEEL, main_setting::WheelEnable);
  WriteSetting(main_setting::Fullcolor, Checked(page, IDC_ENV_FULLCOLOR) ? 1 : 0);
  SaveChecked(page, IDC_ENV_MIPMAP, main_setting::MipMap);
  SaveChecked(page, IDC_ENV_MOVIE_SKIP, main_setting::MovieSkip);
  // The cleared state is stored as -1, not 0, unlike the other switches here.
  SaveChecked(page, IDC_ENV_NEW_MOVIE, main_setting::EvrMode2, 1, -1);
  // The box is worded as a negative, so its values are swapped: checked stores 0 and cleared
  // stores 1. Where composition cannot be turned off, the stored setting is left alone.
  if (CanDisableDesktopComposition())
    SaveChecked(page, IDC_ENV_NO_COMPOSITION, main_setting::DwmComposition, 0, 1);
  // Worked out after the movie switches have been stored, so that it follows the choice just made.
  MovieEvrAllowed = UseEnhancedVideoRenderer();
}

// Step 2: leaving full screen with a size as large as the desktop falls back
// to the standard size.
void ApplyFullScreenBox(HWND page) {
  const D3DDISPLAYMODE desktop = Desktop();
  const bool full_screen = Checked(page, IDC_ENV_FULLSCREEN);
  // One dimension reaching the desktop's is enough. On a 1920x1080 desktop a stored 1920x1080 or
  // 1280x1080 becomes 1280x720 once the box is cleared, while 1600x900 is kept.
  if (!full_screen && (ScreenWidth >= static_cast<int32_t>(desktop.Width) ||
                       ScreenHeight >= static_cast<int32_t>(desktop.Height))) {
    // The stored RefreshRate is kept here, whereas WriteSize would replace it.
    Write("ScreenWidth", 1280);
    Write("ScreenHeight", 720);
    ScreenWidth = 1280;
    ScreenHeight = 720;
    RecomputeConfiguredAspect();
  }
  SaveSetting(main_setting::Fullscreen, full_screen ? 1 : 0);
  RefreshDisplayModeList(page);
}

// With `best` the game gets full screen at the desktop's size and rate, otherwise a 1280x720
// window with rate 0. Both variants take the colour depth from the desktop: a 32-bit format stores
// 1, a 16-bit one stores 0.
void DesktopPreset(HWND page, bool best) {
  const D3DDISPLAYMODE desktop = Desktop();
  SaveSetting(main_setting::Fullscreen, best ? 1 : 0);
  if (best)
    WriteSize(static_cast<int32_t>(desktop.Width), static_cast<int32_t>(desktop.Height), desktop.RefreshRate);
  else
    WriteSize(1280, 720, 0);
  WriteSetting(main_setting::Fullcolor, DisplayFormatBits(desktop.Format) > 16 ? 1 : 0);
  RefreshDisplayModeList(page);
}

void ResetPage(HWND page) {
  // "No" is the default button, so pressing Enter by habit changes nothing; any answer but "Yes"
  // returns before the first value is touched.
  if (MessageBoxA(page, EnvironmentResetQuestion(), EnvironmentResetCaption(),
                  MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return;
  for (const char* name : {main_setting::Fullscreen.key, main_setting::Fullcolor.key, "DepthFormat",
                           "FieldReduce", "CharReduce", main_setting::HWCursor.key, main_setting::Vsync.key})
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", name);
  // HWCursor is not in this list because it is handled separately below, depending on whether its
  // box can be used.
  for (const setting_t* setting : kResetSwitches) ResetSetting(*setting);
  for (const setting_t* setting : kResetSwitches) ForgetSetting(*setting);
  WriteSize(1280, 720, 0);
  // With the box disabled, the cursor value deleted above stays absent from the registry; with it
  // enabled, the default is written back explicitly.
  if (dlg::IsWindowEnabled(GetDlgItem(page, IDC_ENV_HWCURSOR))) {
    CheckDlgButton(page, IDC_ENV_HWCURSOR, BST_CHECKED);
    ResetSetting(main_setting::HWCursor);
    SaveSetting(main_setting::HWCursor);
  }
  // Has to follow the deletions above, since three of these names are among the deleted ones and
  // are meant to end up as explicit zeros.
  for (const char* name : {"DrawMode", "DepthFormat", "FieldReduce", "CharReduce"}) Write(name, 0);
  RefreshDisplayModeList(page);
  // Deleted before the lists are refreshed, so that they are rebuilt without the old pad choice.
  DeletePadSettings();
  RefreshPadLists(page);
  // Memory and registry both receive the initial value. No update check is run from here, unlike
  // after a click on the update box.
  for (const setting_t* network : {&main_setting::ConnectNetwork, &main_setting::AutoUpdate}) {
    ResetSetting(*network);
    Write(network->key, static_cast<DWORD>(network->initial));
  }
  RefreshNetworkGroup(page);
}

// Without a selection the index is CB_ERR (-1), and asking for the data of that index gives CB_ERR
// again, so callers treat -1 as "nothing chosen".
LPARAM SelectedData(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  const LRESULT selection = dlg::SendMessageA(list, CB_GETCURSEL, 0, 0);
  return dlg::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
}

// The combo boxes and the pad box look at the notification code; the remaining cases run for
// whatever code their control sends.
void Command(HWND page, int id, WORD code) {
  switch (id) {
    case IDC_ENV_FULLCOLOR:
    case IDC_ENV_VSYNC:
    case IDC_ENV_SHADER:
    case IDC_ENV_HWCURSOR:
    case IDC_ENV_MIPMAP:
    case IDC_ENV_NO_COMPOSITION:
    case IDC_ENV_WHEEL:
    case IDC_ENV_MOVIE_SKIP:
    case IDC_ENV_NEW_MOVIE:
      SaveSwitches(page);
      ApplyFullScreenBox(page);
      break;
    case IDC_ENV_FULLSCREEN:
      ApplyFullScreenBox(page);
      break;
    case IDC_ENV_RESOLUTION: {
      if (code != CBN_SELCHANGE) break;
      const LRESULT selection = SendDlgItemMessageA(page, IDC_ENV_RESOLUTION, CB_GETCURSEL, 0, 0);
      // CB_ERR is negative, so the sign is tested before the cast, which would turn it into a huge
      // index. The list position is used directly as an index, so the combo box must hold the
      // modes in the order of VisibleModeList.
      if (selection < 0 || static_cast<size_t>(selection) >= VisibleModeList.size()) break;
      const D3DDISPLAYMODE mode = VisibleModeList[static_cast<size_t>(selection)];
      WriteSize(static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height), mode.RefreshRate);
      RefreshDisplayModeList(page);
      break;
    }
    case IDC_ENV_RESET_RESOLUTION:
      // Only the size and the rate go back; the full-screen and colour choices are kept.
      WriteSize(1280, 720, 0);
      RefreshDisplayModeList(page);
      break;
    case IDC_ENV_BEST_RESOLUTION:
      DesktopPreset(page, true);
      break;
    case IDC_ENV_STANDARD:
      DesktopPreset(page, false);
      break;
    case IDC_ENV_CONNECT:
      // Saved first, because RefreshNetworkGroup reads the in-memory switch and not the box.
      SaveChecked(page, IDC_ENV_CONNECT, main_setting::ConnectNetwork);
      RefreshNetworkGroup(page);
      break;
    case IDC_ENV_AUTO_UPDATE:
      SaveChecked(page, IDC_ENV_AUTO_UPDATE, main_setting::AutoUpdate);
      RefreshNetworkGroup(page);
      // An update that was started ends the launcher and with it the program.
      if (AppSettings.ConnectNetwork != 0 && AppSettings.AutoUpdate != 0 &&
          (g_update_check != nullptr ? g_update_check(page) : CheckForUpdate(page)) == 1)
        EndLauncher(IDCANCEL);
      break;
    case IDC_ENV_PAD_ENABLE:
      if (code != BN_CLICKED) break;
      SavePadEnable(Checked(page, IDC_ENV_PAD_ENABLE));
      RefreshPadLists(page);
      break;
    case IDC_ENV_PAD_MODE: {
      if (code != CBN_SELCHANGE) break;
      const LPARAM data = SelectedData(page, IDC_ENV_PAD_MODE);
      if (data == -1) break;
      SavePadState(static_cast<DWORD>(data));
      RefreshPadLists(page);
      break;
    }
    case IDC_ENV_PAD_DEVICE: {
      // The enabled test also drops a selection change that arrives while the page is being torn
      // down, as WM_DESTROY disables this list first.
      if (code != CBN_SELCHANGE || !dlg::IsWindowEnabled(GetDlgItem(page, IDC_ENV_PAD_DEVICE))) break;
      const LPARAM data = SelectedData(page, IDC_ENV_PAD_DEVICE);
      // Neither an entry carrying 0 nor a missing selection may replace the saved pad.
      if (data != 0 && data != -1) SavePadIdentity(data);
      break;
    }
    case IDC_ENV_RESET_PAGE:
      ResetPage(page);
      break;
    default:
      break;
  }
}

}  // namespace

const PageFontHolder& EnvironmentListFont() { return g_list_font; }

void SetEnvironmentUpdateCheck(int (*check)(HWND owner)) { g_update_check = check; }

// The text is converted on the first call and kept in a static string, so the returned pointer
// stays valid and must not be freed.
const char* EnvironmentResetQuestion() {
  static const std::string text = platform::utf8_to_cp932("このページの設定を全て初期設定に戻しますか？");
  return text.c_str();
}

const char* EnvironmentResetCaption() {
  static const std::string text = platform::utf8_to_cp932("確認");
  return text.c_str();
}

void RefreshNetworkGroup(HWND page) {
  static const std::string login_test = platform::utf8_to_cp932("ログインテスト");
  const bool connect = AppSettings.ConnectNetwork != 0;
  // Setting a box by CheckDlgButton sends no click notification, so refreshing does not run the
  // commands again.
  CheckDlgButton(page, IDC_ENV_CONNECT, connect ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_ENV_AUTO_UPDATE, AppSettings.AutoUpdate != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Covers the consecutive ids 1085 to 1091. The update box keeps its tick while greyed out, so
  // the choice is still there when the network is switched on again.
  for (int id = IDC_ENV_AUTO_UPDATE; id <= IDC_ENV_LOGIN_TEST; ++id)
    dlg::EnableWindow(GetDlgItem(page, id), connect ? TRUE : FALSE);
  // With no stored account, or one that does not decode, both fields keep what they hold.
  if (!UserAccount.empty()) {
    if (const auto account = DecodeStoredAccount(UserAccount)) {
      SetDlgItemTextA(page, IDC_ENV_USER, account->user.c_str());
      SetDlgItemTextA(page, IDC_ENV_PASSWORD, account->password.c_str());
    }
  }
  // The login test never runs from this page (its controls stay hidden).
  SetDlgItemTextA(page, IDC_ENV_LOGIN_TEST, login_test.c_str());
}

INT_PTR EnvironmentPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OpenPage(page);
      return TRUE;
    case WM_COMMAND:
      // The two screen-mode boxes also report focus changes (BS_NOTIFY);
      // those notices run their commands again like a click, which puts an
      // oversized window resolution back to the standard one.
      Command(page, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DESTROY:
      // The page's controls still exist during WM_DESTROY, so the list can be disabled here before
      // anything else is released.
      dlg::EnableWindow(GetDlgItem(page, IDC_ENV_PAD_DEVICE), FALSE);
      g_list_font.Release();
      return FALSE;
    default:
      return FALSE;
  }
}
