// The in-window message box of the system layer: the text and buttons of a
// Win32 message-box style as a list menu, whose answer (the standard result
// codes) goes to a callback. While native boxes are in force (system flag 7,
// or a movie playing) a real message box is shown instead and its answer
// delivered on the next message 1110.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/toplevel/toplevel_menu.h"

// Posted after a native box was answered; the box delivers its result then.
constexpr UINT kMessageNativeBoxAnswered = 1110;
// Style bits beyond the button code: no cancel sound.
constexpr UINT kMessageBoxQuietCancel = 0x10000000;

// Result codes.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerAbort = 3;
constexpr int kAnswerRetry = 4;
constexpr int kAnswerIgnore = 5;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerTryAgain = 10;
constexpr int kAnswerContinue = 11;

// Colours of the text lines: an OK-only box's lines are its choice.
constexpr D3DCOLOR kMessageLineChoice = 0xFFFFFFFFu;
constexpr D3DCOLOR kMessageLineText = 0xFF7FF4FFu;

// A button: its text and result.
struct messagebox_button_t {
  const char* text;  // UTF-8
  int result;
};
// The buttons of a style (style & 0xF) in list order; none for MB_OK.
std::vector<messagebox_button_t> messagebox_buttons(UINT style);

// The longest line a box shows, in bytes (the copy buffer less its end).
constexpr size_t kMessageBoxLineMax = 4095;
// The lines of a text as a box shows them: split at CR and LF with empty
// lines dropped, each cut to the limit at a Shift-JIS character boundary.
std::vector<std::string> messagebox_lines(const char* text);

// The accelerator keys (DirectInput codes) with their results, then Space.
struct messagebox_key_t {
  uint8_t key;
  int result;
};
constexpr std::array<messagebox_key_t, 8> kMessageBoxKeys{
    {{30, 3}, {19, 4}, {23, 5}, {21, 6}, {49, 7}, {35, 9}, {20, 10}, {46, 11}}};
constexpr uint8_t kMessageBoxSpaceKey = 57;

// Key states shared by every box: 0 went down this tick, 1 held, 2 went up
// this tick, 3 up, 4 not yet read.
enum messagebox_key_state_t : uint8_t { kKeyPressed, kKeyHeld, kKeyReleased, kKeyUp, kKeyUnread };

class messagebox_t : public toplevel_menu_ex {
 public:
  using answer_t = std::function<void(int result)>;

  // Text and caption are Shift-JIS or null. The caller registers the box.
  messagebox_t(bool system_menu, const char* text, const char* caption, UINT style, answer_t answer);

  void on_decide(menu2::CMenu2& menu, bool decided, const menu2::cell_t* cell) override;
  bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // Ends the box, then calls the answer callback with `result`.
  void finish(int result);

  bool native() const { return native_; }

 protected:
  messagebox_t(bool system_menu, toplevel_kind_t kind, const char* text, const char* caption, UINT style,
               answer_t answer);

 private:
  void show_native(const char* text, const char* caption, UINT style);
  void show_in_window(const char* text, UINT style);
  // The value of an enabled item of the list holding `result`, when there is one.
  bool has_enabled_value(int result) const;
  bool take_keys();

  answer_t answer_;
  bool ok_only_;
  bool quiet_cancel_;
  bool native_ = false;
  int native_result_ = 0;
  bool cancel_gives_cancel_ = false;
  bool cancel_gives_no_ = false;
  int space_row_ = -1;
  bool finished_ = false;
};

// The quit question's box: a type of its own the window procedure can tell apart.
class end_messagebox_t : public messagebox_t {
 public:
  end_messagebox_t(bool system_menu, const char* text, const char* caption, UINT style, answer_t answer);
};

// A box made and registered (the registry owns it); its text and caption
// are Shift-JIS, the caption "お知らせ" when null.
std::shared_ptr<messagebox_t> open_messagebox(bool system_menu, const std::string& text, const char* caption,
                                              UINT style, messagebox_t::answer_t answer);
// The yes/no style of the questions that play their own cancel sound.
constexpr UINT kQuietYesNo = kMessageBoxQuietCancel | 4;
// The system's own texts (written as UTF-8 here) in code page 932, as the
// boxes and the menus show them.
const std::string& SystemText(const char* utf8);

// The key states (tests read them).
const std::array<uint8_t, 9>& messagebox_key_states();
