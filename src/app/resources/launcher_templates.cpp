/*
 * Builds the launcher window and its two pages, news and environment, and registers them with the
 * dialog layer. The local Dialog helper adds a position and a common font to the shared builder.
 * The launcher holds the tab control and the start button, while each page is a template of its
 * own with the same position and size, so one can take the other's place. The tables fix layout
 * and initial styles alone; check states, list entries and the start button's label are not set
 * here.
 */
#include "app/resources/launcher_templates.h"

#include <initializer_list>
#include <string_view>

#include "app/resources/dialog_templates.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"

namespace {

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;
using platform::dialog::dialog_template_t;

constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
// Check boxes that also report focus changes.
constexpr DWORD kNotify = 0x00004000;

constexpr auto Control = &TemplateControl;

// The launcher's templates share one face and size and give a position.
dialog_template_t Dialog(int id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                         std::initializer_list<control_template_t> controls) {
  // The shared builder takes no position, so x and y are filled in afterwards. The caption stays
  // empty for all three templates.
  dialog_template_t made = TemplateDialog(id, "", "メイリオ", 9, cx, cy, controls);
  made.x = x;
  made.y = y;
  return made;
}

dialog_template_t LauncherTemplate() {
  // The default button starts disabled and without a label, so it must be given a text and enabled
  // before it can be used. It sits at y 200, just below the tab control, which ends at 5 + 191 =
  // 196.
  return Dialog(IDD_LAUNCHER, 0, 0, 380, 234,
                {
                    Control(control_kind_t::tab, IDC_LAUNCHER_TAB, "", 5, 5, 369, 191, kTab),
                    Control(control_kind_t::default_button, IDOK, "", 268, 200, 105, 29, kTab | WS_DISABLED),
                });
}

// The browser covers the whole page; without one the control shows a note.
dialog_template_t NewsTemplate() {
  // The control has the page's full size, 366 by 178; if the page is resized, both pairs of
  // numbers must change.
  return Dialog(IDD_LAUNCHER_NEWS, 1, 12, 366, 178,
                {
                    Control(control_kind_t::static_text, IDC_NEWS_BROWSER, "", 0, 0, 366, 178, kShown),
                });
}

// Control ids need to be unique within one dialog only: 1069 is a check box here and a text in the
// display error dialog.
dialog_template_t EnvironmentTemplate() {
  using k = control_kind_t;
  // The columns share their edges: the left group ends at 8 + 158 = 166, the right ones run from
  // 172 to 356, and 356 is also where the screen mode group ends (8 + 348). Check boxes 1084 and
  // 1080 lie on the top border of groups with an empty caption and serve as their titles, so each
  // must move with its group. The height of a combo box includes its opened list, which is why
  // 1071 is 146 high in a 53-high group.
  return Dialog(
      IDD_LAUNCHER_ENVIRONMENT, 1, 12, 366, 178,
      {
          Control(k::group_box, -1, "画面モード", 8, 2, 348, 53, kShown),
          Control(k::check_box, 1069, "フルスクリーンで起動する(&F)", 20, 11, 119, 8, kTab | kNotify),
          Control(k::check_box, 1070, "フルカラーで表示(&C)", 20, 21, 102, 8, kTab | kNotify),
          Control(k::static_text, -1, "解像度(&R)", 116, 19, 41, 8, kShown | SS_RIGHT),
          Control(k::combo_box, 1071, "", 159, 19, 127, 146, kTab | WS_VSCROLL),
          Control(k::push_button, 1072, "解像度を戻す", 290, 18, 57, 10, kTab),
          Control(k::push_button, 1073, "最高品質の解像度に設定する", 44, 33, 132, 16, kTab),
          Control(k::push_button, 1074, "標準的な設定にする", 194, 33, 132, 16, kTab),
          // Wide enough for the longest label here with the fonts of this system; the
          // network and pad groups beside it give way.
          Control(k::group_box, -1, "その他", 8, 58, 158, 99, kShown),
          Control(k::check_box, 1075, "垂直同期を行う(&V)", 18, 69, 145, 8, kTab),
          Control(k::check_box, 1077, "ハードウェアカーソルを使用する(&H)", 18, 78, 145, 8, kTab),
          Control(k::check_box, 1079, "DWMコンポジションを無効にする(&D)", 18, 87, 145, 8, kTab),
          Control(k::check_box, 1076, "シェーダを使用する(&S)", 18, 101, 145, 8, kTab),
          Control(k::check_box, 1078, "ミップマップを使用する(&M)", 18, 110, 145, 8, kTab),
          Control(k::check_box, 1082, "ムービーを再生しない(&O)", 18, 123, 145, 8, kTab),
          Control(k::check_box, 1083, "ムービーを新しい方式で再生する(&E)", 18, 132, 145, 8, kTab),
          Control(k::check_box, 1081, "マウスホイールを使用する(&W)", 18, 145, 145, 8, kTab),
          Control(k::group_box, 1323, "", 172, 58, 184, 72, kShown),
          Control(k::check_box, 1084, "インターネットに接続する(&N)", 184, 58, 114, 10, kTab),
          Control(k::check_box, 1085, "起動時にアップデートをチェックする(&U)", 190, 69, 150, 10, kTab),
          Control(k::static_text, 1086, "ユーザー名", 195, 83, 54, 8, kShown),
          Control(k::static_text, 1088, "パスワード", 195, 97, 54, 8, kShown),
          Control(k::edit, 1087, "", 250, 81, 95, 12, kTab),
          Control(k::edit, 1089, "", 250, 96, 95, 12, kTab),
          Control(k::push_button, 1090, "クリア", 202, 111, 60, 14, kTab),
          Control(k::push_button, 1091, "接続テスト", 280, 111, 60, 14, kTab),
          Control(k::group_box, -1, "", 172, 131, 184, 26, kShown),
          Control(k::check_box, 1080, "ゲームパッドを使用する(&P)", 178, 131, 100, 10, kTab),
          Control(k::combo_box, 1313, "", 178, 142, 42, 30, kTab),
          Control(k::combo_box, 1168, "", 226, 142, 124, 276, kTab | WS_VSCROLL),
          Control(k::push_button, 1092, "このページを初期設定に戻す", 242, 161, 114, 12, kTab),
      });
}

}  // namespace

// The order does not matter, as each template is registered under its own id.
void RegisterLauncherDialogTemplates() {
  platform::dialog::RegisterDialogTemplate(LauncherTemplate());
  platform::dialog::RegisterDialogTemplate(NewsTemplate());
  platform::dialog::RegisterDialogTemplate(EnvironmentTemplate());
}
