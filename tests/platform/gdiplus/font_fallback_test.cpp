// A font configuration that lists no face (none installed where it looks,
// or a broken configuration file) is mended with the system's font folders,
// and the mending is logged.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/base/debug_output.h"
#include "platform/gdiplus/backend/font_engine.h"

namespace font_fallback_test {

int ListedFaces() {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  const int count = set != nullptr ? set->nfont : 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return count;
}

TEST(FontFallback, AConfigurationWithoutFontsGetsTheSystemsFontFolders) {
  ASSERT_EQ(FcInit(), FcTrue);
  if (ListedFaces() == 0) GTEST_SKIP() << "no font installed on this machine";
  FcConfig* previous = FcConfigReference(nullptr);
  FcConfig* empty = FcConfigCreate();
  ASSERT_TRUE(FcConfigSetCurrent(empty));
  FcConfigDestroy(empty);  // the current configuration holds it now
  EXPECT_EQ(ListedFaces(), 0);

  std::string logged;
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  const bool usable = platform::gdiplus::ensure_usable_fonts();
  platform::set_debug_output_hook(nullptr);
  const int found = ListedFaces();
  FcConfigSetCurrent(previous);
  FcConfigDestroy(previous);

  EXPECT_TRUE(usable);
  EXPECT_GT(found, 0);
  EXPECT_NE(logged.find("lists no font"), std::string::npos) << logged;
  EXPECT_NE(logged.find("faces found"), std::string::npos) << logged;
  // A usable configuration is left as it is, silently.
  logged.clear();
  platform::set_debug_output_hook([&](std::string_view text) { logged += text; });
  EXPECT_TRUE(platform::gdiplus::ensure_usable_fonts());
  platform::set_debug_output_hook(nullptr);
  EXPECT_EQ(logged, "");
}

}  // namespace
