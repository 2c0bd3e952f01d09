/*
 * Shows a question either as a menu inside the game window or through a native box, and hands the
 * chosen result to a callback. The constructor picks the way and fills the menu. After that,
 * answers come from the menu's decision, from keys polled on each tick, or from a posted message
 * for the native box, and all of them meet in finish, which closes the box before calling back.
 * The key states are shared by all boxes and reset whenever one is built.
 */
#include "system/sysmenu/messagebox.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/base/text_codec.h"
#include "script/text/text_layout.h"
#include "system/flows/system_flows.h"
#include "system/sysmenu/sysmenu_hooks.h"
#include "system/sysmenu/system_menu.h"
#include "system/toplevel/message_flush.h"
#include "system/toplevel/toplevel_layer.h"

namespace {

// In a box without buttons the text lines themselves can be chosen; beside buttons they are mere
// text.
constexpr uint32_t kLineChoiceFlags = menu2::kItemNoCursor;
constexpr uint32_t kLineTextFlags =
    menu2::kItemNoCursor | menu2::kItemNotSelectable | menu2::kItemDecideNoCell;
constexpr uint32_t kButtonId = 0x10000;

// The slots follow kMessageBoxKeys, with the space key in the one after them.
std::array<uint8_t, 9>& key_states() {
  static std::array<uint8_t, 9> states{};
  return states;
}

bool flag(int32_t n) {
  const auto& ask = SysmenuHooks().system_flag;
  return ask && ask(n);
}

bool key_down(uint8_t key) {
  const auto& ask = SysmenuHooks().key_down;
  return ask && ask(key);
}

// A key that is held when the box opens never counts as a press.
uint8_t next_state(uint8_t state, bool down) {
  // An unread key that is down becomes held, not pressed, so it must be let go first: down, up,
  // down from unread gives held, released, pressed.
  if (down) return state == kKeyPressed || state == kKeyHeld || state == kKeyUnread ? kKeyHeld : kKeyPressed;
  return state == kKeyReleased || state == kKeyUp || state == kKeyUnread ? kKeyUp : kKeyReleased;
}

bool enabled_with_value(const menu2::CMenu2Item& item, int value) {
  return item.value.is_integer() && system_item_value(item) == value &&
         (item.flags & menu2::kItemNotSelectable) == 0;
}

}  // namespace

std::vector<messagebox_button_t> messagebox_buttons(UINT style) {
  // The low four bits follow the Windows MB_ types: 0x24 gives 4, yes and no. Type 0 has no
  // buttons at all, while types above 6 fall to a single OK button. The labels are UTF-8 here and
  // converted when the menu is filled.
  switch (style & 0xF) {
    case 0:
      return {};
    case 1:
      return {{"ＯＫ", kAnswerOk}, {"キャンセル", kAnswerCancel}};
    case 2:
      return {{"中止", kAnswerAbort}, {"再試行", kAnswerRetry}, {"無視", kAnswerIgnore}};
    case 3:
      return {{"はい", kAnswerYes}, {"いいえ", kAnswerNo}, {"キャンセル", kAnswerCancel}};
    case 4:
      return {{"はい", kAnswerYes}, {"いいえ", kAnswerNo}};
    case 5:
      return {{"再試行", kAnswerRetry}, {"キャンセル", kAnswerCancel}};
    case 6:
      return {{"キャンセル", kAnswerCancel}, {"再実行", kAnswerTryAgain}, {"続行", kAnswerContinue}};
    default:
      return {{"ＯＫ", kAnswerOk}};
  }
}

std::vector<std::string> messagebox_lines(const char* text) {
  std::vector<std::string> lines;
  // A null text becomes one line with a blank; an empty text gives no line.
  const std::string_view all(text ? text : " ");
  size_t at = 0;
  while (at < all.size()) {
    size_t end = at;
    while (end < all.size() && all[end] != '\r' && all[end] != '\n') end += CharLength(all, end);
    // A lead byte cut off at the end of the text can carry the step past it.
    end = std::min(end, all.size());
    // The line goes through the copy buffer: it is cut before the character
    // that would not fit whole.
    size_t kept = at;
    while (kept < end) {
      const size_t next = kept + CharLength(all, kept);
      if (next - at > kMessageBoxLineMax) break;
      kept = next;
    }
    // A "\r\n" leaves an empty piece between its two characters, which is dropped here; blank
    // lines in the text vanish in the same way.
    if (kept > at) lines.emplace_back(all.substr(at, kept - at));
    // Goes on after the break, so whatever was cut from an overlong line is lost and not wrapped.
    at = end + 1;
  }
  return lines;
}

const std::array<uint8_t, 9>& messagebox_key_states() { return key_states(); }

messagebox_t::messagebox_t(bool system_menu, const char* text, const char* caption, UINT style,
                           answer_t answer)
    : messagebox_t(system_menu, toplevel_kind_t::messagebox, text, caption, style, std::move(answer)) {}

messagebox_t::messagebox_t(bool system_menu, toplevel_kind_t kind, const char* text, const char* caption,
                           UINT style, answer_t answer)
    : toplevel_menu_ex(system_menu, kind),
      answer_(std::move(answer)),
      ok_only_((style & 0xF) == 0),
      quiet_cancel_((style & kMessageBoxQuietCancel) != 0) {
  key_states().fill(kKeyUnread);
  const auto& movie = SysmenuHooks().movie_playing;
  if (flag(7) || (movie && movie()))
    show_native(text, caption, style);
  else
    show_in_window(text, style);
}

void messagebox_t::show_native(const char* text, const char* caption, UINT style) {
  native_ = true;
  menu2::CMenu2& list = *menu();
  // The menu behind a native box is emptied and hidden, as the native box does the asking.
  list.GetCurrentColumn().clear();
  list.dirty |= menu2::kDirtyLayout;
  list.visible = false;
  list.SetShown(false);
  static const std::string notice = platform::utf8_to_cp932("お知らせ");
  const auto& box = SysmenuHooks().native_box;
  native_result_ = box ? box(text ? text : "", caption ? caption : notice.c_str(), style) : 0;
  // The answer is posted because this runs inside the constructor: finish calls shared_from_this,
  // which works only once the shared pointer owns the box.
  PostToMainWindow(kMessageNativeBoxAnswered, 0, 0);
}

void messagebox_t::show_in_window(const char* text, UINT style) {
  menu2::CMenu2& list = *menu();
  menu2::CMenu2::SOptions options = list.options();
  options.wrap_vertical = true;
  list.SetOptions(options);
  for (std::string& line : messagebox_lines(text))
    list.AddItem(menu2::CMenu2Item(ok_only_ ? kLineChoiceFlags : kLineTextFlags, std::move(line),
                                   ok_only_ ? kMessageLineChoice : kMessageLineText, any::CAny(0)));
  // Counted before the buttons are added, as the rows of the buttons start after the lines.
  const size_t lines = list.GetCurrentColumn().size();
  const std::vector<messagebox_button_t> buttons = messagebox_buttons(style);
  for (const messagebox_button_t& button : buttons) {
    list.AddItem(menu2::CMenu2Item(kButtonId, platform::utf8_to_cp932(button.text),
                                   menu2::CMenu2Item::kDefaultColor, any::CAny(button.result)));
    cancel_gives_cancel_ |= button.result == kAnswerCancel;
    cancel_gives_no_ |= button.result == kAnswerNo;
  }
  if (ok_only_ || buttons.empty()) return;
  // As with MB_DEFBUTTON, the third hex digit picks the first choice: 0x103 under two text lines
  // puts the cursor on row 3, "いいえ". A number too high falls back to the last button.
  const size_t choice = std::min<size_t>((style & 0xF00) >> 8, buttons.size() - 1);
  list.SetCursorCell(0, static_cast<int>(lines + choice));
}

void messagebox_t::on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) {
  if (native_) return;
  if (ok_only_) {
    finish(kAnswerOk);
    return;
  }
  if (decided) {
    const menu2::CMenu2Item* item = cell ? menu.GetItem(*cell) : nullptr;
    if (item) finish(system_item_value(*item));
    return;
  }
  // No comes before cancel, so cancelling a yes, no and cancel box answers no. A box with neither
  // button ignores cancelling.
  if (cancel_gives_no_)
    finish(kAnswerNo);
  else if (cancel_gives_cancel_)
    finish(kAnswerCancel);
}

bool messagebox_t::has_enabled_value(int result) const {
  for (const auto& item : menu()->GetCurrentColumn())
    if (item && enabled_with_value(*item, result)) return true;
  return false;
}

bool messagebox_t::take_keys() {
  std::array<uint8_t, 9>& states = key_states();
  // All states are advanced before any answer is looked for, so a key without a matching button
  // keeps its history.
  for (size_t i = 0; i < kMessageBoxKeys.size(); ++i)
    states[i] = next_state(states[i], key_down(kMessageBoxKeys[i].key));
  uint8_t& space = states[kMessageBoxKeys.size()];
  space = next_state(space, key_down(kMessageBoxSpaceKey));
  for (size_t i = 0; i < kMessageBoxKeys.size(); ++i) {
    // A key counts only when the box offers its result; when several are pressed in one tick, the
    // first in the table wins.
    if (states[i] != kKeyPressed || !has_enabled_value(kMessageBoxKeys[i].result)) continue;
    finish(kMessageBoxKeys[i].result);
    return true;
  }
  menu2::CMenu2& list = *menu();
  // The space key answers on release, and only if the cursor is still on the row where it was
  // pressed; moving away in between calls it off.
  if (space == kKeyPressed) space_row_ = list.GetCursor().row;
  if (space != kKeyReleased) return false;
  const int pressed_row = std::exchange(space_row_, -1);
  if (pressed_row < 0 || list.GetCursor().row != pressed_row) return false;
  const menu2::CMenu2Item* item = list.GetCursorItem();
  // Text lines carry the value 0, which is no answer.
  if (!item || (item->flags & menu2::kItemNotSelectable) || system_item_value(*item) == 0) return false;
  finish(system_item_value(*item));
  return true;
}

bool messagebox_t::on_message(HWND, UINT message, WPARAM, LPARAM) {
  // finish closes the box, which may drop its last owner; this keeps the object alive until the
  // function returns.
  const std::shared_ptr<toplevel_menu_t> hold = shared_from_this();
  if (message == kToplevelTick) return !take_keys();
  if (message == kMessageNativeBoxAnswered && native_) {
    finish(native_result_);
    return false;
  }
  return true;
}

void messagebox_t::finish(int result) {
  // A box someone still holds may be told twice (a key and a click in one
  // frame): only the first answer counts.
  if (finished_) return;
  finished_ = true;
  const std::shared_ptr<toplevel_menu_t::caller_t> caller = acquire_toplevel_caller();
  const std::shared_ptr<toplevel_menu_t> hold = shared_from_this();
  if (SysmenuHooks().read_mouse) SysmenuHooks().read_mouse();
  FlushKeyMessages();
  FlushMouseMessages();
  if ((result == kAnswerCancel || result == kAnswerNo) && !quiet_cancel_ && SysmenuHooks().play_sound)
    SysmenuHooks().play_sound("se002");
  // The callback is moved out first, so it can run after the box has closed and may open another
  // one.
  answer_t answer = std::move(answer_);
  answer_ = nullptr;
  close(false);
  if (answer) answer(result);
  AskWaitingQuit();
}

end_messagebox_t::end_messagebox_t(bool system_menu, const char* text, const char* caption, UINT style,
                                   answer_t answer)
    : messagebox_t(system_menu, toplevel_kind_t::end_messagebox, text, caption, style, std::move(answer)) {}

std::shared_ptr<messagebox_t> open_messagebox(bool system_menu, const std::string& text, const char* caption,
                                              UINT style, messagebox_t::answer_t answer) {
  auto box = std::make_shared<messagebox_t>(system_menu, text.c_str(), caption, style, std::move(answer));
  // A native box has already been answered by now, but its message was only posted and can be
  // handled after this registration.
  register_toplevel_menu(box);
  return box;
}

const std::string& SystemText(const char* utf8) {
  static std::map<std::string, std::string> converted;
  // Entries are keyed by the text, not the pointer, and converted once. Map nodes do not move, so
  // the returned reference stays valid as more texts are added.
  auto [it, added] = converted.try_emplace(utf8);
  if (added) it->second = platform::utf8_to_cp932(utf8);
  return it->second;
}
