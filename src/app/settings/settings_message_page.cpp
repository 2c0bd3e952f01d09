/*
 * Runs the message page: window transparency, text speed with an animated sample, auto-advance
 * speed, check boxes and the message font. Initialise fills the controls from AppSettings and
 * WndColorHSV; slider moves and typed transparency then change the globals at once, while the
 * check boxes are read back only in Close, which WM_DESTROY calls to save everything. Slider and
 * edit box for transparency both go through SetWindowColorAlpha, which keeps them equal. A timer
 * drives UpdateSpeedSample, whose progress lives in g_sample.
 */
#include "app/settings/settings_message_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/resources/settings_templates.h"
#include "app/settings/message_font.h"
#include "app/settings/message_position.h"
#include "app/settings/settings_dialog.h"

namespace dlg = platform::dialog;

// Both number columns must keep falling from row to row, since AutoAdvanceIndex takes the first
// row that is small enough. The row number is also the slider position.
const auto_advance_row_t kAutoAdvanceRows[5] = {
    {100, 2000, "速度（鈍速）"}, {80, 1500, "速度（低速）"}, {60, 1000, "速度（普通）"},
    {35, 700, "速度（高速）"},   {10, 300, "速度（超速）"},
};

namespace {

constexpr int kAlphaBox = 1051;
constexpr int kAlphaTrack = 1125;
constexpr int kSpeedTrack = 1052;
constexpr int kSample = 1053;
constexpr int kAutoLabel = 1056;
constexpr int kAutoTrack = 1057;
constexpr int kPicture = 1330;
constexpr int kFaceBox = 1165;
constexpr int kOffsetField = 1174;
constexpr UINT_PTR kSampleTimer = 3;

app_settings_t& s = AppSettings;

// The page's own copy of the window colour, taken when it opens.
wnd_color_hsv_t g_page_color = kDefaultWndColorHSV;

// shown counts characters, not bytes, with -1 for a page that has just opened. accumulated holds
// seconds not yet spent on characters, and last_tick means nothing until ticked is set.
struct sample_state_t {
  int shown = -1;
  double accumulated = 0.0;
  uint32_t last_tick = 0;
  bool ticked = false;
};
sample_state_t g_sample;

// What the page resets and saves, in saving order.
constexpr const setting_t* kPageSettings[] = {
    &main_setting::MsgSkipUnseen,        &main_setting::MsgSkipLowCancel,
    &main_setting::MsgUseRuby,           &main_setting::TextSpeed,
    &main_setting::MsgAutoInterval,      &main_setting::MsgAutoUnit,
    &main_setting::MsgAutoNoVoiceToSkip, &main_setting::MsgAlreadyColor,
    &main_setting::MsgBtnAutoHide};

// The pointers lead straight into AppSettings, so Initialise, Reset and Close share one table; a
// new check box needs a row here and an entry in kPageSettings to be saved.
const struct {
  int id;
  int32_t* value;
} kChecks[] = {{1054, &s.MsgSkipUnseen},        {1055, &s.MsgSkipLowCancel}, {1059, &s.MsgUseRuby},
               {1058, &s.MsgAutoNoVoiceToSkip}, {1060, &s.MsgAlreadyColor},  {1061, &s.MsgBtnAutoHide}};

constexpr page_tip_t kTips[] = {
    {1054,
     "早送りモードの時、まだ読んでいないメッセージも早送りします。\r\nCtrlキーを押している時は、この設定にか"
     "かわらず早送りします。"},
    {1055, "早送りモードをできるだけ解除しないようにします。"},
    {1059, "難しい漢字にルビを振ります。\r\n次のメッセージから有効になります。"},
    {1052, "メッセージの表示速度を調整します。"},
    {1057, "自動送りモードの時、次のメッセージへ進める速さを調整します。"},
    {1058, "自動送りモードの時、音声のないメッセージを読み飛ばします。"},
    {1125, "メッセージウィンドウの透明度を調整します。"},
    {1051, "メッセージウィンドウの透明度を調整します。"},
    {1062, ""},
    {1060,
     "既に読んだことのあるメッセージを、いつもと違う色で表示します。\r\n次のメッセージから有効になります。"},
    {1061, "メッセージウィンドウのボタンを、使っていないときに隠します。"},
    {1164,
     "メッセージウィンドウに表示する文字のフォントを変更します。\r\n表示する高さがおかしい場合、『縦方向の位"
     "置』を調整してください。\r\n次のメッセージから有効になります。"},
    {1173,
     "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
};

// Converted once, on first use. Each of the 15 characters takes two bytes in code page 932, which
// UpdateSpeedSample relies on.
const std::string& SampleText() {
  static const std::string text = SettingsText("メッセージ表示のサンプルです。");
  return text;
}

void ApplyWindowColor() {
  if (SettingsHooks.apply_message_window_alpha) SettingsHooks.apply_message_window_alpha();
  if (SettingsHooks.invalidate_main_window) SettingsHooks.invalidate_main_window();
}

// A false result means the value was already stored, and it stops the echo: writing the box raises
// EN_UPDATE, which leads back here.
void SetWindowColorAlpha(HWND page, int32_t alpha) {
  if (!SyncTrackbarAndEdit(page, kAlphaBox, kAlphaTrack, &g_page_color.alpha, alpha, 255)) return;
  WndColorHSV = g_page_color;
  WndColor = HsvToArgb(WndColorHSV);
  ApplyWindowColor();
}

// TBM_SETPOS sends no WM_HSCROLL, so the label has to be set along with the slider. index must be
// 0 to 4.
void ShowAutoAdvance(HWND page, int index) {
  dlg::SendMessageA(GetDlgItem(page, kAutoTrack), TBM_SETPOS, TRUE, index);
  SetDlgItemTextA(page, kAutoLabel, SettingsText(kAutoAdvanceRows[index].label).c_str());
}

// The offset is signed; the final TRUE makes the UINT print as a negative number, so -25 shows as
// "-25".
void ShowFont(HWND page) {
  const char* face = MessageFontRecord.log_font.lfFaceName;
  SetDlgItemTextA(page, kFaceBox, face);
  SetDlgItemInt(page, kOffsetField, static_cast<UINT>(FaceOffsetHundredths(face, true)), TRUE);
}

// Widens or narrows the picture to the slider's width and scales the height to match, rounded to
// the nearest pixel: 200 x 100 beside a 300 wide slider becomes 300 x 150. A zero width is left
// alone, as it would be the divisor.
void FitPicture(HWND page) {
  HWND picture = GetDlgItem(page, kPicture);
  HWND track = GetDlgItem(page, kAlphaTrack);
  if (picture == nullptr || track == nullptr) return;
  RECT p{}, t{};
  dlg::GetWindowRect(picture, &p);
  dlg::GetWindowRect(track, &t);
  const LONG pw = p.right - p.left;
  const LONG tw = t.right - t.left;
  if (pw == tw || pw <= 0) return;
  const float height =
      static_cast<float>(p.bottom - p.top) * static_cast<float>(tw) / static_cast<float>(pw) + 0.5f;
  dlg::SetWindowPos(picture, nullptr, 0, 0, tw, static_cast<int>(height),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void Initialise(HWND page) {
  PlaceThemedPage(page);
  // Copied before the controls are filled: filling the alpha box raises EN_UPDATE, which is
  // compared with this copy. A stale copy would count as a change and overwrite WndColorHSV.
  g_page_color = WndColorHSV;
  HWND alpha = GetDlgItem(page, kAlphaTrack);
  // The range comes before the position, because a trackbar clips the position to its range and
  // starts with 0 to 100.
  dlg::SendMessageA(alpha, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  dlg::SendMessageA(alpha, TBM_SETPOS, TRUE, g_page_color.alpha);
  SendDlgItemMessageA(page, kAlphaBox, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(page, kAlphaBox, static_cast<UINT>(g_page_color.alpha), FALSE);
  for (const auto& check : kChecks)
    CheckDlgButton(page, check.id, *check.value ? BST_CHECKED : BST_UNCHECKED);
  HWND speed = GetDlgItem(page, kSpeedTrack);
  dlg::SendMessageA(speed, TBM_SETTICFREQ, 1, 0);
  dlg::SendMessageA(speed, TBM_SETRANGE, TRUE, MAKELPARAM(0, 12));
  dlg::SendMessageA(speed, TBM_SETPOS, TRUE, s.TextSpeed);
  g_sample.shown = -1;
  g_sample.accumulated = 0.0;
  UpdateSpeedSample(page);
  // The timer only sets how often the sample is redrawn; its pace comes from the measured time, so
  // late ticks don't slow it.
  dlg::SetTimer(page, kSampleTimer, 10);
  HWND advance = GetDlgItem(page, kAutoTrack);
  dlg::SendMessageA(advance, TBM_SETTICFREQ, 1, 0);
  dlg::SendMessageA(advance, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
  ShowAutoAdvance(page, AutoAdvanceIndex(s.MsgAutoUnit));
  ShowFont(page);
  FitPicture(page);
  AttachPageTips(page, kTips);
}

void Reset(HWND page) {
  // With the page copy already at the default, the EN_UPDATE from the box below finds no change,
  // so ApplyWindowColor is called explicitly.
  WndColorHSV = g_page_color = kDefaultWndColorHSV;
  WndColor = kDefaultWndColor;
  dlg::SendMessageA(GetDlgItem(page, kAlphaTrack), TBM_SETPOS, TRUE, kDefaultWndColorHSV.alpha);
  SetDlgItemInt(page, kAlphaBox, static_cast<UINT>(kDefaultWndColorHSV.alpha), FALSE);
  ApplyWindowColor();
  // The settings go back first, as the controls below are filled from AppSettings.
  for (const setting_t* setting : kPageSettings) ResetSetting(*setting);
  for (const auto& check : kChecks)
    CheckDlgButton(page, check.id, *check.value ? BST_CHECKED : BST_UNCHECKED);
  dlg::SendMessageA(GetDlgItem(page, kSpeedTrack), TBM_SETPOS, TRUE, s.TextSpeed);
  ShowAutoAdvance(page, AutoAdvanceIndex(s.MsgAutoUnit));
  // The stored font is deleted before LoadMessageFont runs, so the load can't pick it up again.
  DeleteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont");
  LoadMessageFont();
  ShowFont(page);
  for (const setting_t* setting : kPageSettings) ForgetSetting(*setting);
  for (const char* name : {main_setting::WndColor.key, "WndColorHSV"})
    DeleteRegistryValue(HKEY_CURRENT_USER, "main", name);
}

// Runs during WM_DESTROY, while the child controls still exist and can be read. The check boxes
// must be copied into AppSettings before the save loop.
void Close(HWND page) {
  dlg::KillTimer(page, kSampleTimer);
  for (const auto& check : kChecks) *check.value = IsDlgButtonChecked(page, check.id) == BST_CHECKED ? 1 : 0;
  for (const setting_t* setting : kPageSettings) SaveSetting(*setting);
  SaveSetting(main_setting::WndColor, static_cast<int32_t>(WndColor));
  SaveWndColorHSV();
}

}  // namespace

// Integer conversion with hue 0 to 359 and the rest 0 to 255. For 0xFF336699 the largest part is
// blue, 153, and the spread 102: hue (51 - 102) * 60 / 102 + 240 = 210, saturation 102 * 255 / 153
// = 170, value 153.
wnd_color_hsv_t ArgbToHsv(uint32_t argb) {
  wnd_color_hsv_t color{};
  color.alpha = static_cast<int32_t>(argb >> 24);
  const int32_t r = static_cast<int32_t>((argb >> 16) & 0xFF);
  const int32_t g = static_cast<int32_t>((argb >> 8) & 0xFF);
  const int32_t b = static_cast<int32_t>(argb & 0xFF);
  const int32_t max = std::max({r, g, b});
  const int32_t min = std::min({r, g, b});
  const int32_t d = max - min;
  color.value = max;
  // Greys keep hue and saturation 0. Leaving here also rules out both zero divisors, since a
  // spread above 0 means max is above 0.
  if (d == 0) return color;
  int32_t hue = 0;
  if (r == max)
    hue = (g - b) * 60 / d;
  else if (g == max)
    hue = (b - r) * 60 / d + 120;
  else
    hue = (r - g) * 60 / d + 240;
  // Only the red sector goes negative, when blue exceeds green: (255, 0, 128) gives -30, which
  // becomes 330.
  if (hue < 0) hue += 360;
  color.hue = hue;
  color.saturation = d * 255 / max;
  return color;
}

// The way back from ArgbToHsv. 15300 is 255 * 60, the common scale of saturation and position in
// the sector. Hue 210, saturation 170, value 153 gives sector 3, f 30, p 51, q 102, so 0x336699
// again. Divisions truncate, so other colours may come back slightly off.
uint32_t HsvToArgb(const wnd_color_hsv_t& color) {
  const int32_t v = color.value;
  const int32_t sat = color.saturation;
  const auto alpha = static_cast<uint32_t>(color.alpha) << 24;
  // The multiplication copies the value into all three colour bytes: 128 becomes 0x808080.
  if (sat == 0) return alpha | static_cast<uint32_t>(v) * 0x010101u;
  const int32_t h = color.hue;
  const int32_t f = h % 60;
  const int32_t p = (255 - sat) * v / 255;
  const int32_t q = (15300 - sat * f) * v / 15300;
  const int32_t t = v * (15300 - (60 - f) * sat) / 15300;
  int32_t red = 0, green = 0, blue = 0;
  // The double remainder brings any hue into sectors 0 to 5: 360 lands in 0, and -60 gives -1 and
  // then 5.
  switch (((h / 60) % 6 + 6) % 6) {
    case 0:
      red = v, green = t, blue = p;
      break;
    case 1:
      red = q, green = v, blue = p;
      break;
    case 2:
      red = p, green = v, blue = t;
      break;
    case 3:
      red = p, green = q, blue = v;
      break;
    case 4:
      red = t, green = p, blue = v;
      break;
    default:
      red = v, green = p, blue = q;
      break;
  }
  auto byte = [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFu; };
  return alpha | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Brings slider, box and stored value to one clamped number and tells whether the stored one
// changed. Controls that already show it aren't written, which ends the chain of notifications
// they would raise.
bool SyncTrackbarAndEdit(HWND page, int box_id, int track_id, int32_t* stored, int32_t value,
                         int32_t maximum) {
  HWND track = GetDlgItem(page, track_id);
  if (track == nullptr) return false;
  value = std::clamp(value, 0, maximum);
  if (dlg::SendMessageA(track, TBM_GETPOS, 0, 0) != value) dlg::SendMessageA(track, TBM_SETPOS, TRUE, value);
  HWND box = GetDlgItem(page, box_id);
  const int32_t shown = static_cast<int32_t>(GetDlgItemInt(page, box_id, nullptr, FALSE));
  // An empty box also reads as 0 and is left empty, so the user can clear it and type on.
  // Selecting everything lets the next digit replace a "0" instead of following it.
  if (value == 0) {
    if (shown != 0) SetDlgItemTextA(page, box_id, "0");
    dlg::SendMessageA(box, EM_SETSEL, 0, -1);
  } else if (value != shown) {
    SetDlgItemInt(page, box_id, static_cast<UINT>(value), FALSE);
    dlg::SendMessageA(box, EM_SETSEL, 0, -1);
    // New text puts the caret at the start; moving it to the end lets typing continue after a
    // corrected number, such as 999 turned into 255.
    const LRESULT end = dlg::SendMessageA(box, WM_GETTEXTLENGTH, 0, 0);
    dlg::SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(end), end);
  }
  // Compared only after the controls are written: the EN_UPDATE from the box may have run a nested
  // call that stored the value, and then this outer call returns false and the colour is applied
  // once.
  const bool changed = *stored != value;
  *stored = value;
  return changed;
}

// Picks the first row whose unit isn't above the given one, so values between rows go to the
// faster row. A negative unit counts as huge when unsigned and gives row 0; one below every row
// gives the middle row, 2.
int AutoAdvanceIndex(int32_t unit) {
  for (int i = 0; i < 5; ++i)
    if (static_cast<uint32_t>(kAutoAdvanceRows[i].unit) <= static_cast<uint32_t>(unit)) return i;
  return 2;
}

// Seconds per character, one entry for each slider position. Anything outside 0 to 12 gets 0,
// which shows the text at once.
double SpeedSampleDelay(int32_t speed) {
  static constexpr double kDelays[13] = {0.115, 0.095, 0.08, 0.065, 0.05,   0.04, 0.03,
                                         0.02,  0.015, 0.01, 0.005, 0.0025, 0.0};
  return speed >= 0 && speed <= 12 ? kDelays[speed] : kDelays[12];
}

int SpeedSampleShown() { return g_sample.shown; }

// Turns the time since the last call into characters: the seconds are added up, each character
// spends one delay, and the remainder carries over, so the pace doesn't depend on the timer. A
// full text is held for half a second and then starts again.
void UpdateSpeedSample(HWND page) {
  const uint32_t now = SettingsHooks.now_ms ? SettingsHooks.now_ms() : 0;
  if (!g_sample.ticked) {
    g_sample.ticked = true;
    g_sample.last_tick = now;
  }
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const double elapsed = static_cast<double>(static_cast<uint32_t>(now - g_sample.last_tick)) / 1000.0;
  g_sample.last_tick = now;
  const std::string& sample = SampleText();
  const int length = static_cast<int>(sample.size() / 2);
  const double delay = SpeedSampleDelay(s.TextSpeed);
  if (g_sample.shown < 0) {
    // The first tick of a page counts no time.
    g_sample.shown = delay <= 0 ? length : 0;
  } else {
    g_sample.accumulated += elapsed;
    if (g_sample.shown >= length) {
      if (g_sample.accumulated >= 0.5) {
        g_sample.accumulated -= 0.5;
        g_sample.shown = 0;
      }
    } else if (delay <= 0) {
      // Without a delay the sample blinks: whole for half a second, then empty for one tick.
      g_sample.shown = length;
    } else {
      // One late tick may show several characters: at speed 6 (0.03 s), 0.1 s yields three and
      // leaves 0.01 s. delay is above 0 here, so the loop ends.
      while (g_sample.shown < length && g_sample.accumulated >= delay) {
        ++g_sample.shown;
        g_sample.accumulated -= delay;
      }
    }
  }
  // Cutting at an even byte count never splits a two-byte character.
  const std::string shown = sample.substr(0, static_cast<size_t>(g_sample.shown) * 2);
  SetDlgItemTextA(page, kSample, shown.c_str());
}

INT_PTR MessagePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(page);
      return TRUE;
    case WM_HSCROLL: {
      HWND from = reinterpret_cast<HWND>(lparam);
      const int id = GetDlgCtrlID(from);
      // The position is asked from the slider, since WM_HSCROLL carries it only for thumb moves
      // and not for keys or clicks on the channel.
      const auto position = static_cast<int32_t>(dlg::SendMessageA(from, TBM_GETPOS, 0, 0));
      if (id == kSpeedTrack) {
        s.TextSpeed = position;
      } else if (id == kAutoTrack) {
        const int index = std::clamp(position, 0, 4);
        s.MsgAutoUnit = kAutoAdvanceRows[index].unit;
        s.MsgAutoInterval = kAutoAdvanceRows[index].interval;
        SetDlgItemTextA(page, kAutoLabel, SettingsText(kAutoAdvanceRows[index].label).c_str());
      } else {
        SetWindowColorAlpha(
            page, static_cast<int32_t>(dlg::SendMessageA(GetDlgItem(page, kAlphaTrack), TBM_GETPOS, 0, 0)));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const WORD code = HIWORD(wparam);
      if (code == EN_UPDATE) {
        // The cap keeps a huge number from turning negative in the cast, where it would be clamped
        // to 0 instead of 255.
        if (id == kAlphaBox)
          SetWindowColorAlpha(page, static_cast<int32_t>(std::min<UINT>(
                                        GetDlgItemInt(page, kAlphaBox, nullptr, FALSE), 0x7FFFFFFF)));
      } else if (id == 1164) {
        ChooseMessageFont(page);
      } else if (id == 1173 && code == BN_CLICKED) {
        // A nonzero result refreshes the face and offset fields; with 0 they stay as shown.
        if (DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_MESSAGE_POSITION), page, PositionDialogProc, 0) !=
            0)
          ShowFont(page);
      } else if (id == 1062 && code == BN_CLICKED && ConfirmPageReset(page)) {
        Reset(page);
      }
      return TRUE;
    }
    case WM_TIMER:
      UpdateSpeedSample(page);
      return TRUE;
    case WM_DESTROY:
      Close(page);
      return FALSE;
    default:
      return FALSE;
  }
}
