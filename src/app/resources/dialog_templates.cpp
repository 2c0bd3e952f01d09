/*
 * Builds the about, notice and display error dialogs as data and registers them with the dialog
 * layer. Each template function lists its controls through TemplateControl and wraps them with
 * TemplateDialog, which other template files call as well. Texts are written as UTF-8 and
 * converted to code page 932 on the way in, so a finished template holds converted text. Nothing
 * is kept here between calls: each registration builds its templates anew.
 */
#include "app/resources/dialog_templates.h"

#include <initializer_list>
#include <string_view>

#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"

namespace {

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;
using platform::dialog::dialog_template_t;

constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;

// Short names for the shared builders, so that the tables below stay readable.
constexpr auto Control = &TemplateControl;
constexpr auto Dialog = &TemplateDialog;

dialog_template_t AboutTemplate() {
  return Dialog(IDD_ABOUT, "バージョン情報", "メイリオ", 11, 326, 96,
                {
                    Control(control_kind_t::static_text, 1000, "", 120, 30, 198, 36, kShown | SS_CENTER),
                    Control(control_kind_t::icon, 1001, "197", 6, 6, 14, 11, kShown),
                    Control(control_kind_t::default_button, IDOK, "OK", 186, 72, 66, 18, kTab),
                });
}

// The notice's own layout: the text above, the answers in a row below.
dialog_template_t NoticeTemplate() {
  // The row at y 176 lines up with the text box: buttons 100 wide start at 8, 114 and 222, and the
  // last ends at 322, the same right edge as the box (8 + 314). A wider button would need the
  // others moved.
  return Dialog(
      IDD_NOTICE, "お知らせ", "メイリオ", 9, 330, 214,
      {
          Control(control_kind_t::edit, 1064, "", 8, 8, 314, 160,
                  kTab | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL),
          Control(control_kind_t::default_button, IDOK, "ゲームを起動する(&G)", 8, 176, 100, 18, kTab),
          Control(control_kind_t::push_button, 1063, "サポートにメールを送る(&S)", 114, 176, 100, 18, kTab),
          Control(control_kind_t::push_button, 41034, "マニュアルの表示(&M)", 114, 196, 100, 14, kTab),
          Control(control_kind_t::push_button, IDCANCEL, "終了する(&X)", 222, 176, 100, 18, kTab),
      });
}

dialog_template_t DisplayErrorTemplate() {
  // Texts 1111 and 1069 occupy the same rectangle and both start visible, so showing one message
  // means hiding the other. The text with id -1 cannot be singled out by its id.
  return Dialog(IDD_DISPLAY_ERROR, "エラー", "メイリオ", 8, 366, 134,
                {
                    Control(control_kind_t::static_text, 1111, "ウィンドウモードへの切り替えに失敗しました。",
                            12, 12, 336, 8, kShown),
                    Control(control_kind_t::static_text, 1069,
                            "フルスクリーンモードへの切り替えに失敗しました。", 12, 12, 336, 8, kShown),
                    Control(control_kind_t::static_text, -1, "未対応の解像度である可能性があります。", 12, 24,
                            336, 8, kShown),
                    Control(control_kind_t::static_text, 1112,
                            "起動時の環境設定で、「フルスクリーン不可」と　” 表示されていない "
                            "”　解像度で試してみてください。",
                            12, 42, 342, 8, kShown),
                    Control(control_kind_t::default_button, IDOK, "解像度を切り替えずに、ゲームを再開", 12,
                            60, 336, 36, kTab),
                    Control(control_kind_t::push_button, 7, "ゲームを終了", 12, 108, 336, 18, kTab),
                    // Below the visible area: only Esc reaches it.
                    Control(control_kind_t::push_button, IDCANCEL, "解像度を切り替えずにゲームを再開", 12,
                            200, 282, 18, kTab),
                });
}

}  // namespace

using platform::dialog::control_kind_t;
using platform::dialog::control_template_t;
using platform::dialog::dialog_template_t;

void RegisterAppDialogTemplates() {
  platform::dialog::RegisterDialogTemplate(AboutTemplate());
  platform::dialog::RegisterDialogTemplate(NoticeTemplate());
  platform::dialog::RegisterDialogTemplate(DisplayErrorTemplate());
}

std::string TemplateText(std::string_view utf8) { return platform::utf8_to_cp932(utf8); }

// Expects UTF-8 and converts it here; text already in code page 932 would be converted a second
// time and garbled.
control_template_t TemplateControl(control_kind_t kind, int id, std::string_view text, int16_t x, int16_t y,
                                   int16_t cx, int16_t cy, DWORD style) {
  return control_template_t{kind, id, TemplateText(text), x, y, cx, cy, style};
}

// Converts just the caption and the face, since the controls arrive with their texts converted.
// The position is left at the template's default; a caller that needs another sets x and y on the
// result.
dialog_template_t TemplateDialog(int id, std::string_view caption, std::string_view face, int points,
                                 int16_t cx, int16_t cy, std::initializer_list<control_template_t> controls) {
  dialog_template_t made;
  made.id = id;
  made.caption = TemplateText(caption);
  made.font_face = TemplateText(face);
  made.point_size = points;
  made.cx = cx;
  made.cy = cy;
  made.controls = controls;
  return made;
}
