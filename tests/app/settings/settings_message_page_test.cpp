// The message page: colour conversions, transparency, speeds, the typed-out
// sample, the check boxes and the reset.
#include "app/settings/settings_message_page.h"

#include <gtest/gtest.h>

#include "app/settings/message_font.h"
#include "settings_test_fixture.h"

namespace settings_message_page_test {

using namespace settings_test;

// Fixture for tests that need the page itself. Each Open needs a ClosePage, since closing is what
// writes the values to the registry and what reads the check boxes.
class MessagePageTest : public SettingsTest {
 protected:
  HWND Open() { return OpenPage(IDD_MESSAGE_PAGE, MessagePageProc); }
};

TEST(WindowColorTest, ArgbAndHsvConvertByIntegerSteps) {
  // Hue is in degrees, the other parts run from 0 to 255. For 0xFF804020 the largest channel is
  // 128 and the smallest 32, so the saturation is 96 * 255 / 128 = 191 and the hue 60 * (64 - 32)
  // / 96 = 20. A grey has no spread, which gives hue and saturation 0.
  const struct {
    uint32_t argb;
    wnd_color_hsv_t hsv;
    uint32_t back;  // HsvToArgb of hsv
  } cases[] = {
      {0x99FFFFFF, {0, 0, 255, 153}, 0x99FFFFFF},  // the default window colour
      {0xFFFF0000, {0, 255, 255, 255}, 0xFFFF0000},
      {0xFF00FF00, {120, 255, 255, 255}, 0xFF00FF00},
      {0x800000FF, {240, 255, 255, 128}, 0x800000FF},
      {0xFFFF8000, {30, 255, 255, 255}, 0xFFFF7F00},   // t truncates: 127, not 128
      {0xFFFF00FF, {300, 255, 255, 255}, 0xFFFF00FF},  // a negative hue wraps
      {0xFFFFFF00, {60, 255, 255, 255}, 0xFFFFFF00},   // red wins a tie with green
      {0x00404040, {0, 0, 64, 0}, 0x00404040},
      {0xFF804020, {20, 191, 128, 255}, 0xFF804020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argb);
    const wnd_color_hsv_t hsv = ArgbToHsv(c.argb);
    EXPECT_EQ(hsv.hue, c.hsv.hue);
    EXPECT_EQ(hsv.saturation, c.hsv.saturation);
    EXPECT_EQ(hsv.value, c.hsv.value);
    EXPECT_EQ(hsv.alpha, c.hsv.alpha);
    // The way back starts from the table's HSV and not from the one just computed, so an error in
    // one direction cannot hide an error in the other.
    EXPECT_EQ(HsvToArgb(c.hsv), c.back);
  }
}

// The wheel has six sectors of 60 degrees. Apart from 0, each hue lies in the middle of its
// sector, where the varying channel is half of 200: 100, or 0x64, next to 0xC8.
TEST(WindowColorTest, EverySectorOfTheHueWheel) {
  const struct {
    int32_t hue;
    uint32_t argb;
  } cases[] = {{0, 0xFFC80000},   {90, 0xFF64C800},  {150, 0xFF00C864},
               {210, 0xFF0064C8}, {270, 0xFF6400C8}, {330, 0xFFC80064}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hue);
    EXPECT_EQ(HsvToArgb({c.hue, 255, 200, 255}), c.argb);
  }
}

// The delay is in seconds per character. Speed 12 has none, and a speed outside 0 to 12 also gives
// 0.0.
TEST(SpeedSampleTest, DelayTableAndOutOfRangeSpeeds) {
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(0), 0.115);
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(8), 0.015);
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(11), 0.0025);
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(12), 0.0);
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(-1), 0.0);
  EXPECT_DOUBLE_EQ(SpeedSampleDelay(13), 0.0);
}

// The units fall as the index rises, so the first one not above the stored value is taken. 5 is
// below them all and falls back to index 2, and -1 read as unsigned exceeds every unit, so index 0
// matches.
TEST(AutoAdvanceTest, FirstUnitAtOrBelowTheStoredOne) {
  EXPECT_EQ(AutoAdvanceIndex(100), 0);
  EXPECT_EQ(AutoAdvanceIndex(60), 2);
  EXPECT_EQ(AutoAdvanceIndex(50), 3);
  EXPECT_EQ(AutoAdvanceIndex(5), 2);   // below every unit
  EXPECT_EQ(AutoAdvanceIndex(-1), 0);  // compared unsigned: the largest
}

TEST_F(MessagePageTest, OpensWithTheCurrentValues) {
  // The settings are assigned before opening, because the page fills its controls from memory at
  // that moment.
  AppSettings.TextSpeed = 5;
  AppSettings.MsgUseRuby = 0;
  AppSettings.MsgAlreadyColor = 1;
  AppSettings.MsgAutoUnit = 50;
  WndColorHSV.alpha = 77;
  HWND page = Open();
  EXPECT_EQ(Position(page, 1125), 77);
  EXPECT_EQ(Text(page, 1051), "77");
  EXPECT_EQ(Position(page, 1052), 5);
  // The slider holds an index and not the unit: 50 is at index 3.
  EXPECT_EQ(Position(page, 1057), 3);
  EXPECT_EQ(Text(page, 1056), "速度（高速）");
  EXPECT_FALSE(Checked(page, 1059));
  EXPECT_TRUE(Checked(page, 1060));
  EXPECT_EQ(dlg::ControlText(page, 1165), MessageFontRecord.log_font.lfFaceName);
  ClosePage(page);
  // Untouched, the odd unit stays as it was.
  EXPECT_EQ(AppSettings.MsgAutoUnit, 50);
  EXPECT_EQ(Read("MsgAutoUnit"), 50u);
}

TEST_F(MessagePageTest, TypedTransparencyIsClampedAndRecoloursAtOnce) {
  HWND page = Open();
  // 300 is brought down to 255, and the box, the slider, the HSV colour and WndColor all have to
  // follow without the page being closed.
  ASSERT_TRUE(dlg::UserType(page, 1051, "300"));
  EXPECT_EQ(Text(page, 1051), "255");
  EXPECT_EQ(Position(page, 1125), 255);
  EXPECT_EQ(WndColorHSV.alpha, 255);
  EXPECT_EQ(WndColor, 0xFFFFFFFFu);
  // Only a lower bound is checked, so the number of repaints for one edit is left open.
  EXPECT_GE(Calls().alpha_applied, 1);
  EXPECT_GE(Calls().main_window_invalidated, 1);
  // An empty box reads as 0 and stays selected for the next key.
  ASSERT_TRUE(dlg::UserType(page, 1051, ""));
  EXPECT_EQ(WndColorHSV.alpha, 0);
  EXPECT_EQ(Position(page, 1125), 0);
  ClosePage(page);
  // Only the alpha went to 0. The white of the window colour survives and is written with it.
  EXPECT_EQ(Read("WndColor"), 0x00FFFFFFu);
}

TEST_F(MessagePageTest, SliderChangesColourAndClosingKeepsTheDefaultUnstored) {
  HWND page = Open();
  dlg::UserSlide(page, 1125, 200);
  EXPECT_EQ(Text(page, 1051), "200");
  // The slider value becomes the top byte of the colour: 200 is 0xC8, and 153 below is the
  // default's 0x99.
  EXPECT_EQ(WndColor, 0xC8FFFFFFu);
  dlg::UserSlide(page, 1125, 153);
  EXPECT_EQ(WndColor, 0x99FFFFFFu);
  ClosePage(page);
  // The colour was changed and then put back, so at closing it equals the default and nothing is
  // written.
  EXPECT_FALSE(Stored("WndColor"));
  EXPECT_FALSE(Stored("WndColorHSV"));
  // Stored once, the default is written again.
  WriteRegistryDword(0x11223344, "main", "WndColor");
  // Opening and closing without an edit writes the colour held in memory, so the 0x11223344 in the
  // registry is overwritten and not loaded.
  ClosePage(Open());
  EXPECT_EQ(Read("WndColor"), 0x99FFFFFFu);
}

TEST_F(MessagePageTest, SpeedSlidersTakeEffectAtOnce) {
  HWND page = Open();
  dlg::UserSlide(page, 1052, 11);
  EXPECT_EQ(AppSettings.TextSpeed, 11);
  // One slider position sets two settings together: position 4 gives unit 10 and interval 300.
  dlg::UserSlide(page, 1057, 4);
  EXPECT_EQ(AppSettings.MsgAutoUnit, 10);
  EXPECT_EQ(AppSettings.MsgAutoInterval, 300);
  EXPECT_EQ(Text(page, 1056), "速度（超速）");
  ClosePage(page);
  EXPECT_EQ(Read("TextSpeed"), 11u);
  EXPECT_EQ(Read("MsgAutoInterval"), 300u);
}

TEST_F(MessagePageTest, CheckBoxesCountOnlyWhenThePageCloses) {
  HWND page = Open();
  dlg::UserClick(page, 1054);
  dlg::UserClick(page, 1059);
  dlg::UserClick(page, 1061);
  // After the clicks the settings still have their old values; the boxes are read into them by
  // ClosePage.
  EXPECT_EQ(AppSettings.MsgSkipUnseen, 0);
  EXPECT_EQ(AppSettings.MsgUseRuby, 1);
  ClosePage(page);
  EXPECT_EQ(AppSettings.MsgSkipUnseen, 1);
  EXPECT_EQ(AppSettings.MsgUseRuby, 0);
  EXPECT_EQ(AppSettings.MsgBtnAutoHide, 1);
  EXPECT_EQ(Read("MsgSkipUnseen"), 1u);
  EXPECT_TRUE(Stored("MsgUseRuby"));
  EXPECT_EQ(Read("MsgUseRuby"), 0u);
  // This box was not touched and still has its default, so closing leaves no value for it.
  EXPECT_FALSE(Stored("MsgSkipLowCancel"));
}

TEST_F(MessagePageTest, SampleTypesOutAtTheChosenSpeed) {
  AppSettings.TextSpeed = 0;  // 0.115 s a character
  HWND page = Open();
  EXPECT_EQ(SpeedSampleShown(), 0);
  EXPECT_EQ(Text(page, 1053), "");
  // The fake clock and the timer are separate. Moving now_ms changes nothing until the dialog
  // timer fires and the page reads the clock. 240 / 115 gives two whole characters.
  Calls().now_ms += 240;
  dlg::AdvanceDialogTimers(10);
  EXPECT_EQ(SpeedSampleShown(), 2);
  EXPECT_EQ(Text(page, 1053), "メッ");
  // In total 2540 ms have passed, enough for 22 characters, but the sample has only 15 and stops
  // at its end.
  Calls().now_ms += 115 * 20;
  dlg::AdvanceDialogTimers(10);
  EXPECT_EQ(Text(page, 1053), "メッセージ表示のサンプルです。");
  ClosePage(page);
}

TEST_F(MessagePageTest, FastestSpeedShowsEverythingThenStartsOverAfterHalfASecond) {
  AppSettings.TextSpeed = 12;
  HWND page = Open();
  EXPECT_EQ(SpeedSampleShown(), 15);
  // 400 ms is still short of the pause, so the full text stays. The next 100 ms reach exactly 500,
  // which already starts the sample again from nothing.
  Calls().now_ms += 400;
  dlg::AdvanceDialogTimers(10);
  EXPECT_EQ(SpeedSampleShown(), 15);
  Calls().now_ms += 100;
  dlg::AdvanceDialogTimers(10);
  EXPECT_EQ(SpeedSampleShown(), 0);
  ClosePage(page);
}

TEST_F(MessagePageTest, ResetRestoresDefaultsAndDeletesTheValuesButKeepsFaceOffsets) {
  AppSettings.TextSpeed = 3;
  AppSettings.MsgSkipUnseen = 1;
  AppSettings.MsgAutoUnit = 100;
  // Memory and registry are both given values other than the defaults, so the reset has to act on
  // both.
  WndColorHSV = {10, 20, 30, 40};
  for (const char* name : {"TextSpeed", "MsgSkipUnseen", "MsgAutoUnit", "WndColor"})
    WriteRegistryDword(1, "main", name);
  const uint8_t font[60] = {};
  WriteRegistryValue(HKEY_CURRENT_USER, "main", "MessageFont", REG_BINARY, font, 60);
  WriteSharedFontValue("SomeFace", 0.25f);
  HWND page = Open();
  dlg::UserClick(page, 1062);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "このページの設定を全て初期設定に戻しますか？|確認");
  // No is the default button, so pressing Enter by habit does not reset the page.
  EXPECT_EQ(question_types_[0], MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(AppSettings.TextSpeed, 8);
  EXPECT_EQ(Position(page, 1052), 8);
  EXPECT_EQ(Position(page, 1057), 2);
  EXPECT_EQ(Position(page, 1125), 153);
  EXPECT_TRUE(WndColorHSV == kDefaultWndColorHSV);
  EXPECT_TRUE(Checked(page, 1059));
  EXPECT_FALSE(Checked(page, 1054));
  for (const char* name : {"TextSpeed", "MsgSkipUnseen", "MsgAutoUnit", "WndColor", "MessageFont"})
    EXPECT_FALSE(Stored(name)) << name;
  // The offset belongs to a face and not to this page's settings, so it survives although
  // MessageFont itself is deleted.
  EXPECT_FLOAT_EQ(ReadSharedFontValue("SomeFace", true), 0.25f);
  ClosePage(page);
  // Closing normally writes the settings back, but a default with no stored value stays unwritten,
  // so the reset is not undone here.
  EXPECT_FALSE(Stored("TextSpeed"));
}

TEST_F(MessagePageTest, AnsweringNoKeepsEverything) {
  AppSettings.TextSpeed = 3;
  WriteRegistryDword(3, "main", "TextSpeed");
  // The answer must be set before the click, because the question is asked and answered while the
  // click is handled.
  answer_ = IDNO;
  HWND page = Open();
  dlg::UserClick(page, 1062);
  EXPECT_EQ(AppSettings.TextSpeed, 3);
  EXPECT_TRUE(Stored("TextSpeed"));
  ClosePage(page);
}

TEST_F(MessagePageTest, SyncTrackbarAndEditWithoutTheTrackbarDoesNothing) {
  HWND page = Open();
  int32_t stored = 5;
  // The page has no control 9999. The call then returns false and leaves the number behind the
  // pointer unchanged.
  EXPECT_FALSE(SyncTrackbarAndEdit(page, 1051, 9999, &stored, 10, 255));
  EXPECT_EQ(stored, 5);
  // The value asked for, -4, is raised to 0 before it reaches the stored number and the edit box.
  EXPECT_TRUE(SyncTrackbarAndEdit(page, 1051, 1125, &stored, -4, 255));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(Text(page, 1051), "0");
  ClosePage(page);
}

}  // namespace
