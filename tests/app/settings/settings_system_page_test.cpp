// The system information page: the summary texts, the detailed view with
// its colours, and copying the log to the clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "app/settings/system_info_page.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/special_folders.h"
#include "platform/dialog/control_drawing.h"
#include "platform/gdiplus/gdi.h"
#include "platform/win32/shell.h"
#include "plib/log.h"
#include "settings_test_fixture.h"

namespace settings_system_page_test {

using namespace settings_test;

// Runs the system information page without a screen and reads its controls back. Two tests call
// the clock, version and drive helpers directly, while the rest open the page, click its buttons
// and inspect text, visibility, colours, font and clipboard. The page draws on shared state, the
// log file and SoundDeviceList, so a test fills these before Open unless it checks what happens
// when the log changes later. The fixture resets both before and after each test, so no device or
// log path carries over.
class SystemPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ResetLogFilePath();
    SoundDeviceList.clear();
  }
  void TearDown() override {
    SoundDeviceList.clear();
    ResetLogFilePath();
    SettingsTest::TearDown();
  }
  HWND Open() { return OpenPage(IDD_SYSTEM_PAGE, SystemInfoPageProc); }
  // The game-style log path is turned into a host path first, so the text lands in the file that
  // the page reads through GetLogFilePath.
  void WriteLog(const std::string& text) {
    scoped_home_t::write_file(platform::os_path_from_game(GetLogFilePath()), text);
  }
};

TEST(SystemTextTest, ClockAndVersionFormats) {
  // The input counts hundredths of a megahertz: 240000 is 2400.00 MHz, shown as 2.40GHz. The unit
  // changes exactly at 100000, so 99999 is still shown in megahertz.
  EXPECT_EQ(FormatProcessorClock(240000), "2.40GHz");
  EXPECT_EQ(FormatProcessorClock(99999), "999.99MHz");
  EXPECT_EQ(FormatProcessorClock(100000), "1.00GHz");
  EXPECT_EQ(FormatProcessorClock(0), "0.00MHz");
  // Each argument packs two 16-bit parts, high word first: 0x001E and 0x000B give 30 and 11,
  // 0x0004 and 0x0A2B give 04 and 2603. The first part is unpadded, the middle two have at least
  // two digits and the last at least four.
  EXPECT_EQ(FormatDriverVersion(0x001E000B, 0x00040A2B), "30.11.04.2603");
  EXPECT_EQ(FormatDriverVersion(0, 0), "0.00.00.0000");
}

TEST(SystemTextTest, DriveOfTheTemporaryFolder) {
  // The drive index is the letter's distance from A, so 2 is C and 3 is D. Paths without a letter
  // are matched against the mount points instead.
  SystemInformation info{};
  info.drives[2].present = 1;
  std::strcpy(info.drives[2].mount_point, "/");
  info.drives[3].present = 1;
  std::strcpy(info.drives[3].mount_point, "/home");
  EXPECT_EQ(TempFolderDrive("d:\\temp\\", info), 3);
  EXPECT_EQ(TempFolderDrive("C:\\x\\", info), 2);
  // Both "/" and "/home" contain this folder, and the longer mount point wins.
  EXPECT_EQ(TempFolderDrive("\\home\\user\\tmp\\", info), 3);
  EXPECT_EQ(TempFolderDrive("\\homework\\tmp\\", info), 2);  // a whole folder name only
  EXPECT_EQ(TempFolderDrive("\\var\\tmp\\", info), 2);
  // With the root drive absent, no mount point covers \var\tmp, and the result is -1 instead of a
  // default drive.
  info.drives[2].present = 0;
  EXPECT_EQ(TempFolderDrive("\\var\\tmp\\", info), -1);
}

TEST_F(SystemPageTest, SummaryWithoutASoundDevice) {
  HWND page = Open();
  EXPECT_EQ(Text(page, 1027), "");
  EXPECT_EQ(Text(page, 1028), "0.00.00.0000");
  // The clock depends on the machine running the test, so the expected text is built from the same
  // collector rather than written out.
  EXPECT_EQ(Text(page, 1019), FormatProcessorClock(CollectSystemInformation().clock));
  EXPECT_FALSE(Text(page, 1020).empty());
  EXPECT_FALSE(dlg::ControlVisible(page, 1031));
  ClosePage(page);
}

TEST_F(SystemPageTest, SummaryWithASoundDevice) {
  // The two version words split into 6, 1, 2 and 3, which the page shows as 6.01.02.0003.
  SoundDeviceList.push_back({"Loopback Audio", "", "", 0x00060001, 0x00020003});
  HWND page = Open();
  EXPECT_EQ(Text(page, 1027), "Loopback Audio");
  EXPECT_EQ(Text(page, 1028), "6.01.02.0003");
  ClosePage(page);
}

TEST_F(SystemPageTest, DetailedViewSwapsTheFieldsAndPaintsItselfWhole) {
  WriteLog("line one\r\nline two\r\n");
  HWND page = Open();
  EXPECT_EQ(Text(page, 1031), "line one\r\nline two\r\n");
  HWND view = GetDlgItem(page, 1031);
  // Read before the first click, because this is the procedure that must later be found in
  // GWLP_USERDATA.
  const auto original = dlg::GetWindowLongPtrA(view, GWLP_WNDPROC);
  // Two rounds are needed to catch a second installation: it would save InvalidateOnPaintProc as
  // its own predecessor, and forwarding a message would then never end.
  for (int round = 0; round < 2; ++round) {
    dlg::UserClick(page, 1029);
    EXPECT_TRUE(dlg::ControlVisible(page, 1031));
    EXPECT_FALSE(dlg::ControlVisible(page, 1018));
    EXPECT_FALSE(dlg::ControlEnabled(page, 1028));
    dlg::UserClick(page, 1029);
    EXPECT_FALSE(dlg::ControlVisible(page, 1031));
    EXPECT_TRUE(dlg::ControlVisible(page, 1018));
  }
  // The repaint procedure sits in front of the original exactly once.
  EXPECT_EQ(dlg::GetWindowLongPtrA(view, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&InvalidateOnPaintProc));
  EXPECT_EQ(dlg::GetWindowLongPtrA(view, GWLP_USERDATA), original);
  // Two lines of eight characters, each with a two-character line break, make 20. The answer also
  // shows that the replaced procedure still passes messages on.
  EXPECT_EQ(dlg::SendMessageA(view, WM_GETTEXTLENGTH, 0, 0), 20);
  const dlg::control_colors_t colors = dlg::QueryControlColors(view);
  EXPECT_TRUE(colors.answered);
  EXPECT_EQ(colors.text, 0xC8C8C8u);
  EXPECT_EQ(colors.background, 0x1E1E1Eu);
  EXPECT_EQ(colors.brush, 0x1E1E1Eu);
  EXPECT_EQ(colors.mode, OPAQUE);
  // The colours belong to the log view alone; a summary field gets no answer and keeps the default
  // ones.
  EXPECT_FALSE(dlg::QueryControlColors(GetDlgItem(page, 1018)).answered);
  ClosePage(page);
}

// Face and cell height of a font as the font layer reports them.
std::pair<std::string, LONG> Describe(HFONT font) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  // The first call only asks for the size. It gives 0 for a font without outline metrics, which
  // leaves the buffer empty and the result at an empty name and height 0.
  std::vector<char> buffer(GetOutlineTextMetricsA(dc, 0, nullptr));
  auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
  std::pair<std::string, LONG> described{"", 0};
  // otmpFaceName holds a byte offset from the start of the structure, not a usable pointer, so the
  // name is read at the buffer's start plus that offset.
  if (buffer.size() >= sizeof(OUTLINETEXTMETRICA) &&
      GetOutlineTextMetricsA(dc, static_cast<UINT>(buffer.size()), metrics) != 0)
    described = {buffer.data() + metrics->otmpFaceName, metrics->otmTextMetrics.tmHeight};
  ReleaseDC(nullptr, dc);
  return described;
}

TEST_F(SystemPageTest, DetailedViewHoldsTheFixedPitchPresetUntilThePageCloses) {
  const D3DFontDesc& preset = FontPresetGroup(kFontPresetMsGothic)[0];
  const struct {
    // The height follows the DPI: 12 at 96 becomes 12 * 144 / 96 = 18 at 144.
    float dpi;
    LONG height;
  } cases[] = {{96.0f, 12}, {144.0f, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Pinned before Open, since the page chooses its font height while it is being created.
    dlg::PinDialogDpi(c.dpi);
    HWND page = Open();
    const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageA(page, 1031, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(page, 1018, WM_GETFONT, 0, 0), 0);  // the summary keeps the page's font
    LOGFONTA wanted = preset.log_font;
    wanted.lfHeight = c.height;
    HFONT reference = CreateFontIndirectA(&wanted);
    const auto described = Describe(font);
    // The handles differ by nature, so the fonts are compared by face and height. The next check
    // rules out that both merely fell back to the same other face, or that both descriptions are
    // empty.
    EXPECT_EQ(described, Describe(reference));
    EXPECT_EQ(described.first, std::string(preset.log_font.lfFaceName));
    DeleteObject(reference);
    ClosePage(page);
    EXPECT_FALSE(DeleteObject(font)) << "the page frees its font when it closes";
  }
  dlg::PinDialogDpi(0.0f);
}

TEST_F(SystemPageTest, CopyPutsExactlyTheLogOnTheClipboard) {
  HWND page = Open();
  // Written after the page opened: the button takes the log of the moment.
  WriteLog("copied text\r\nsecond line\r\n");
  dlg::UserClick(page, 1030);
  ASSERT_TRUE(OpenClipboard(nullptr));
  const char* text = static_cast<const char*>(GetClipboardData(CF_TEXT));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "copied text\r\nsecond line\r\n");
  CloseClipboard();
  ClosePage(page);
}

TEST_F(SystemPageTest, WithoutALogThePageStaysEmptyAndCopyDoesNothing) {
  // The clipboard outlives a single test, so it is emptied first; otherwise text copied earlier
  // would look like the page's work.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  HWND page = Open();
  EXPECT_EQ(Text(page, 1031), "");
  dlg::UserClick(page, 1030);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
  ClosePage(page);
}

}  // namespace
