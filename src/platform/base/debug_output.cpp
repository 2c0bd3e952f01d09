/*
 * Hands debugger text to the installed hook or, without one, to standard error if the environment
 * variable is non-empty. Both entry points end in emit, which takes code page 932 bytes, so wide
 * text is converted first.
 */
#include "platform/base/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/text_codec.h"

namespace {

std::mutex& hook_mutex() {
  static std::mutex mutex;
  return mutex;
}
platform::debug_output_hook_t& hook() {
  static platform::debug_output_hook_t h;
  return h;
}

void emit(std::string_view text) {
  {
    // Held while the hook runs: a hook must not write debugger text or install another hook
    // itself.
    std::lock_guard<std::mutex> lock(hook_mutex());
    if (hook()) {
      hook()(text);
      return;
    }
  }
  const char* wanted = std::getenv("OSTRAWEN_DEBUG_OUTPUT");
  if (!wanted || !*wanted) return;
  std::string utf8 = platform::cp932_to_utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (text) emit(std::string_view(text, std::strlen(text)));
}

void OutputDebugStringW(const wchar_t* text) {
  if (text) emit(platform::wide_to_cp932(text));
}

namespace platform {
void set_debug_output_hook(debug_output_hook_t h) {
  std::lock_guard<std::mutex> lock(hook_mutex());
  hook() = std::move(h);
}
}  // namespace platform
