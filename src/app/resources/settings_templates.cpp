/*
 * Builds the settings dialogs in memory as tables of controls and hands them to the dialog layer.
 * Each builder returns one dialog_template_t whose rows give kind, id, text, x, y, width, height
 * and style; the tab pages go through Page, which adds their place inside the tab control, while
 * the outer dialog and the two popups call Dialog directly. RegisterSettingsDialogTemplates runs
 * the builders in turn and has to be called before a dialog with one of these ids is opened. The
 * ids are plain numbers here and must stay equal to those in settings_templates.h and in the
 * dialog code that looks controls up.
 */
#include "app/resources/settings_templates.h"

#include <initializer_list>
#include <string_view>

#include "app/resources/dialog_templates.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/up_down.h"

namespace {

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;
using platform::dialog::dialog_template_t;

// A row whose style leaves out WS_VISIBLE starts hidden. Several rows below depend on that, so
// adding one of these two constants to such a row would put it on screen from the start.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEditCenter = 0x0001;       // ES_CENTER
constexpr DWORD kEditRight = 0x0002;        // ES_RIGHT
constexpr DWORD kPushLike = 0x1000;         // BS_PUSHLIKE
constexpr DWORD kMultiLineButton = 0x2000;  // BS_MULTILINE
// ES_NUMBER refuses typed characters that are not digits, the minus sign among them. That suits
// the volume boxes, but not the offset box of the position dialog, which takes negative numbers
// and therefore uses plain kTab.
constexpr DWORD kNumberBox = kTab | ES_NUMBER | kEditRight;

// Short names, held as function pointers, keep the tables at one control to a row. Default
// arguments do not pass through a pointer, so a call through C or Dialog has to give every
// argument.
constexpr auto C = &TemplateControl;
constexpr auto Dialog = &TemplateDialog;

// Every page is a child at 1,14 of the tab control, 295 x 155 units.
dialog_template_t Page(int id, std::initializer_list<control_template_t> controls) {
  // Dialog takes a size but no position, so x and y are set on the result afterwards. The size has
  // to fit the tab control of SettingsTemplate: 1 + 295 = 296 of its 299 units across, and 14 +
  // 155 = 169 of its 172 down.
  dialog_template_t made = Dialog(id, "", "メイリオ", 8, 295, 155, controls);
  made.x = 1;
  made.y = 14;
  return made;
}

// One alias for each control kind that the tables use often; kinds needed once or twice are
// written out in full in their rows.
constexpr control_kind_t kStatic = control_kind_t::static_text;
constexpr control_kind_t kCheck = control_kind_t::check_box;
constexpr control_kind_t kButton = control_kind_t::push_button;
constexpr control_kind_t kEdit = control_kind_t::edit;
constexpr control_kind_t kTrack = control_kind_t::track_bar;
constexpr control_kind_t kCombo = control_kind_t::combo_box;
constexpr control_kind_t kGroup = control_kind_t::group_box;

// The outer frame: a tab control that holds the pages and one button below it. The button carries
// IDOK and is the default button, so Enter closes the dialog as a click does. The tab ends at 5 +
// 172 = 177, which leaves the button at 182 clear of it.
dialog_template_t SettingsTemplate() {
  return Dialog(163, "環境設定", "メイリオ", 8, 313, 201,
                {
                    C(control_kind_t::tab, 1067, "", 7, 5, 299, 172, kTab),
                    C(control_kind_t::default_button, IDOK, "閉じる", 240, 182, 64, 13, kTab),
                });
}

// One volume row: name, slider, number box, "％" and the mute button.
void AddVolumeRow(dialog_template_t& page, std::string_view name, int track, int box, int mute, int label,
                  int16_t y) {
  // The offsets from y line the parts up by their middles. With y = 32 the name is at 32, the
  // slider at 42, the mute button at 43, the number box at 44 and the percent sign at 46. Labels
  // with id -1 share that id, so they cannot be found by it; the percent sign has an id of its
  // own.
  page.controls.push_back(C(kStatic, -1, name, 8, y, 60, 9, kShown));
  page.controls.push_back(C(kTrack, track, "", 8, static_cast<int16_t>(y + 10), 176, 16, kTab));
  page.controls.push_back(C(kEdit, box, "", 188, static_cast<int16_t>(y + 12), 28, 12, kNumberBox));
  page.controls.push_back(C(kStatic, label, "％", 218, static_cast<int16_t>(y + 14), 10, 9, kShown));
  // With BS_PUSHLIKE the check box looks like a button that stays pressed, yet it still answers to
  // the check state messages of a check box.
  page.controls.push_back(
      C(kCheck, mute, "ミュート", 234, static_cast<int16_t>(y + 11), 52, 14, kTab | kPushLike));
}

// The page starts with no controls because AddVolumeRow appends them, and the order of the calls
// is also the tab order. Rows are 28 units apart (4, 32, 60, 88); the last slider ends at 88 + 10
// + 16 = 114, above the check box at 122. Mind the argument order: slider, box, mute, label,
// although the numbers run mute, slider, box, label, as in 1032 to 1035 for the first row.
dialog_template_t SoundPageTemplate() {
  dialog_template_t page = Page(137, {});
  AddVolumeRow(page, "マスター", 1033, 1034, 1032, 1035, 4);
  AddVolumeRow(page, "音楽", 1037, 1038, 1036, 1039, 32);
  AddVolumeRow(page, "効果音", 1041, 1042, 1040, 1043, 60);
  AddVolumeRow(page, "音声", 1045, 1046, 1044, 1047, 88);
  page.controls.push_back(C(kCheck, 1048, "音声を大きくする", 8, 122, 140, 10, kTab));
  page.controls.push_back(C(kButton, 1049, "このページを初期設定に戻す", 180, 137, 108, 14, kTab));
  return page;
}

// Sliders 1125, 1052 and 1057 each have a partner that can show their value as text: the edit box
// 1051, the read-only box 1053 and the label 1056. Read-only boxes use kShown rather than kTab, so
// the Tab key passes over them. The last row, 1050, has no WS_VISIBLE and starts hidden at 0,0, so
// its place does not disturb the transparency group.
dialog_template_t MessagePageTemplate() {
  return Page(166,
              {
                  C(kGroup, -1, "透明度", 4, 2, 140, 44, kShown),
                  C(control_kind_t::picture, 1330, "254", 8, 11, 104, 10, kShown),
                  C(kTrack, 1125, "", 8, 22, 104, 16, kTab),
                  C(kEdit, 1051, "", 114, 24, 24, 12, kTab | ES_NUMBER | kEditCenter),
                  C(kGroup, -1, "メッセージの表示速度", 4, 48, 140, 50, kShown),
                  C(kStatic, -1, "遅い", 8, 58, 20, 9, kShown),
                  C(kStatic, -1, "速い", 120, 58, 20, 9, kShown | SS_RIGHT),
                  C(kTrack, 1052, "", 8, 66, 132, 16, kTab),
                  C(kEdit, 1053, "", 8, 84, 132, 12, kShown | ES_READONLY),
                  C(kGroup, -1, "自動送り", 150, 2, 140, 60, kShown),
                  C(kStatic, 1056, "速度（普通）", 154, 12, 100, 9, kShown),
                  C(kTrack, 1057, "", 154, 22, 132, 16, kTab),
                  C(kCheck, 1058, "台詞以外を読み飛ばす", 154, 42, 132, 10, kTab),
                  C(kCheck, 1054, "未読メッセージも早送りする", 150, 66, 140, 10, kTab),
                  C(kCheck, 1055, "早送りをできるだけ解除しない", 150, 78, 140, 18, kTab | kMultiLineButton),
                  C(kCheck, 1059, "ルビを表示する", 4, 100, 140, 10, kTab),
                  C(kCheck, 1060, "既読メッセージは色を変えて表示する", 150, 98, 140, 10, kTab),
                  C(kCheck, 1061, "ボタンを自動的に隠す", 4, 112, 140, 10, kTab),
                  C(kGroup, -1, "フォント", 4, 122, 172, 30, kShown),
                  C(kEdit, 1165, "", 8, 134, 84, 12, kShown | ES_READONLY),
                  C(kButton, 1164, "変更", 94, 134, 26, 12, kTab),
                  C(kStatic, 1174, "", 122, 136, 20, 9, kShown | SS_RIGHT),
                  C(kButton, 1173, "調整", 144, 134, 28, 12, kTab),
                  C(kButton, 1062, "このページを初期設定に戻す", 182, 137, 108, 14, kTab),
                  C(kEdit, 1050, "", 0, 0, 10, 10, ES_READONLY),
              });
}

// The character boxes stand 16 units apart from 14 to 62. Boxes 1307 to 1311 all share the next
// place, 8,78, and start hidden and disabled, so no two of them may be shown there together
// without being moved. Box 1315 also starts hidden and disabled, at a place of its own.
dialog_template_t VoicePageTemplate() {
  return Page(253, {
                       C(kGroup, -1, "キャラクター", 4, 2, 150, 100, kShown),
                       C(kCheck, 1301, " その他（男性）", 8, 14, 142, 13, kTab),
                       C(kCheck, 1305, " 檜間 汐音", 8, 30, 142, 13, kTab),
                       C(kCheck, 1306, " 樋詰 ほのり", 8, 46, 142, 13, kTab),
                       C(kCheck, 1302, " その他（女性）", 8, 62, 142, 13, kTab),
                       C(kCheck, 1307, " ユノハゼ様", 8, 78, 142, 13, WS_DISABLED),
                       C(kCheck, 1308, " 椚田 ことね", 8, 78, 142, 13, WS_DISABLED),
                       C(kCheck, 1309, " 鳰見 季紗", 8, 78, 142, 13, WS_DISABLED),
                       C(kCheck, 1310, " 楡井 颯汰", 8, 78, 142, 13, WS_DISABLED),
                       C(kCheck, 1311, " 楡井 颯汰 H", 8, 78, 142, 13, WS_DISABLED),
                       C(kGroup, -1, "グループ", 160, 2, 130, 40, kShown),
                       C(kCheck, 1107, "男性", 166, 14, 60, 10, kTab),
                       C(kCheck, 1108, "女性", 166, 28, 60, 10, kTab),
                       C(kCheck, 1109, "メッセージを進めるとき、音声を止める", 8, 108, 200, 10, kTab),
                       C(kCheck, 1315, "バックボイスを再生する", 8, 122, 200, 10, WS_DISABLED),
                       C(kButton, 1110, "このページを初期設定に戻す", 180, 137, 108, 14, kTab),
                   });
}

// A combo box's height covers its dropped list, which is why boxes 16 units apart can each be 80
// high. Box 1160 starts hidden and leaves a gap in the right column between 64 and 88. Four
// controls share 150,128: 1118 is visible with no text, the other three start hidden. Id 1315 is
// used on the voice page as well; ids need to be unique within one page, not across pages.
dialog_template_t MiscPageTemplate() {
  return Page(145, {
                       C(kCheck, 1006, "説明ウィンドウ", 4, 2, 90, 10, kTab),
                       C(kStatic, 1007, "表示まで 0.5秒", 96, 3, 50, 9, kShown),
                       C(kTrack, 1008, "", 4, 13, 140, 14, kTab),
                       C(kCheck, 1003, "マウスカーソル自動移動", 4, 30, 90, 10, kTab),
                       C(kStatic, 1004, "速度(低速)", 96, 31, 50, 9, kShown),
                       C(kTrack, 1005, "", 4, 41, 140, 14, kTab),
                       C(kStatic, -1, "マウスカーソル", 4, 60, 60, 9, kShown),
                       C(kCombo, 1011, "", 66, 58, 78, 80, kTab),
                       C(kStatic, -1, "ウィンドウ時", 4, 76, 60, 9, kShown),
                       C(kCombo, 1009, "", 66, 74, 78, 80, kTab),
                       C(kStatic, -1, "フルスクリーン時", 4, 92, 60, 9, kShown),
                       C(kCombo, 1010, "", 66, 90, 78, 80, kTab),
                       C(kStatic, -1, "ゲーム中にF1を押すと偽装します。", 4, 106, 140, 9, kShown),
                       C(kStatic, -1, "縮小時の補間", 4, 120, 60, 9, kShown),
                       C(kCombo, 1015, "", 66, 118, 78, 80, kTab),
                       C(kStatic, -1, "拡大時の補間", 4, 136, 60, 9, kShown),
                       C(kCombo, 1016, "", 66, 134, 78, 80, kTab),
                       C(kCheck, 1013, "シナリオパートのエフェクトを有効化", 150, 2, 140, 10, kTab),
                       C(kCheck, 1320, "画像を再利用し高速化する", 150, 14, 140, 10, kTab),
                       C(kCheck, 1012, "非アクティブ時に一時停止する", 150, 26, 140, 10, kTab),
                       C(kCheck, 1158, "バトル中のスキップを常時有効", 150, 40, 140, 10, kTab),
                       C(kCheck, 1159, "ユニット情報の表示を常時有効", 150, 52, 140, 10, kTab),
                       C(kCheck, 1328, "遭遇時にびっくりして立ち止まる", 150, 64, 140, 10, kTab),
                       C(kCheck, 1160, "ターン消費なし行動後、開きなおす", 150, 76, 140, 10, 0),
                       C(kStatic, -1, "道具の整頓", 150, 90, 50, 9, kShown),
                       C(kCombo, 1329, "", 202, 88, 88, 80, kTab),
                       C(kCheck, 1142, "救助活動を行う", 150, 104, 140, 10, kTab),
                       C(kCheck, 1143, "ランキングに参加する", 150, 116, 140, 10, kTab),
                       C(kStatic, 1118, "", 150, 128, 10, 9, kShown),
                       C(kCheck, 1315, "", 150, 128, 10, 9, 0),
                       C(kStatic, 1137, "", 150, 128, 10, 9, 0),
                       C(kStatic, 1131, "", 150, 128, 10, 9, 0),
                       C(kButton, 1017, "このページを初期設定に戻す", 182, 137, 108, 14, kTab),
                   });
}

// The values are read-only edit boxes rather than labels, so their text can be selected and
// copied. Box 1031 starts hidden and covers the whole page down to 132, over all the groups; the
// check box at 138 and the button at 136 lie below it and stay reachable while it is shown.
dialog_template_t SystemPageTemplate() {
  constexpr DWORD kValue = kShown | ES_READONLY;
  return Page(
      167, {
               C(kGroup, -1, "CPU", 4, 2, 200, 22, kShown),
               C(kEdit, 1018, "", 8, 10, 192, 11, kValue),
               C(kGroup, -1, "周波数", 208, 2, 82, 22, kShown),
               C(kEdit, 1019, "", 212, 10, 74, 11, kValue | kEditCenter),
               C(kGroup, -1, "OS", 4, 26, 200, 22, kShown),
               C(kEdit, 1021, "", 8, 34, 192, 11, kValue),
               C(kGroup, -1, "メモリ", 208, 26, 82, 22, kShown),
               C(kEdit, 1020, "", 212, 34, 74, 11, kValue | kEditCenter),
               C(kGroup, -1, "ハードディスク", 4, 50, 286, 22, kShown),
               C(kStatic, -1, "ドライブ", 8, 60, 30, 9, kShown),
               C(kEdit, 1022, "", 40, 58, 20, 11, kValue),
               C(kStatic, -1, "空き", 66, 60, 20, 9, kShown),
               C(kEdit, 1023, "", 88, 58, 80, 11, kValue | kEditRight),
               C(kStatic, -1, "／　　容量", 172, 60, 40, 9, kShown),
               C(kEdit, 1024, "", 214, 58, 72, 11, kValue | kEditRight),
               C(kGroup, -1, "ビデオカード", 4, 74, 200, 22, kShown),
               C(kEdit, 1025, "", 8, 82, 192, 11, kValue),
               C(kGroup, -1, "バージョン", 208, 74, 82, 22, kShown),
               C(kEdit, 1026, "", 212, 82, 74, 11, kValue | kEditCenter),
               C(kGroup, -1, "サウンドカード", 4, 98, 200, 22, kShown),
               C(kEdit, 1027, "", 8, 106, 192, 11, kValue),
               C(kGroup, -1, "バージョン", 208, 98, 82, 22, kShown),
               C(kEdit, 1028, "", 212, 106, 74, 11, kValue | kEditCenter),
               C(kCheck, 1029, "詳細表示", 4, 138, 60, 10, kTab),
               C(kButton, 1030, "コピー(&C)", 230, 136, 60, 14, kTab),
               C(kEdit, 1031, "", 0, 0, 295, 132, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
           });
}

// The up-down control has to follow box 1166 directly, since UDS_AUTOBUDDY takes the control
// before it as its partner. UDS_SETBUDDYINT writes the number into that box, and UDS_NOTHOUSANDS
// keeps separators out, which the dialog's digit check would refuse. SS_OWNERDRAW makes picture
// 1171 ask for its drawing through WM_DRAWITEM.
dialog_template_t PositionTemplate() {
  return Dialog(
      258, "メッセージ文字の縦方向の位置の調整", "メイリオ", 9, 283, 88,
      {
          C(kEdit, 1065, "", 6, 7, 132, 9, kShown | ES_READONLY | kEditCenter),
          C(kStatic, 1172, "Static", 144, 6, 132, 9, kShown | SS_CENTER),
          C(control_kind_t::picture, 1171, "", 6, 17, 270, 45, kShown | SS_OWNERDRAW),
          C(kEdit, 1166, "", 7, 69, 54, 12, kTab),
          C(control_kind_t::up_down, 1167, "", 59, 69, 10, 12,
            kShown | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS),
          C(kButton, 1170, "標準に戻す", 67, 69, 48, 12, kTab),
          C(control_kind_t::default_button, IDOK, "OK", 175, 69, 48, 12, kTab),
          C(kButton, IDCANCEL, "キャンセル", 229, 69, 48, 12, kTab),
      });
}

// A single-row popup whose slider and box carry the same ids as the voice row of the sound page,
// 1045 and 1046. The button ends at 174 + 23 = 197, just inside the width of 198.
dialog_template_t VoiceVolumeTemplate() {
  return Dialog(247, "", "MS Shell Dlg", 8, 198, 20,
                {
                    C(kTrack, 1045, "", 0, 1, 138, 17, kTab),
                    C(kEdit, 1046, "", 138, 3, 24, 13, kNumberBox),
                    C(kStatic, -1, "%", 164, 5, 8, 8, kShown),
                    C(control_kind_t::default_button, IDOK, "OK", 174, 0, 23, 19, kTab),
                });
}

}  // namespace

// The list holds pointers to the builders, so each template is made at the moment it is registered
// and none exists before this call. A new builder takes effect once it is added to this list.
void RegisterSettingsDialogTemplates() {
  for (dialog_template_t (*make)() :
       {SettingsTemplate, SoundPageTemplate, MessagePageTemplate, VoicePageTemplate, MiscPageTemplate,
        SystemPageTemplate, PositionTemplate, VoiceVolumeTemplate})
    platform::dialog::RegisterDialogTemplate(make());
}
