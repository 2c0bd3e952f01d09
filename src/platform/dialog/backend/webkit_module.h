// The entry of the WebKitGTK engine module: the dialog layer loads it with
// dlopen when a control first asks for a browser, so a program that never
// shows a page never maps WebKitGTK and the libraries it pulls in.
#pragma once

#include "platform/dialog/web_view.h"
#include "platform/base/win_rect.h"

namespace platform::dialog {

// A page asks for a new window; `utf8_url` is its address.
using web_new_window_t = void (*)(HWND control, const char* utf8_url);

// A page failed to load (never for a load another one replaced); `reason` is
// the engine's own text, for the log.
using web_load_failed_t = void (*)(HWND control, const char* utf8_url, const char* reason);

// Makes the engine of `control` inside `fixed` (a GtkFixed) over `rect`; the
// caller owns the result (delete through web_engine_t).
using make_webkit_engine_t = web_engine_t* (*)(HWND control, void* fixed, const RECT* rect,
                                               web_new_window_t new_window,
                                               web_load_failed_t load_failed);

}  // namespace platform::dialog

// The module's exported entry, found with dlsym.
#define OSTRAWEN_WEBKIT_ENTRY "ostrawen_make_webkit_engine"
