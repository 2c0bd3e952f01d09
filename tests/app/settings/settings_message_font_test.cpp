// The message font: loading the stored LOGFONT, the limited font dialog,
// and the vertical position dialog with its preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/settings/message_font.h"
#include "app/settings/message_position.h"
#include "app/settings/settings_message_page.h"
#include "app/settings/settings_misc_page.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/dialog/beep.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/font_chooser.h"
#include "platform/dialog/up_down.h"
#include "platform/gdiplus/gdi.h"
#include "settings_test_fixture.h"

namespace settings_message_font_test {

using namespace settings_test;

// Every font built here has height 30 and width 12, neither of them zero, so a test can tell
// whether loading keeps or clears them. The face must already be in CP932 bytes, because LOGFONTA
// holds ANSI text.
LOGFONTA Font(const std::string& face, LONG weight) {
  LOGFONTA font{};
  font.lfHeight = 30;
  font.lfWidth = 12;
  font.lfWeight = weight;
  font.lfCharSet = 128;
  // At most 31 bytes are copied into the zeroed structure, so the last byte of lfFaceName stays
  // zero and a longer name is cut but still terminated.
  std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return font;
}

// Puts a font in the registry as an earlier run would have left it. The 60 bytes are 28 for the
// numeric fields and 32 for the face name, and LoadMessageFont treats a value of another size as
// absent.
void Store(const LOGFONTA& font) {
  const auto bytes = EncodeLogFont(font);
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", REG_BINARY, bytes.data(), 60);
}

class MessageFontTest : public SettingsTest {
 protected:
  // The face source is installed before LoadMessageFont, which runs last, so each test begins with
  // a MessageFontRecord loaded after the base setup.
  void SetUp() override {
    SettingsTest::SetUp();
    default_face_ = DefaultMessageFont().log_font.lfFaceName;
    other_face_ = platform::utf8_to_cp932("ほかの書体");
    // The lambda captures this and reads both faces when it is called, so it must not outlive the
    // fixture; TearDown removes it.
    dlg::SetFontFaceSource([this] { return std::vector<std::string>{default_face_, other_face_}; });
    LoadMessageFont();
  }
  void TearDown() override {
    dlg::SetFontFaceSource(nullptr);
    SettingsTest::TearDown();
  }
  // Runs the font choice with a user who picks a face and a style.
  bool Choose(const std::string& face, const char* style_utf8,
              std::vector<std::string>* styles_seen = nullptr) {
    HWND page = OpenPage(IDD_MESSAGE_PAGE, MessagePageProc);
    // The driver has to be in place before button 1164 is clicked, because that click opens a
    // modal dialog and returns only once the driver has closed it. The captured references stay
    // valid because the driver is removed before this method returns.
    dlg::SetModalDriver([&](HWND dialog) {
      // Size and script stay locked, which leaves face and style as the only choices a user can
      // make.
      EXPECT_FALSE(dlg::ControlEnabled(dialog, kFontSizeList));
      EXPECT_FALSE(dlg::ControlEnabled(dialog, kFontScriptList));
      // Starting at -1 makes the search cover the whole list from its first item. The text sent is
      // the raw CP932 name, as in the list.
      const LRESULT index =
          SendDlgItemMessageA(dialog, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(face.c_str()));
      dlg::UserSelect(dialog, kFontFaceList, static_cast<int>(index));
      // Styles are counted after the face has been selected, so the list read here is the one
      // offered for that face.
      const LRESULT count = SendDlgItemMessageA(dialog, kFontStyleList, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        char text[64] = {};
        SendDlgItemMessageA(dialog, kFontStyleList, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        if (styles_seen) styles_seen->push_back(Utf8(text));
        // There is no break after a match, so styles_seen still receives the complete list. If no
        // item matches, the dialog is confirmed with the style it already had.
        if (Utf8(text) == style_utf8) dlg::UserSelect(dialog, kFontStyleList, static_cast<int>(i));
      }
      dlg::UserClick(dialog, IDOK);
    });
    dlg::UserClick(page, 1164);
    dlg::SetModalDriver(nullptr);
    // True means that label 1165 shows the face now in MessageFontRecord. It does not say which
    // face that is, so callers check the record or the registry themselves.
    const bool shown = dlg::ControlText(page, 1165) == std::string(MessageFontRecord.log_font.lfFaceName);
    ClosePage(page);
    return shown;
  }

  std::string default_face_;
  std::string other_face_;
};

// The byte offsets follow the LOGFONT layout: four LONGs before lfWeight put it at 16, lfCharSet
// is at 23 and the face name starts at 28. 700 is 0x02BC, hence BC and then 02.
TEST_F(MessageFontTest, LogFontBytesRoundTrip) {
  const LOGFONTA font = Font("Face", 700);
  const auto bytes = EncodeLogFont(font);
  EXPECT_EQ(bytes[16], 0xBC);  // 700 little-endian
  EXPECT_EQ(bytes[17], 0x02);
  EXPECT_EQ(bytes[23], 128);
  // Five bytes are compared so that the terminating zero is covered too.
  EXPECT_EQ(std::memcmp(&bytes[28], "Face", 5), 0);
  const LOGFONTA back = DecodeLogFont(bytes.data());
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfHeight, 30);
  EXPECT_STREQ(back.lfFaceName, "Face");
}

TEST_F(MessageFontTest, LoadingTakesOnlyAStored60ByteFont) {
  EXPECT_EQ(std::memcmp(&MessageFontRecord, &DefaultMessageFont(), sizeof(D3DFontDesc)), 0);
  const int taken = Calls().fonts_taken;
  Store(Font(other_face_, 700));
  // The vertical shift is not part of the 60 bytes. It is kept per face, and loading picks it up
  // by the name of the stored face.
  WriteSharedFontValue(other_face_.c_str(), 0.125f);
  LoadMessageFont();
  EXPECT_EQ(Calls().fonts_taken, taken + 1);
  EXPECT_STREQ(MessageFontRecord.log_font.lfFaceName, other_face_.c_str());
  // The stored 30 and 12 are dropped: a loaded record carries no size of its own.
  EXPECT_EQ(MessageFontRecord.log_font.lfHeight, 0);
  EXPECT_EQ(MessageFontRecord.log_font.lfWidth, 0);
  EXPECT_FLOAT_EQ(MessageFontRecord.shift, 0.125f);
  EXPECT_EQ(MessageFontRecord.style, 3);  // a weight other than the default's
  // Another size counts as absent.
  const uint8_t short_value[59] = {};
  // The record still holds the other face from the step above, so comparing it with the default
  // shows that a rejected value puts the default back instead of leaving the last font.
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", REG_BINARY, short_value, 59);
  LoadMessageFont();
  EXPECT_EQ(std::memcmp(&MessageFontRecord, &DefaultMessageFont(), sizeof(D3DFontDesc)), 0);
}

TEST_F(MessageFontTest, DrawingParameterByFace) {
  const LONG weight = DefaultMessageFont().log_font.lfWeight;
  // The expected value for an unlisted face depends on the default's style: 3 if either of its two
  // low bits is set, otherwise 4. Deriving it here keeps the test valid for either default.
  const int32_t other = (DefaultMessageFont().style & 3) != 0 ? 3 : 4;
  EXPECT_EQ(MessageFontParameter(Font(platform::utf8_to_cp932("ＭＳ 明朝"), weight)), 0);
  EXPECT_EQ(MessageFontParameter(Font(platform::utf8_to_cp932("HGｺﾞｼｯｸM"), weight)), 0);
  EXPECT_EQ(MessageFontParameter(Font(FontPresetGroup(kFontPresetMsGothic)[0].log_font.lfFaceName, weight)),
            0);
  EXPECT_EQ(MessageFontParameter(Font(other_face_, weight)), other);
  // The weight is decisive even for a listed face: the same name gave 0 at the default weight and
  // gives 3 when it is 300 heavier.
  EXPECT_EQ(MessageFontParameter(Font(platform::utf8_to_cp932("ＭＳ 明朝"), weight + 300)), 3);
}

TEST_F(MessageFontTest, ChoosingTheDefaultDeletesTheStoredFont) {
  // A value has to exist first, otherwise its absence at the end would prove nothing.
  Store(Font(other_face_, 400));
  const LONG weight = DefaultMessageFont().log_font.lfWeight;
  // The style is picked to match the default's own weight, with 600 and above counted as bold.
  // Only face and weight together make the choice equal to the default.
  EXPECT_TRUE(Choose(default_face_, weight >= 600 ? "太字" : "標準"));
  EXPECT_FALSE(Stored("MessageFont"));
  EXPECT_STREQ(MessageFontRecord.log_font.lfFaceName, default_face_.c_str());
}

TEST_F(MessageFontTest, ChoosingABoldFaceStoresItWithoutItalic) {
  std::vector<std::string> styles;
  EXPECT_TRUE(Choose(other_face_, "太字", &styles));
  EXPECT_EQ(styles, (std::vector<std::string>{"標準", "太字"}));
  uint8_t bytes[60];
  DWORD size = 0;
  // This has to be an ASSERT, because bytes is uninitialised and must not be decoded if the read
  // fails.
  ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", bytes, 60, &size));
  EXPECT_EQ(size, 60u);
  const LOGFONTA stored = DecodeLogFont(bytes);
  EXPECT_STREQ(stored.lfFaceName, other_face_.c_str());
  EXPECT_EQ(stored.lfWeight, 700);
  EXPECT_EQ(stored.lfItalic, 0);
  EXPECT_EQ(MessageFontRecord.style, 3);
}

TEST_F(MessageFontTest, CancellingChangesNothing) {
  HWND page = OpenPage(IDD_MESSAGE_PAGE, MessagePageProc);
  dlg::SetModalDriver([](HWND dialog) { dlg::UserEscape(dialog); });
  // The function is called directly instead of through button 1164, so that its false result on
  // cancelling can be checked.
  EXPECT_FALSE(ChooseMessageFont(page));
  dlg::SetModalDriver(nullptr);
  EXPECT_FALSE(Stored("MessageFont"));
  ClosePage(page);
}

TEST_F(MessageFontTest, ReselectComboTextExactThenPrefix) {
  HWND page = OpenPage(IDD_MISC_PAGE, MiscPageProc);
  HWND combo = GetDlgItem(page, 1329);
  EXPECT_EQ(ReselectComboText(combo, ""), 0);
  EXPECT_EQ(ReselectComboText(combo, SettingsText("整頓できる").c_str()), 2);
  EXPECT_EQ(Selection(page, 1329), 2);
  EXPECT_EQ(ReselectComboText(combo, SettingsText("自動").c_str()), 3);
  // A text that matches no item returns -1 and leaves the earlier selection alone, which is why
  // item 3 is still selected below.
  EXPECT_EQ(ReselectComboText(combo, "none"), -1);
  EXPECT_EQ(Selection(page, 1329), 3);
  ClosePage(page);
}

// The dialog edits the offset of whichever face is in MessageFontRecord. The inherited setup loads
// the default there, so Face() and default_face_ name the same font in these tests.
class PositionDialogTest : public MessageFontTest {
 protected:
  // Runs dialog 258 with `user` acting inside it; returns its result.
  INT_PTR Run(const std::function<void(HWND)>& user) {
    // DialogBoxParamA blocks until the dialog ends, so each user function has to close it itself.
    // OK gives 1, while cancelling or closing the window gives 2.
    dlg::SetModalDriver([&](HWND dialog) { user(dialog); });
    const INT_PTR result =
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_MESSAGE_POSITION), nullptr, PositionDialogProc, 0);
    dlg::SetModalDriver(nullptr);
    return result;
  }
  const char* Face() const { return MessageFontRecord.log_font.lfFaceName; }
};

TEST_F(PositionDialogTest, OpensWithTheFaceOffsetAndLimits) {
  WriteSharedFontValue(Face(), -0.07f);
  const INT_PTR result = Run([&](HWND dialog) {
    EXPECT_EQ(dlg::ControlText(dialog, 1065), std::string(Face()));
    EXPECT_EQ(dlg::ControlText(dialog, 1172), default_face_);
    // The offset is stored as a fraction and edited in hundredths, so -0.07 appears as -7.
    EXPECT_EQ(Text(dialog, 1166), "-7");
    // Three characters are enough for a minus sign and two digits. The limit binds typing only, so
    // the up-down control can still show a longer number.
    EXPECT_EQ(SendDlgItemMessageA(dialog, 1166, EM_GETLIMITTEXT, 0, 0), 3);
    dlg::UserClick(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 2);
}

TEST_F(PositionDialogTest, UpArrowLowersTheOffsetWithinTheRange) {
  Run([&](HWND dialog) {
    dlg::UserType(dialog, 1166, "5");
    // True presses the upper arrow. It makes the number smaller, 5 to 4, and two presses of the
    // lower arrow then lead from 4 to 6.
    dlg::UserSpin(dialog, 1167, true);
    EXPECT_EQ(Text(dialog, 1166), "4");
    dlg::UserSpin(dialog, 1167, false);
    dlg::UserSpin(dialog, 1167, false);
    EXPECT_EQ(Text(dialog, 1166), "6");
    // This puts the control on its lower limit, so the next press of the upper arrow has to stop
    // at -999 instead of going on to -1000.
    dlg::SendMessageA(GetDlgItem(dialog, 1167), UDM_SETPOS32, 0, -999);
    dlg::UserSpin(dialog, 1167, true);
    EXPECT_EQ(Text(dialog, 1166), "-999");
    dlg::UserClick(dialog, IDCANCEL);
  });
}

TEST_F(PositionDialogTest, ABrokenPatternIsUndoneWithABeep) {
  Run([&](HWND dialog) {
    dlg::UserType(dialog, 1166, "-1");
    // The count is taken after the valid text has been typed, so the one beep expected below
    // belongs to the second minus alone.
    const uint64_t beeps = dlg::BeepCount();
    dlg::UserType(dialog, 1166, "-1-");
    EXPECT_EQ(Text(dialog, 1166), "-1");
    EXPECT_EQ(dlg::BeepCount(), beeps + 1);
    // Both start at 9, a position this short text cannot have, so values left unwritten would not
    // pass as a caret position.
    DWORD start = 9, end = 9;
    SendDlgItemMessageA(dialog, 1166, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);  // the caret one place back from after the typed minus
    EXPECT_EQ(end, 2u);
    dlg::UserClick(dialog, IDCANCEL);
  });
}

TEST_F(PositionDialogTest, OkStoresOrDeletesTheFaceOffset) {
  // With false the function gives the face's built-in offset and ignores a stored one. The cases
  // are derived from it, so they hold whatever that offset is.
  const int32_t built_in = FaceOffsetHundredths(Face(), false);
  const struct {
    std::string typed;
    bool stored;
    float value;
  } cases[] = {
      {std::to_string(built_in), false, 0.0f},
      {std::to_string(built_in + 12), true, (built_in + 12) / 100.0f},
      {"-99", true, -0.99f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts with 0.5 stored for the face. That makes a deletion visible and shows that
    // a new value replaces the old one.
    WriteSharedFontValue(Face(), 0.5f);
    const int taken = Calls().fonts_taken;
    const INT_PTR result = Run([&](HWND dialog) {
      dlg::UserType(dialog, 1166, c.typed.c_str());
      dlg::UserClick(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    // OK hands the font on exactly once, even when the typed number equals the built-in one and
    // the stored value is only deleted.
    EXPECT_EQ(Calls().fonts_taken, taken + 1);
    // Reading with true prefers a stored value and otherwise yields the built-in one, so after a
    // deletion both readings must agree.
    if (c.stored)
      EXPECT_FLOAT_EQ(ReadSharedFontValue(Face(), true), c.value);
    else
      EXPECT_FLOAT_EQ(ReadSharedFontValue(Face(), true), ReadSharedFontValue(Face(), false));
  }
}

TEST_F(PositionDialogTest, OkWithoutANumberBeepsAndStays) {
  // A lone minus is allowed while typing, since a number may follow. As the count is taken before
  // the dialog opens, the single beep also shows that typing it was silent and only OK objected.
  const uint64_t beeps = dlg::BeepCount();
  const INT_PTR result = Run([&](HWND dialog) {
    dlg::UserType(dialog, 1166, "-");
    dlg::UserClick(dialog, IDOK);
    EXPECT_TRUE(dlg::IsWindow(dialog));
    EXPECT_EQ(dlg::BeepCount(), beeps + 1);
    dlg::UserClose(dialog);
  });
  EXPECT_EQ(result, 2);
}

TEST_F(PositionDialogTest, BuiltInButtonPutsTheBuiltInOffsetBack) {
  WriteSharedFontValue(Face(), 0.33f);
  Run([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, 1166), "33");
    // The button asks for confirmation before it changes the box. The dialog is then cancelled, so
    // this test covers the displayed number and not the stored value.
    dlg::UserClick(dialog, 1170);
    EXPECT_EQ(Text(dialog, 1166), std::to_string(FaceOffsetHundredths(Face(), false)));
    // back() on an empty vector is undefined, so the check has to stop the lambda here.
    ASSERT_FALSE(questions_.empty());
    EXPECT_EQ(questions_.back(), "標準設定に戻しますか？|確認");
    dlg::UserClick(dialog, IDCANCEL);
  });
}

TEST_F(PositionDialogTest, PreviewIsWidenedForTheScreenScaleAndDrawsTheGuides) {
  // The scale is set before the dialog opens, because the preview already has its widened size
  // when the user function runs.
  Calls().screen_scale = 2.0f;
  Run([&](HWND dialog) {
    const RECT preview = ControlClientRect(dialog, 1171);
    EXPECT_EQ(preview.right - preview.left, 854);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = dlg::ControlPixels(dialog, 1171, &width, &height);
    ASSERT_EQ(width, 854);
    ASSERT_FALSE(pixels.empty());
    const preview_lines_t lines = PreviewGuideLines(RECT{0, 0, width, height}, MessageFontHeight);
    // Pixels lie row by row, so y * width is the first pixel of a row. The lower guide is sampled
    // at its left end and the upper one at its right end, which shows that they reach the edges.
    EXPECT_EQ(pixels[static_cast<size_t>(lines.lower) * width], 0xFFFF0000u);
    EXPECT_EQ(pixels[static_cast<size_t>(lines.upper) * width + width - 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    dlg::UserClick(dialog, IDCANCEL);
  });
}

// The lowest inked row under the first glyph found from the left within
// [from, to): where that glyph stands.
int FootOfFirstGlyph(const std::vector<uint32_t>& pixels, int width, int height, int from, int to,
                     int glyph_part) {
  // Ink is a pixel with all three channels below 96. Paler antialiased edges do not count, which
  // can move a measured edge slightly.
  auto inked = [&](int x, int y) {
    const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 96 && g < 96 && b < 96;  // the red guides are not ink
  };
  // Columns are searched from left to right, and both loops stop once left is set. Without any ink
  // the function returns -1.
  int left = -1;
  for (int x = from; x < to && left < 0; ++x)
    for (int y = 0; y < height && left < 0; ++y)
      if (inked(x, y)) left = x;
  if (left < 0) return -1;
  int foot = -1;
  // Only the first glyph_part columns from the left edge are examined, so neighbouring glyphs with
  // descenders cannot lower the result. Rows grow downwards, so the largest y is the foot.
  for (int x = left; x < std::min(left + glyph_part, to); ++x)
    for (int y = 0; y < height; ++y)
      if (inked(x, y)) foot = std::max(foot, y);
  return foot;
}

// A face with other metrics than the reference face is drawn shifted by its
// alignment against that face; the edited offset moves the current face only.
TEST_F(MessageFontTest, PreviewShiftsAnotherFaceByItsAlignment) {
  MessageFontHeight = 80;  // large glyphs show the alignment in whole pixels
  LOGFONTA latin = DefaultMessageFont().log_font;
  std::strncpy(latin.lfFaceName, "Arial", LF_FACESIZE);
  latin.lfCharSet = ANSI_CHARSET;
  MessageFontRecord = D3DFontDesc{latin, 0.0f, 0};
  const int b = 88;  // trunc(1.1 x 80)
  D3DFontDesc measured = MessageFontRecord;
  // The face is measured at the size the preview draws it, 88 high and 44 wide, because the
  // alignment is in pixels and depends on the size.
  measured.log_font.lfHeight = b;
  measured.log_font.lfWidth = b / 2;
  const int alignment = D3DFont::BaselineOffset(measured);
  // The comparisons below allow one pixel of tolerance. With an alignment of at least 3, a preview
  // that ignored it could not pass by chance.
  ASSERT_GE(std::abs(alignment), 3) << "the stand-in for the Latin face has other metrics here";

  const int width = 3600, height = 400;
  // The current face is drawn in the left half and the reference face in the right, so each is
  // searched in its own 1800 columns. The glyph part is 88 / 4 = 22 columns.
  auto feet = [&](float offset) {
    const std::vector<uint32_t> pixels = DrawPositionPreview(width, height, offset);
    return std::pair<int, int>{FootOfFirstGlyph(pixels, width, height, 0, width / 2, b / 4),
                               FootOfFirstGlyph(pixels, width, height, width / 2, width, b / 4)};
  };
  // The sample's line starts at the upper guide, moved by the alignment, so
  // its baseline lies the face's ascent (at the character height b) below.
  LOGFONTA drawn = latin;
  // A negative lfHeight asks GDI for the character height; a positive one would mean the cell
  // height, including internal leading.
  drawn.lfHeight = -b;
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontIndirectA(&drawn);
  SelectObject(dc, font);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  const int upper = PreviewGuideLines(RECT{0, 0, width, height}, MessageFontHeight).upper;
  const auto [current, reference] = feet(0.0f);
  // The search returns -1 when it finds no ink, so this stops the test before positions of missing
  // glyphs are compared.
  ASSERT_GT(reference, 0);
  // The last row above the baseline is one less than the ascent: a line starting at row 100 with
  // an ascent of 80 fills rows 100 to 179.
  EXPECT_NEAR(current, upper + alignment + metrics.tmAscent - 1, 1);  // "A" stands on the baseline
  const auto [moved, unmoved] = feet(0.25f);
  EXPECT_NEAR(moved, current + 22, 1);  // trunc(88 x 0.25)
  EXPECT_EQ(unmoved, reference);
}

// In the first case half of 73 is 36, and 13 more for text height 25 puts the lower guide at 49.
// The upper one is 27 above it, 1.1 x 25 truncated, at 22. The second client area starts at y =
// 10, which shows that its top is added: 40 and 29.
TEST(PreviewGuideLinesTest, FromTheHeightAndTheTextHeight) {
  const struct {
    RECT client;
    int text_height;
    int lower, upper;
  } cases[] = {
      {{0, 0, 100, 73}, 25, 36 + 13, 36 + 13 - 27},
      {{0, 10, 100, 60}, 10, 10 + 25 + 5, 10 + 25 + 5 - 11},
  };
  for (const auto& c : cases) {
    const preview_lines_t lines = PreviewGuideLines(c.client, c.text_height);
    EXPECT_EQ(lines.lower, c.lower);
    EXPECT_EQ(lines.upper, c.upper);
  }
}

}  // namespace
