// The font configuration loaded on a worker at start-up: the first face asked
// for waits for it and resolves as it would have without it, and the worker
// logs nothing of its own.
#include "platform/gdiplus/early_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/debug_output.h"
#include "platform/gdiplus/backend/font_engine.h"
#include "platform/gdiplus/gdi.h"

namespace early_fonts_test {

// "ＭＳ ゴシック" in CP932.
const char kMsGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";

LOGFONTA gothic() {
  LOGFONTA f{};
  f.lfHeight = -20;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = SHIFTJIS_CHARSET;
  std::strncpy(f.lfFaceName, kMsGothic, LF_FACESIZE - 1);
  return f;
}

// Runs in a fresh process (the death-test child starts the program again),
// where nothing has loaded the configuration yet.
[[noreturn]] void start_early_then_resolve() {
  std::string logged;
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  platform::gdiplus::load_font_configuration_early();
  platform::gdiplus::load_font_configuration_early();  // pending: no second worker
  const std::string file = platform::gdiplus::resolved_file(gothic());
  platform::gdiplus::load_font_configuration_early();  // loaded: nothing to do
  platform::gdiplus::wait_for_early_font_configuration();
  platform::set_debug_output_hook(nullptr);
  std::error_code error;
  const std::string real = std::filesystem::canonical(file, error).string();
  if (real.find("ipag") == std::string::npos) {
    std::fprintf(stderr, "resolved to \"%s\"\n", file.c_str());
    std::_Exit(1);
  }
  if (!logged.empty()) {
    std::fprintf(stderr, "logged \"%s\"\n", logged.c_str());
    std::_Exit(2);
  }
  std::_Exit(0);
}

TEST(EarlyFontsDeathTest, TheFirstFaceWaitsForTheWorkerAndResolvesAsUsual) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(start_early_then_resolve(), testing::ExitedWithCode(0), "");
}

TEST(EarlyFonts, WaitingWithoutAStartReturnsAndFacesStillResolve) {
  platform::gdiplus::wait_for_early_font_configuration();
  platform::gdiplus::load_font_configuration_early();
  platform::gdiplus::wait_for_early_font_configuration();
  const std::string file = platform::gdiplus::resolved_file(gothic());
  EXPECT_NE(std::filesystem::canonical(file).string().find("ipag"), std::string::npos) << file;
}

}  // namespace early_fonts_test
