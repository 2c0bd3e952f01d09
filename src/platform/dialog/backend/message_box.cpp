// MessageBoxA: a hook's answer, the GTK message box, or, with neither, the
// default button.
#include <array>
#include <span>

#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/backend/owner_input.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace platform::dialog {
namespace {

// Maps the type bits of a message box to button ids and picks who answers it. The hook is a
// function-local static, built on first use and shared by SetMessageBoxHook and MessageBoxA;
// storing an empty one turns it off. MessageBoxButtons and the default answer both read ButtonsOf,
// so they agree on the buttons and their order.
message_box_hook_t& Hook() {
  static message_box_hook_t hook;
  return hook;
}

std::span<const int> ButtonsOf(UINT type) {
  // The arrays are static because the returned span only points at them; plain locals would be
  // gone by then.
  static constexpr std::array<int, 1> ok{IDOK};
  static constexpr std::array<int, 2> ok_cancel{IDOK, IDCANCEL};
  static constexpr std::array<int, 3> abort_retry_ignore{IDABORT, IDRETRY, IDIGNORE};
  static constexpr std::array<int, 3> yes_no_cancel{IDYES, IDNO, IDCANCEL};
  static constexpr std::array<int, 2> yes_no{IDYES, IDNO};
  static constexpr std::array<int, 2> retry_cancel{IDRETRY, IDCANCEL};
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return ok_cancel;
    case MB_ABORTRETRYIGNORE:
      return abort_retry_ignore;
    case MB_YESNOCANCEL:
      return yes_no_cancel;
    case MB_YESNO:
      return yes_no;
    case MB_RETRYCANCEL:
      return retry_cancel;
    default:
      return ok;
  }
}

}  // namespace

void SetMessageBoxHook(message_box_hook_t hook) { Hook() = std::move(hook); }

int DefaultMessageBoxAnswer(UINT type) {
  const std::span<const int> buttons = ButtonsOf(type);
  // A default button beyond the last one falls back to the first.
  const size_t index = (type & MB_DEFMASK) >> 8;
  // MB_YESNO with MB_DEFBUTTON2 (0x100) gives index 1, IDNO; with MB_DEFBUTTON3 the index is 2,
  // past both buttons, so IDYES.
  return index < buttons.size() ? buttons[index] : buttons[0];
}

std::span<const int> MessageBoxButtons(UINT type) { return ButtonsOf(type); }

}  // namespace platform::dialog

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace platform::dialog;
  const char* shown_caption = caption != nullptr ? caption : "\x83\x47\x83\x89\x81\x5B";  // "エラー"
  // The hook is asked before the owner is paused, so a hooked answer leaves the owner's enabled
  // state alone.
  if (Hook()) return Hook()(owner, text != nullptr ? text : "", shown_caption, type);
  if (view::Available()) {
    // Must stay a named local: it lasts until the box has returned, and its destructor then
    // enables the owner again.
    const owner_input_pause_t paused(owner);
    return view::MessageBox(owner, text != nullptr ? text : "", shown_caption, type);
  }
  return DefaultMessageBoxAnswer(type);
}
