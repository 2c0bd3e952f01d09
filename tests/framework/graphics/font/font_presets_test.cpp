// The preset table and the choice of the default group.
#include "framework/graphics/font/font_presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdiplus/gdi.h"

namespace font_presets_test {

// The outer index picks the group and the inner one the entry. Weight and quality depend only on
// the entry, while charset and style depend only on the group. Size, shift and pitch must be zero
// in each entry.
TEST(FontPresetsTest, TableHoldsFiveGroupsOfRegularAndBoldPairs) {
  struct row_t {
    // Entries 0 and 1 of a group use this face, and entries 2 and 3 use the next one. The two
    // differ only in the second row.
    const char* face01;
    const char* face23;
    BYTE charset;
    int32_t style;
  } rows[] = {
      {"Arial", "Arial", ANSI_CHARSET, 0},
      {"BIZ UD\x83\x53\x83\x56\x83\x62\x83\x4e", "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 128, 0},
      {"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e",
       "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 128, 0},
      {"\x83\x81\x83\x43\x83\x8a\x83\x49", "\x83\x81\x83\x43\x83\x8a\x83\x49", 128, 3},
      {"\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", "\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", 128, 3},
  };
  // Both arrays are indexed by entry: regular then bold at quality 4, then regular and bold again
  // at quality 3.
  const LONG weights[4] = {400, 700, 400, 700};
  const BYTE qualities[4] = {4, 4, 3, 3};
  // The loop bound comes from the header, so `rows` needs one row for each group, or `rows[g]`
  // reads past its end.
  for (int g = 0; g < kFontPresetGroupCount; ++g) {
    const D3DFontDesc* group = FontPresetGroup(g);
    ASSERT_NE(group, nullptr);
    for (int e = 0; e < kFontPresetsPerGroup; ++e) {
      const D3DFontDesc& d = group[e];
      EXPECT_STREQ(d.log_font.lfFaceName, e < 2 ? rows[g].face01 : rows[g].face23) << g << "/" << e;
      EXPECT_EQ(d.log_font.lfWeight, weights[e]);
      EXPECT_EQ(d.log_font.lfQuality, qualities[e]);
      EXPECT_EQ(d.log_font.lfCharSet, rows[g].charset);
      EXPECT_EQ(d.style, rows[g].style);
      EXPECT_EQ(d.shift, 0.0f);
      EXPECT_EQ(d.log_font.lfHeight, 0);
      EXPECT_EQ(d.log_font.lfWidth, 0);
      EXPECT_EQ(d.log_font.lfPitchAndFamily, 0);
    }
  }
  // The index is checked at both ends: 5 is the first value past the last group.
  EXPECT_EQ(FontPresetGroup(5), nullptr);
  EXPECT_EQ(FontPresetGroup(-1), nullptr);
}

TEST(FontPresetsTest, MakeLogFontCutsTheFaceAtThirtyOneBytes) {
  // The face field of LOGFONTA holds 32 bytes, so 31 characters and the terminator are all that
  // fit of these 40.
  const std::string long_face(40, 'x');
  const LOGFONTA lf = MakeLogFont(700, 128, 3, long_face.c_str());
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'x'));
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_EQ(lf.lfQuality, 3);
  EXPECT_EQ(lf.lfEscapement, 0);
  EXPECT_EQ(lf.lfItalic, 0);
  // A null face is accepted and gives an empty name.
  EXPECT_EQ(MakeLogFont(400, 0, 4, nullptr).lfFaceName[0], '\0');
}

TEST(FontPresetsTest, WithoutTheUdFaceInstalledTheDefaultGroupIsC) {
  // Only the IPA faces are installed here; the game's UD face name is not.
  ASSERT_EQ(SelectDefaultFontPresetGroup(), kFontPresetMsGothic);
  EXPECT_EQ(CurrentFontPresetGroup(), kFontPresetMsGothic);
  for (int e = 0; e < kFontPresetsPerGroup; ++e)
    EXPECT_STREQ(CurrentFontPresets()[e].log_font.lfFaceName, kFaceMsGothic);
  // A selection made by hand replaces the default, and the current presets then point at the
  // group's own table, not at a copy.
  SetCurrentFontPresetGroup(kFontPresetUdGothic);
  EXPECT_EQ(CurrentFontPresets(), FontPresetGroup(kFontPresetUdGothic));
  SetCurrentFontPresetGroup(9);  // ignored
  EXPECT_EQ(CurrentFontPresetGroup(), kFontPresetUdGothic);
  // The selection outlives the test, so it is put back to the group chosen at the start.
  SetCurrentFontPresetGroup(kFontPresetMsGothic);
}

}  // namespace
