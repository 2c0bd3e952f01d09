/*
 * Runs the page that edits miscellaneous options in the shared settings. WM_INITDIALOG fills the
 * controls from the values in force. Sliders, lists and two of the check boxes write back as soon
 * as they are used, while the boxes in kClosingChecks and the pause box are read on WM_DESTROY,
 * just before kPageSettings is saved. The two texture filters take their own path: a selection
 * saves them at once, and a reset changes what is stored but not what is in use.
 */
#include "app/settings/settings_misc_page.h"

#include <cstdio>
#include <string>
#include <utility>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/device/texture_filters.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/settings/settings_dialog.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/graphics/image_cache.h"
#include "plib/module_info.h"
#include "plib/registry.h"

namespace dlg = platform::dialog;

int32_t StartupCursorImage = -1;

namespace {

app_settings_t& s = AppSettings;

constexpr int kBalloonCheck = 1006, kBalloonLabel = 1007, kBalloonTrack = 1008;
constexpr int kCursorCheck = 1003, kCursorLabel = 1004, kCursorTrack = 1005;
constexpr int kCursorList = 1011, kWindowDisguise = 1009, kFullDisguise = 1010;
constexpr int kMinFilter = 1015, kMagFilter = 1016, kPause = 1012, kSortList = 1329;

// Indexed by CursorSpeed - 1, from speed 1 (instant) to speed 4 (slow).
const char* const kSpeedNames[] = {"瞬時", "高速", "中速", "低速"};
// The row index is stored as the disguise type, so the order of these texts must not change.
const char* const kDisguises[] = {"偽装しない", "全面真っ黒にする", "メモ帳を装う", "タスクトレイに格納"};
const char* const kSortModes[] = {"整頓しない", "ダンジョンでは整頓しない", "整頓できる", "自動で整頓する"};
// The index is the filter number kept as item data; entries 2 to 5 mean 2, 4, 8 and 16 times
// anisotropy.
const char* const kFilterNames[] = {"なし", "線形", "異方性(x2)", "異方性(x4)", "異方性(x8)", "異方性(x16)"};

// Battle and scenario boxes read when the page closes.
const struct {
  int id;
  int32_t* value;
} kClosingChecks[] = {{1013, &s.AdvEffectEnable}, {1320, &EnableImageCache}, {1158, &s.BtlSkipEnable},
                      {1159, &s.BtlTextVisible},  {1160, &s.BtlReopen},      {1328, &s.BtlExclamation}};

// What the page saves when it closes and forgets on a reset, in saving order.
namespace ms = main_setting;
constexpr const setting_t* kPageSettings[] = {
    &ms::BalloonEnable,    &ms::BalloonTime,        &ms::AdvEffectEnable,
    &ms::EnableImageCache, &ms::ShadowEnable,       &ms::GlareEnable,
    &ms::BumpEnable,       &ms::ReflectLevel,       &ms::CursorAutoMove,
    &ms::CursorSpeed,      &ms::CursorImage,        &ms::LimitDifferenceCG,
    &ms::HSceneSkip,       &ms::WindowDisguiseType, &ms::FullScreenDisguiseType,
    &ms::PauseInactive,    &ms::BtlSkipEnable,      &ms::BtlTextVisible,
    &ms::BtlReopen,        &ms::BtlExclamation,     &ms::BtlSortMode};

// The 3-D switches have no control here: a reset forgets what is stored but
// leaves the values in force.
bool KeptOnReset(const setting_t* setting) {
  return setting == &ms::ShadowEnable || setting == &ms::GlareEnable || setting == &ms::BumpEnable ||
         setting == &ms::ReflectLevel;
}

// The page's defaults: the cursor image in force at start-up and the image
// cache by the machine's memory; the rest as declared.
int32_t PageDefault(const setting_t* setting) {
  if (setting == &ms::CursorImage) return StartupCursorImage;
  if (setting == &ms::EnableImageCache) return ImageCacheDefault();
  return setting->initial;
}

constexpr page_tip_t kTips[] = {
    {1006, "特定のメニューで説明が吹き出しで表示されます。"},
    {1008, "説明ウィンドウを表示するまでの時間を調整します。"},
    {1003, "メニューが表示されたときに自動的にマウスカーソルが移動します。"},
    {1005, "自動的に移動するときのマウスカーソルの速度を調整します。"},
    {1011, "マウスカーソルの見た目を変更します。"},
    {1013,
     "シナリオパートのエフェクトを有効にします。\r\n無効にするとエフェクトが抑えられ、より高速に動作するよう"
     "になります。"},
    {1320,
     "画像を再利用し、高速に早送りやパートの切り替えをできるようにします。\r\nメモリが少ない環境では効果が弱"
     "い場合があります。"},
    {1015, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
    {1016, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
    {1009, "ウィンドウモード時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
    {1010, "フルスクリーン時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
    {1017, ""},
    {1012,
     "デスクトップやほかのウィンドウをクリックするなどして\r\nゲームを非アクティブにしたときに、ゲームの進行"
     "を一時的に停止します。"},
    {1158, "敵と接近中や、何かの上に乗ってもスキップ状態を解除しません。"},
    {1159, "敵の残りＨＰや、罠の名前などを常に表示します。"},
    {1329,
     "道具を整頓するかどうかを決めます。\n\n整頓しない\t\t整頓コマンドが表示されません。\nダンジョンでは整頓"
     "しない\tダンジョン内では整頓コマンドが表示されません。\n整頓できる\t\t整頓コマンドが表示されます。\n自"
     "動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n\nShiftキーを押しながら道具一覧を開いたときは "
     "この設定を無視し、整頓コマンドを表示します。"},
    {1328, "通路で敵と遭遇した時に、！マークを表示し一瞬立ち止まります。"},
};

// Without the hook the game counts as full screen, which greys the pause box and keeps Close from
// saving it.
bool Windowed() { return SettingsHooks.windowed_style && SettingsHooks.windowed_style(); }
void Check(HWND page, int id, int32_t on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
int32_t Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0; }

void FillList(HWND page, int id, const char* const* texts, int count, int32_t selected) {
  SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SettingsText(texts[i]).c_str()));
  SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Outside windowed mode the box is greyed and shows a tick that may differ from the stored value.
void ShowPause(HWND page) {
  Check(page, kPause, s.PauseInactive || !Windowed());
  dlg::EnableWindow(GetDlgItem(page, kPause), Windowed());
}

// The filters the device supports, each with its index as item data.
// The two filter lists and the settings they edit.
const std::pair<int, const setting_t*> kFilterLists[] = {{kMinFilter, &main_setting::TextureFilterMin},
                                                         {kMagFilter, &main_setting::TextureFilterMag}};

// Adds just the filters the device can do, so a row's position may differ from its filter number.
// With linear filtering missing, for example, row 1 would carry filter 2. If `stored` is not
// supported nothing is selected, and without the capabilities the list stays empty.
void FillFilterList(HWND page, int id, DWORD stored, bool magnification) {
  HWND list = GetDlgItem(page, id);
  dlg::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  DWORD caps = 0, anisotropy = 0;
  if (!SettingsHooks.texture_filter_caps || !SettingsHooks.texture_filter_caps(&caps, &anisotropy)) return;
  const DWORD shift = magnification ? 16 : 0;
  for (DWORD i = 0; i < 6; ++i) {
    // Direct3D filter capability bits: point, linear and anisotropic for minification, and the
    // same three 16 bits higher for magnification, so 0x400 becomes 0x4000000.
    const DWORD needed = (i == 0 ? 0x100u : i == 1 ? 0x200u : 0x400u) << shift;
    if ((caps & needed) == 0) continue;
    // The device must reach the degree the row names: i = 3 needs 1 << 2 = 4, so a limit of 2
    // keeps filter 2 and drops 3 to 5.
    if (i >= 2 && anisotropy < (1u << (i - 1))) continue;
    const LRESULT index = dlg::SendMessageA(list, CB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(SettingsText(kFilterNames[i]).c_str()));
    dlg::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(i));
    if (i == stored) dlg::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// Selects by filter number because rows may have been left out; with no match the old selection
// stays. CB_SETCURSEL sends no CBN_SELCHANGE, so OnSelection does not run and the filter in use is
// untouched.
void SelectFilterData(HWND page, int id, LPARAM data) {
  HWND list = GetDlgItem(page, id);
  const LRESULT count = dlg::SendMessageA(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (dlg::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
      dlg::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Rewrites one label from the current setting, and greys the label and its slider while their
// option is off. Other ids are ignored.
void RefreshLabel(HWND page, int label) {
  char text[64];
  if (label == kCursorLabel) {
    // An out-of-range speed is shown as 4, which keeps the index into kSpeedNames within 0..3; the
    // setting itself is not corrected.
    const int32_t speed = s.CursorSpeed >= 1 && s.CursorSpeed <= 4 ? s.CursorSpeed : 4;
    std::snprintf(text, sizeof text, SettingsText("速度(%s)").c_str(),
                  SettingsText(kSpeedNames[speed - 1]).c_str());
    SetDlgItemTextA(page, kCursorLabel, text);
    dlg::EnableWindow(GetDlgItem(page, kCursorLabel), s.CursorAutoMove != 0);
    dlg::EnableWindow(GetDlgItem(page, kCursorTrack), s.CursorAutoMove != 0);
  } else if (label == kBalloonLabel) {
    // BalloonTime is in milliseconds: 1500 gives 1500 / 1000 = 1 and (1500 / 100) % 10 = 5, shown
    // as 1.5 seconds.
    std::snprintf(text, sizeof text, SettingsText("表示まで %d.%d秒").c_str(), s.BalloonTime / 1000,
                  (s.BalloonTime / 100) % 10);
    SetDlgItemTextA(page, kBalloonLabel, text);
    dlg::EnableWindow(GetDlgItem(page, kBalloonLabel), s.BalloonEnable != 0);
    dlg::EnableWindow(GetDlgItem(page, kBalloonTrack), s.BalloonEnable != 0);
  }
}

void Initialise(HWND page) {
  PlaceThemedPage(page);
  // Must come before the user can pick another cursor, or that pick could be taken for the
  // start-up image.
  RememberStartupCursorImage();
  ShowPause(page);
  Check(page, 1013, s.AdvEffectEnable);
  Check(page, 1320, EnableImageCache);
  SendDlgItemMessageA(page, kCursorList, CB_RESETCONTENT, 0, 0);
  for (const cursor_record_t& record : CursorTable)
    SendDlgItemMessageA(page, kCursorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.display_name));
  SendDlgItemMessageA(page, kCursorList, CB_SETCURSEL, static_cast<WPARAM>(s.CursorImage), 0);
  FillList(page, kWindowDisguise, kDisguises, 4, s.WindowDisguiseType);
  FillList(page, kFullDisguise, kDisguises, 4, s.FullScreenDisguiseType);
  Check(page, kBalloonCheck, s.BalloonEnable);
  HWND balloon = GetDlgItem(page, kBalloonTrack);
  dlg::SendMessageA(balloon, TBM_SETTICFREQ, 1, 0);
  // The range is set before the position, since a trackbar limits the position to its current
  // range.
  dlg::SendMessageA(balloon, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3));
  // One step is 500 ms, so 0..3 covers 0 to 1500 ms. The division rounds down: a stored 1200 shows
  // at step 2 and stays 1200 until the slider moves.
  dlg::SendMessageA(balloon, TBM_SETPOS, TRUE, s.BalloonTime / 500);
  dlg::SendMessageA(page, kMiscRefreshLabel, kBalloonLabel, 0);
  Check(page, kCursorCheck, s.CursorAutoMove);
  HWND cursor = GetDlgItem(page, kCursorTrack);
  dlg::SendMessageA(cursor, TBM_SETTICFREQ, 1, 0);
  dlg::SendMessageA(cursor, TBM_SETRANGE, TRUE, MAKELPARAM(1, 4));
  // The slider runs against the stored value: speed 1 sits at 5 - 1 = 4, the right end, and speed
  // 4 at 1.
  dlg::SendMessageA(cursor, TBM_SETPOS, TRUE, 5 - s.CursorSpeed);
  dlg::SendMessageA(page, kMiscRefreshLabel, kCursorLabel, 0);
  Check(page, 1158, s.BtlSkipEnable);
  Check(page, 1159, s.BtlTextVisible);
  Check(page, 1160, s.BtlReopen);
  Check(page, 1328, s.BtlExclamation);
  FillList(page, kSortList, kSortModes, 4, s.BtlSortMode);
  for (int id : {1142, 1143}) {
    dlg::EnableWindow(GetDlgItem(page, id), FALSE);
    dlg::ShowWindow(GetDlgItem(page, id), SW_HIDE);
  }
  dlg::ShowWindow(GetDlgItem(page, 1118), SW_HIDE);
  ReadTextureFilterSettings();
  for (const auto& [list, filter] : kFilterLists)
    FillFilterList(page, list, static_cast<DWORD>(*filter->value), list == kMagFilter);
  AttachPageTips(page, kTips);
}

// Puts the defaults in force, redraws the controls from them, then forgets the stored copies. The
// controls must follow, because Close reads several of them back and would otherwise bring the old
// values in again.
void Reset(HWND page) {
  for (const setting_t* setting : kPageSettings)
    if (!KeptOnReset(setting)) *setting->value = PageDefault(setting);
  Check(page, kCursorCheck, s.CursorAutoMove);
  dlg::SendMessageA(GetDlgItem(page, kCursorTrack), TBM_SETPOS, TRUE, 5 - s.CursorSpeed);
  RefreshLabel(page, kCursorLabel);
  SendDlgItemMessageA(page, kCursorList, CB_SETCURSEL, static_cast<WPARAM>(s.CursorImage), 0);
  Check(page, kBalloonCheck, s.BalloonEnable);
  dlg::SendMessageA(GetDlgItem(page, kBalloonTrack), TBM_SETPOS, TRUE, s.BalloonTime / 500);
  RefreshLabel(page, kBalloonLabel);
  SendDlgItemMessageA(page, kWindowDisguise, CB_SETCURSEL, static_cast<WPARAM>(s.WindowDisguiseType), 0);
  SendDlgItemMessageA(page, kFullDisguise, CB_SETCURSEL, static_cast<WPARAM>(s.FullScreenDisguiseType), 0);
  // Only the stored filters reset: the ones in use change at the next start.
  for (const auto& [list, filter] : kFilterLists) {
    SelectFilterData(page, list, filter->initial);
    SaveRegistryDword("main", filter->key, static_cast<DWORD>(filter->initial),
                      static_cast<DWORD>(filter->initial));
  }
  ShowPause(page);
  for (const auto& check : kClosingChecks) Check(page, check.id, *check.value);
  SendDlgItemMessageA(page, kSortList, CB_SETCURSEL, static_cast<WPARAM>(s.BtlSortMode), 0);
  for (const setting_t* setting : kPageSettings) ForgetSetting(*setting);
  ForgetSetting(main_setting::AdvNude);
}

// Runs from WM_DESTROY, when the child controls still exist and can be read. Reading comes before
// saving, so the loop stores what the boxes show.
void Close(HWND page) {
  for (const auto& check : kClosingChecks) *check.value = Checked(page, check.id);
  s.LimitDifferenceCG = 0;
  const bool windowed = Windowed();
  // In full screen the box shows a forced tick, so it is neither read here nor saved below, and
  // the stored choice survives.
  if (windowed) s.PauseInactive = Checked(page, kPause);
  for (const setting_t* setting : kPageSettings) {
    if (!windowed && setting == &ms::PauseInactive) continue;
    // PageDefault is passed because the defaults of CursorImage and EnableImageCache are known
    // only at run time.
    SaveSetting(*setting, PageDefault(setting));
  }
  if (EnableImageCache == 0) ClearImageCache();
}

// Puts a list choice into the settings at once; apart from the filters, saving waits for Close.
void OnSelection(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  const LRESULT index = dlg::SendMessageA(list, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL answers -1 when nothing is selected, which must not reach the settings.
  if (index < 0) return;
  switch (id) {
    case kWindowDisguise:
      s.WindowDisguiseType = static_cast<int32_t>(index);
      break;
    case kFullDisguise:
      s.FullScreenDisguiseType = static_cast<int32_t>(index);
      break;
    case kCursorList:
      s.CursorImage = static_cast<int32_t>(index);
      SetMouseCursorKind(kCursorKindRebuild);
      break;
    case kSortList:
      s.BtlSortMode = static_cast<int32_t>(index);
      break;
    case kMinFilter:
    case kMagFilter: {
      // Takes the filter number from the item data, as the row index differs once an unsupported
      // filter was left out.
      const auto data =
          static_cast<DWORD>(dlg::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
      const setting_t* filter = kFilterLists[id == kMinFilter ? 0 : 1].second;
      *filter->value = static_cast<int32_t>(data);
      // The filters are not in kPageSettings, so Close would not save them.
      SaveSetting(*filter);
      if (SettingsHooks.run_frame) SettingsHooks.run_frame();
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Once a non-negative image is recorded, later calls change nothing, so reopening the page keeps
// it.
void RememberStartupCursorImage() {
  if (StartupCursorImage < 0) StartupCursorImage = AppSettings.CursorImage;
}

// 1073741824 is 2 to the power 30; one byte less already gives 0.
int32_t ImageCacheDefault() { return GetPhysicalMemorySize() >= 1073741824ull ? 1 : 0; }

INT_PTR MiscPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(page);
      return TRUE;
    case kMiscRefreshLabel:
      RefreshLabel(page, static_cast<int>(wparam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const WORD code = HIWORD(wparam);
      if (id == kCursorCheck) {
        s.CursorAutoMove = Checked(page, kCursorCheck);
        RefreshLabel(page, kCursorLabel);
      } else if (id == kBalloonCheck) {
        s.BalloonEnable = Checked(page, kBalloonCheck);
        RefreshLabel(page, kBalloonLabel);
      } else if (code == CBN_SELCHANGE) {
        OnSelection(page, id);
      } else if (id == 1017 && code == BN_CLICKED && ConfirmPageReset(page)) {
        Reset(page);
      }
      return TRUE;
    }
    // A trackbar passes its own window in lparam, which tells the two sliders apart. The position
    // is asked for because wparam carries it just for the dragging codes.
    case WM_HSCROLL: {
      HWND from = reinterpret_cast<HWND>(lparam);
      const auto position = static_cast<int32_t>(dlg::SendMessageA(from, TBM_GETPOS, 0, 0));
      if (GetDlgCtrlID(from) == kCursorTrack) {
        s.CursorSpeed = 5 - position;
        RefreshLabel(page, kCursorLabel);
      } else if (GetDlgCtrlID(from) == kBalloonTrack) {
        s.BalloonTime = position * 500;
        RefreshLabel(page, kBalloonLabel);
      }
      return TRUE;
    }
    case WM_DESTROY:
      Close(page);
      return FALSE;
    default:
      return FALSE;
  }
}
