// Path forms of the articulated caches: Shift-JIS aware upper case, canonical
// paths and the keys shortened against the articulated and base folders.
#include "field/articulated/path_key.h"

#include <gtest/gtest.h>

#include <string>

#include "plib/resource_path.h"

namespace path_key_test {

using articulated::CanonicalPath;
using articulated::ShortKey;
using articulated::UpperSjis;

TEST(ArticulatedPathKey, UpperCaseLeavesDoubleByteCharactersAlone) {
  // 0x83 0x61 is one character whose second byte is 'a'.
  EXPECT_EQ(UpperSjis("ab\x83\x61z"), "AB\x83\x61Z");
  EXPECT_EQ(UpperSjis("\xb1x"), "\xb1X");  // a single-byte kana, then a letter
  EXPECT_EQ(UpperSjis("x\x83"), "X\x83");  // a lead byte at the end stays
}

TEST(ArticulatedPathKey, CanonicalPaths) {
  struct row_t {
    const char* in;
    const char* out;
  };
  for (const row_t& r : {row_t{"/tmp/a/../b/./c.sspj", "\\TMP\\B\\C.SSPJ"}, row_t{"x\\\\y", "X\\Y"},
                         row_t{"\\a\\b\\..\\..\\..\\c", "\\C"}, row_t{"../a", "..\\A"},
                         // 0x95 0x5C is one character whose second byte is '\'.
                         row_t{"d/\x95\x5c/e", "D\\\x95\x5c\\E"}}) {
    EXPECT_EQ(CanonicalPath(r.in), r.out) << r.in;
  }
}

TEST(ArticulatedPathKey, KeysShortenAgainstTheArticulatedThenTheBaseFolder) {
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  const std::string in_articulated =
      CanonicalPath(GetResourcePath(RESOURCE_FOLDER::ARTICULATED, "hero.sspj"));
  EXPECT_EQ(ShortKey(in_articulated), "HERO.SSPJ");
  const std::string in_base = CanonicalPath(GetResourcePath(RESOURCE_FOLDER::DATA, "x.dat"));
  const std::string key = ShortKey(in_base);
  EXPECT_LT(key.size(), in_base.size());
  EXPECT_EQ(in_base.substr(in_base.size() - key.size()), key);
  EXPECT_EQ(key.find("ARTICULATED"), std::string::npos);
  EXPECT_EQ(ShortKey("\\ELSEWHERE\\HERO.SSPJ"), "\\ELSEWHERE\\HERO.SSPJ");
}

}  // namespace
