// The debugger output. There is no debugger channel here: the text goes to
// standard error (as UTF-8) when OSTRAWEN_DEBUG_OUTPUT is set, and to a hook
// when one is installed (tests read what reached it).
#pragma once

#include <functional>
#include <string_view>

void OutputDebugStringA(const char* text);
void OutputDebugStringW(const wchar_t* text);

namespace platform {
// Receives every debugger text (code page 932 bytes) in place of standard
// error while installed; an empty hook restores standard error.
using debug_output_hook_t = std::function<void(std::string_view)>;
void set_debug_output_hook(debug_output_hook_t hook);
}  // namespace platform
