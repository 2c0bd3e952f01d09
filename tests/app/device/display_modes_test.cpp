// The resolution list of the environment page: which adapter modes are
// offered, their order and labels, the mode chosen when the configured one
// is missing, and the presentation parameters that follow from the settings.
#include "app/device/display_modes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../launcher/launcher_fake_adapter.h"
#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/resources/launcher_templates.h"
#include "platform/base/debug_output.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "plib/registry.h"
#include "support/scoped_home.h"

namespace display_modes_test {

namespace dlg = platform::dialog;

// Labels are stored as CP932 bytes while this source is UTF-8, so an expected mark has to be
// converted before it can be compared.
std::string Cp932(const char* utf8) { return platform::utf8_to_cp932(utf8); }

// Each test starts from a reset registry and reset globals, because RefreshDisplayModeList reads
// both and changes globals such as PresentParameters and ScreenWidth. A test describes the display
// in adapter_ and holds a scoped_fake_adapter_t around the calls that should see it. TearDown
// resets again, so that nothing reaches tests outside this class.
class DisplayModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    ResetAppGlobals();
    dlg::ResetDialogs();
    dlg::UseDisplay(false);
    RegisterLauncherDialogTemplates();
    // The switches start on, so that a 0 found later, as in
    // DeviceLimitsClearTheSwitchesTheyCannotHonour, was written by the code under test and is not
    // left from the reset.
    ShaderEnable = WheelEnable = HWCursor = 1;
  }
  void TearDown() override {
    dlg::ResetDialogs();
    ResetAppGlobals();
    platform::registry_reset();
  }

  // Settings go in through the registry and not through the globals, so a test also covers the
  // reading of them. A negative size passes as its bit pattern.
  static void Set(const char* name, DWORD value) { WriteRegistryDword(value, "main", name); }
  // Tells whether the value exists, whatever it holds. That is enough to show that a fallback
  // wrote nothing when the test stored nothing beforehand.
  static bool Stored(const char* name) { return RegistryValueExists("main", name) != 0; }

  // The environment page on its own, with no procedure: only the lists.
  static HWND Page() {
    // With a null dialog procedure nothing reacts to WM_INITDIALOG, so the entries, checks and
    // disabled controls that a test finds were put there by RefreshDisplayModeList.
    return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LAUNCHER_ENVIRONMENT), nullptr, nullptr, 0);
  }

  // Reads the combo box back in display order, repeats included, so a comparison covers order,
  // labels and count at once. CB_GETLBTEXT takes no buffer size: text must stay larger than the
  // longest label.
  static std::vector<std::string> Items(HWND page) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(page, IDC_ENV_RESOLUTION, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[256] = {};
      SendDlgItemMessageA(page, IDC_ENV_RESOLUTION, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  // The index counts in the same order as Items(). With nothing selected the combo box answers
  // CB_ERR, which is -1.
  static LRESULT Selection(HWND page) {
    return SendDlgItemMessageA(page, IDC_ENV_RESOLUTION, CB_GETCURSEL, 0, 0);
  }

  scoped_home_t home_;
  fake_adapter_t adapter_;
};

// The expected order agrees with the smaller of width / 16 and height / 9: 50 for 800 x 600, 64
// for 1024 x 768, 80 for both 1280 sizes, about 85.3 for 1366 x 768 and 100 for 1600 x 900. The
// adapter gives the modes unsorted, so the order cannot come from it.
TEST_F(DisplayModesTest, WindowModeOffersSizesBelowTheDesktopInScaleOrder) {
  adapter_.offer({{1920, 1080, 60},
                  {1600, 900, 60},
                  {1280, 1024, 60},
                  {800, 599, 60},
                  {1280, 720, 60},
                  {1366, 768, 60},
                  {1024, 768, 60},
                  {800, 600, 60},
                  {1280, 720, 75}});
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);

  // The test stores no Fullscreen value, so window mode is what the defaults give. The checks
  // below hold for window mode alone, hence the ASSERT.
  ASSERT_TRUE(PresentParameters.Windowed);
  const std::vector<std::string> expected = {
      " 800 x  600" + Cp932("（標準より縦に長い）"),
      "1024 x  768" + Cp932("（標準より縦に長い）"),
      "1280 x  720",
      "1280 x 1024" + Cp932("（標準より縦に長い）"),
      "1366 x  768",
      "1600 x  900",
  };
  // No 1920 x 1080 (the desktop's own size), no 800 x 599, 1280 x 720 once.
  EXPECT_EQ(Items(page), expected);
  // Nothing is stored, so the configured size is the default 1280 x 720, third in the list.
  EXPECT_EQ(Selection(page), 2);
  EXPECT_EQ(PresentParameters.BackBufferWidth, 1280u);
  EXPECT_EQ(PresentParameters.BackBufferHeight, 720u);
  // Direct3D 9 requires a rate of 0 for a windowed swap chain, so the desktop's rate is kept apart
  // in SelectedRefreshRate.
  EXPECT_EQ(PresentParameters.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(SelectedRefreshRate, 60u);  // the desktop's
  EXPECT_EQ(PresentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_ENV_FULLSCREEN), BST_UNCHECKED);
  EXPECT_FALSE(dlg::ControlEnabled(page, IDC_ENV_FULLCOLOR));  // only full screen chooses the depth
}

// 1024 x 768 is the desktop's own size and is left out, which leaves one adapter mode below it.
// The configured 1280 x 720 does not fit either and becomes 800 x 600. The list then holds two
// equal labels, so code that looks an entry up by its text cannot tell them apart.
TEST_F(DisplayModesTest, SmallDesktopGetsEightHundredBySixHundredTwiceAndTheConfiguredSizeShrinks) {
  adapter_.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  adapter_.offer({{800, 600, 60}, {1024, 768, 60}});
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);

  const std::string label = " 800 x  600" + Cp932("（標準より縦に長い）");
  EXPECT_EQ(Items(page), (std::vector<std::string>{label, label}));
  EXPECT_EQ(Selection(page), 1);  // both match; the later one stays selected
  EXPECT_EQ(ScreenWidth, 800);
  EXPECT_EQ(ScreenHeight, 600);
  // The aspect follows the shrunk size, 800 / 600, and not the 16:9 of the size that was
  // configured.
  EXPECT_DOUBLE_EQ(ConfiguredAspect, 4.0 / 3.0);
  EXPECT_FALSE(Stored("ScreenWidth"));  // memory only
  EXPECT_EQ(PresentParameters.BackBufferWidth, 800u);
}

TEST_F(DisplayModesTest, WindowSizeTheFullScreenListLacksIsMarked) {
  adapter_.desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
  // Full screen cannot use 32 bits here, so it falls back to 16-bit modes,
  // whose only size the window mode (in the desktop's 32 bits) lacks.
  adapter_.full_screen_x8r8g8b8 = false;
  // The expected list also holds 1280 x 720, which neither of these two mode lists contains: the
  // window list is not built from the adapter's modes alone.
  adapter_.modes_x8r8g8b8 = Modes({{1024, 768, 60}});
  adapter_.modes_r5g6b5 = Modes({{1600, 900, 60}});
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);
  const std::string not_full_screen = Cp932("（フルスクリーン不可）");
  // Both marks can stand on one label, the full-screen mark first and the aspect mark after it.
  // 1280 x 720 is exactly 16:9 and gets just the first.
  EXPECT_EQ(Items(page),
            (std::vector<std::string>{"1024 x  768" + not_full_screen + Cp932("（標準より縦に長い）"),
                                      "1280 x  720" + not_full_screen}));
}

// Fullcolor 0 selects the 16-bit list, so 1920 x 1080, which exists in 32 bits alone, must not
// appear. Unlike the window list, this one keeps a size once per rate: 1280 x 720 is listed at 60
// and again at 75 Hz, the lower rate first although the adapter gives it last.
TEST_F(DisplayModesTest, FullScreenListsOnlyTheChosenDepthWithRatesInOrder) {
  Set("Fullscreen", 1);
  Set("Fullcolor", 0);
  adapter_.modes_x8r8g8b8 = Modes({{1280, 720, 60}, {1920, 1080, 60}});
  adapter_.modes_r5g6b5 = Modes({{1600, 900, 60}, {1280, 720, 75}, {1280, 720, 60}, {2560, 1080, 60}});
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);

  EXPECT_FALSE(PresentParameters.Windowed);
  EXPECT_EQ(PresentParameters.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(Items(page), (std::vector<std::string>{"1280 x  720 60Hz", "1280 x  720 75Hz", "1600 x  900 60Hz",
                                                   "2560 x 1080 60Hz" + Cp932("（標準より横に長い）")}));
  EXPECT_EQ(Selection(page), 0);  // 1280 x 720 at the desktop's 60 Hz
  EXPECT_EQ(PresentParameters.FullScreen_RefreshRateInHz, 60u);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_ENV_FULLSCREEN), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_ENV_FULLCOLOR), BST_UNCHECKED);
  EXPECT_TRUE(dlg::ControlEnabled(page, IDC_ENV_FULLCOLOR));
}

// For the stored 1700 x 950 the adapter's list is searched from its start: 1280 x 720 and 1600 x
// 900 are too small, and 1920 x 1080 is the first mode that reaches both lengths. The change stays
// in memory, so the user's setting survives a display that lacks the mode.
TEST_F(DisplayModesTest, FullScreenWithoutTheConfiguredModeTakesTheNextLargerInAdapterOrder) {
  Set("Fullscreen", 1);
  Set("ScreenWidth", 1700);
  Set("ScreenHeight", 950);
  adapter_.offer({{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}, {1024, 768, 60}});
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);
  EXPECT_EQ(ScreenWidth, 1920);
  EXPECT_EQ(ScreenHeight, 1080);
  DWORD stored = 0;
  ReadRegistryValue(HKEY_CURRENT_USER, "main", "ScreenWidth", &stored, 0, nullptr);
  EXPECT_EQ(stored, 1700u);  // nothing is written
  // The label is looked up through the selection, which ties the selected entry to the size in
  // use. Without a selection the cast of -1 gives a huge index and at() throws, so the test fails
  // instead of reading past the list.
  EXPECT_EQ(Items(page).at(static_cast<size_t>(Selection(page))), "1920 x 1080 60Hz");
  EXPECT_EQ(PresentParameters.BackBufferWidth, 1920u);
}

// Stored window sizes the list does not offer are not used, and the log
// says so: one as large as the desktop takes the standard size and keeps it
// (as leaving full screen does); any other falls back to the nearest offered
// size in memory only. Offered sizes stay.
TEST_F(DisplayModesTest, OutOfRangeWindowSizesTakeAnOfferedSize) {
  struct case_t {
    int32_t width, height;  // stored
    int32_t used_width, used_height;
    // logged says whether the debug output must contain "out of range" for this row.
    bool logged, stored;  // stored: the used size is written back
  };
  // Reaching the desktop in one direction is enough for the standard size: the first row has a
  // height of 720 but is too wide. 1500 x 800 goes down to 1366 x 768, which fits inside it, and
  // not up to 1600 x 900, although that is offered too. The last row is the counter-check: an
  // offered size is neither changed nor logged.
  const case_t cases[] = {
      {0x7fffffff, 720, 1280, 720, true, true},  // as wide as no screen
      {4096, 4096, 1280, 720, true, true},       // larger than the desktop
      {1920, 1080, 1280, 720, true, true},       // the desktop's own size
      {1280, 0, 1280, 720, true, false},         // no height: only the menu bar
      {-5, -5, 800, 600, true, false},          {640, 480, 800, 600, true, false},  // below the smallest mode
      {1500, 800, 1366, 768, true, false},   // not a mode of the adapter
      {1366, 768, 1366, 768, false, false},  // offered
  };
  adapter_.desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
  adapter_.offer({{800, 600, 60}, {1280, 720, 60}, {1366, 768, 60}, {1600, 900, 60}, {1920, 1080, 60}});
  scoped_fake_adapter_t scope(adapter_);
  std::string log;
  // The hook keeps a reference to the local log, so it has to be removed before this function
  // returns. It appends, because a message may arrive in several pieces.
  platform::set_debug_output_hook([&log](std::string_view text) { log.append(text); });
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Without this the message of an earlier row would satisfy the search in a later one.
    log.clear();
    // -5 is stored as 0xFFFFFFFB and has to be taken as a negative number again when it is read,
    // or it would count as wider than the desktop and give 1280 x 720 instead of 800 x 600.
    Set("ScreenWidth", static_cast<DWORD>(c.width));
    Set("ScreenHeight", static_cast<DWORD>(c.height));
    HWND page = Page();
    RefreshDisplayModeList(page);
    EXPECT_EQ(ScreenWidth, c.used_width);
    EXPECT_EQ(ScreenHeight, c.used_height);
    EXPECT_EQ(PresentParameters.BackBufferWidth, static_cast<UINT>(c.used_width));
    EXPECT_EQ(PresentParameters.BackBufferHeight, static_cast<UINT>(c.used_height));
    EXPECT_EQ(log.find("out of range") != std::string::npos, c.logged) << log;
    DWORD stored = 0;
    ReadRegistryValue(HKEY_CURRENT_USER, "main", "ScreenWidth", &stored, 0, nullptr);
    // Where the used size is written back the registry now holds it, 1280 for a stored 4096.
    // Otherwise the unusable width is still there, such as 1500, even though 1366 is in use.
    EXPECT_EQ(stored, static_cast<DWORD>(c.stored ? c.used_width : c.width));
    DestroyWindow(page);
  }
  // Taken off while log still exists. The checks in the loop are EXPECTs, so a failing row does
  // not skip this line.
  platform::set_debug_output_hook(nullptr);
}

// adapter_ is given no modes here. The combo box still gets one entry, the notice, and it is
// selected, while VisibleModeList stays empty. Selection 0 is therefore no valid index into
// VisibleModeList, and code that uses it as one must check for the empty list first.
TEST_F(DisplayModesTest, NoModeAtAllShowsTheNoticeAndTheDesktopSize) {
  Set("Fullscreen", 1);
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);
  EXPECT_TRUE(VisibleModeList.empty());
  EXPECT_EQ(Items(page), (std::vector<std::string>{NoDisplayModeText()}));
  EXPECT_EQ(Selection(page), 0);
  EXPECT_EQ(ScreenWidth, 1920);
  EXPECT_EQ(ScreenHeight, 1080);
}

TEST_F(DisplayModesTest, WithoutADirect3DObjectTheListsAreEmpty) {
  // The global pointer is taken away for this one call and put back before the checks, so a
  // failing check cannot leave it null for TearDown or for later tests.
  D3DApp* saved = g_D3DApp;
  g_D3DApp = nullptr;
  HWND page = Page();
  RefreshDisplayModeList(page);
  g_D3DApp = saved;
  EXPECT_TRUE(VisibleModeList.empty());
  EXPECT_EQ(Items(page), (std::vector<std::string>{NoDisplayModeText()}));
}

// The stored format wins if the device supports it, as in the first row, where two are supported.
// Otherwise a supported one is taken: a stored D3DFMT_D32 becomes D3DFMT_D24S8. With nothing
// supported the result is D3DFMT_D15S1, so the field always holds a format in these cases. The
// registry keeps the user's value, which can take effect again on another device.
TEST_F(DisplayModesTest, DepthFormatFallsBackWithoutTouchingTheSetting) {
  struct case_t {
    DWORD stored;
    std::vector<D3DFORMAT> supported;
    D3DFORMAT chosen;
  };
  const case_t cases[] = {
      {D3DFMT_D24X8, {D3DFMT_D24X8, D3DFMT_D24S8}, D3DFMT_D24X8},
      {D3DFMT_D32, {D3DFMT_D24S8}, D3DFMT_D24S8},
      {0, {D3DFMT_D24X4S4}, D3DFMT_D24X4S4},
      {D3DFMT_D32, {}, D3DFMT_D15S1},
  };
  for (const case_t& c : cases) {
    adapter_.depth_formats = c.supported;
    scoped_fake_adapter_t scope(adapter_);
    Set("DepthFormat", c.stored);
    ApplyDisplaySettings();
    EXPECT_EQ(PresentParameters.AutoDepthStencilFormat, c.chosen) << c.stored;
    // 99 occurs in no row, so a read that fails cannot pass for a match. A start value of 0 would
    // hide that in the row that stores 0.
    DWORD stored = 99;
    ReadRegistryValue(HKEY_CURRENT_USER, "main", "DepthFormat", &stored, 0, nullptr);
    EXPECT_EQ(stored, c.stored);
  }
}

// Each ApplyDisplaySettings call reads the registry afresh, so the second one sees the new Vsync
// value under the same adapter. The multisample type does not come from a setting here: a value
// already in PresentParameters is dropped when the device refuses it.
TEST_F(DisplayModesTest, VsyncAndMultisamplingFollowTheSettingsAndTheDevice) {
  scoped_fake_adapter_t scope(adapter_);
  PresentParameters.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;  // the fake accepts none
  Set("Vsync", 0);
  ApplyDisplaySettings();
  EXPECT_EQ(PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(PresentParameters.MultiSampleType, D3DMULTISAMPLE_NONE);
  Set("Vsync", 1);
  ApplyDisplaySettings();
  EXPECT_EQ(PresentParameters.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
}

// The settings ask for both features, but the adapter reports pixel shader 1.4 (0x0104 in the low
// word) and no cursor capabilities. The device has the last word: the globals go to 0 and the
// controls are disabled, so the user cannot switch on what would not work.
TEST_F(DisplayModesTest, DeviceLimitsClearTheSwitchesTheyCannotHonour) {
  adapter_.pixel_shader_version = 0xFFFF0104;
  adapter_.cursor_caps = 0;
  adapter_.offer({{1280, 720, 60}});
  Set("ShaderEnable", 1);
  Set("HWCursor", 1);
  scoped_fake_adapter_t scope(adapter_);
  HWND page = Page();
  RefreshDisplayModeList(page);
  EXPECT_EQ(ShaderEnable, 0);
  EXPECT_EQ(HWCursor, 0);
  EXPECT_FALSE(dlg::ControlEnabled(page, IDC_ENV_SHADER));
  EXPECT_FALSE(dlg::ControlEnabled(page, IDC_ENV_HWCURSOR));
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_ENV_SHADER), BST_UNCHECKED);
}

TEST_F(DisplayModesTest, SizesCrossingWithinOneScaleListInOneOrderWhateverTheAdapterGives) {
  // 1280 x 1024 and 1440 x 720 share the scale of 1280 x 720, each smaller
  // than the other in one direction.
  const std::vector<std::string> expected = {
      "1280 x  720",
      "1280 x 1024" + Cp932("（標準より縦に長い）"),
      "1440 x  720" + Cp932("（標準より横に長い）"),
      "1600 x  900",
  };
  // Both runs must give the same list, so the tie inside one scale is settled by the sizes
  // themselves. The narrower 1280 x 1024 comes before 1440 x 720 although it has more pixels,
  // 1310720 against 1036800, so the area is not what decides.
  for (bool reversed : {false, true}) {
    if (reversed)
      adapter_.offer({{1600, 900, 60}, {1280, 1024, 60}, {1440, 720, 60}, {1280, 720, 60}});
    else
      adapter_.offer({{1440, 720, 60}, {1280, 720, 60}, {1280, 1024, 60}, {1600, 900, 60}});
    scoped_fake_adapter_t scope(adapter_);
    HWND page = Page();
    RefreshDisplayModeList(page);
    EXPECT_EQ(Items(page), expected) << reversed;
    dlg::DestroyWindow(page);
  }
}

// std::sort and its relatives have undefined behaviour with a comparison that is not a strict weak
// order. The loops try all 2744 triples of the 14 modes, among them two equal modes and several
// sizes that share the scale of 1280 x 720.
TEST(DisplayModeOrder, IsAStrictWeakOrder) {
  const D3DFORMAT x8 = D3DFMT_X8R8G8B8;
  const std::vector<D3DDISPLAYMODE> modes = {
      {1280, 720, 60, x8},  {1280, 720, 60, x8},  {1280, 720, 75, x8}, {1280, 1024, 60, x8},
      {1440, 720, 60, x8},  {1344, 720, 60, x8},  {1280, 800, 60, x8}, {1600, 900, 60, x8},
      {1920, 1080, 60, x8}, {800, 600, 60, x8},   {1024, 768, 60, x8}, {1920, 1080, 60, D3DFMT_R5G6B5},
      {2560, 1080, 60, x8}, {1920, 1200, 60, x8},
  };
  auto less = [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return DisplayModeLess(a, b); };
  // Modes are equivalent when neither sorts first, and this relation has to be transitive too. A
  // plain "smaller in both directions" rule would fail here: 1440 x 720 crosses both 1280 x 800
  // and 1280 x 1024, yet those two are ordered between themselves.
  auto equivalent = [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return !less(a, b) && !less(b, a);
  };
  for (const D3DDISPLAYMODE& a : modes) {
    EXPECT_FALSE(less(a, a)) << a.Width << "x" << a.Height;
    for (const D3DDISPLAYMODE& b : modes) {
      EXPECT_FALSE(less(a, b) && less(b, a))
          << a.Width << "x" << a.Height << " " << b.Width << "x" << b.Height;
      for (const D3DDISPLAYMODE& c : modes) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c));
        }
      }
    }
  }
}

// The keys are bit depth, scale, size and rate, in that order. The pairs are chosen so that a
// lesser key points the other way: 1280 x 720 at 120 Hz still comes before 1600 x 900 at 30 Hz,
// and 16-bit 1920 x 1080 before 32-bit 1280 x 720.
TEST(DisplayModeOrder, ScaleThenSizeThenRate) {
  const D3DDISPLAYMODE a720{1280, 720, 60, D3DFMT_X8R8G8B8};
  const D3DDISPLAYMODE a720fast{1280, 720, 120, D3DFMT_X8R8G8B8};
  const D3DDISPLAYMODE a900{1600, 900, 30, D3DFMT_X8R8G8B8};
  const D3DDISPLAYMODE sxga{1280, 1024, 60, D3DFMT_X8R8G8B8};
  const D3DDISPLAYMODE sixteen_bit{1920, 1080, 60, D3DFMT_R5G6B5};
  EXPECT_TRUE(DisplayModeLess(a720, a720fast));
  EXPECT_FALSE(DisplayModeLess(a720fast, a720));
  EXPECT_TRUE(DisplayModeLess(a720fast, a900));  // every 1280 x 720 before 1600 x 900
  EXPECT_TRUE(DisplayModeLess(a720, sxga));      // same scale: by size
  EXPECT_FALSE(DisplayModeLess(sxga, a720));
  EXPECT_TRUE(DisplayModeLess(sixteen_bit, a720));  // fewer bits first
}

TEST(DisplayModeLabels, AspectMarks) {
  // An empty full-screen list adds no "not full screen" mark as long as the second argument is
  // false, so just the aspect mark is under test.
  const std::vector<D3DDISPLAYMODE> none;
  // The comparison with 16:9 has some tolerance: 1366 / 768 is about 1.7786 against 1.7778 and
  // gets no mark, while 1.25 and 2.37 do.
  const struct {
    UINT width, height;
    const char* mark;
  } cases[] = {
      {1280, 1024, "（標準より縦に長い）"},
      {2560, 1080, "（標準より横に長い）"},
      {1366, 768, ""},
      {1920, 1080, ""},
  };
  for (const auto& c : cases) {
    const D3DDISPLAYMODE mode{c.width, c.height, 59, D3DFMT_X8R8G8B8};
    char size[32];
    // %4u pads to four places, which keeps the columns in line: a height of 768 is written with a
    // leading space.
    std::snprintf(size, sizeof size, "%4u x %4u %uHz", c.width, c.height, 59u);
    EXPECT_EQ(DisplayModeLabel(mode, false, none), size + platform::utf8_to_cp932(c.mark)) << size;
  }
}

// A display that does not report its refresh rate (a rate of 0) gets the
// size alone, never "0Hz"; the window list never shows a rate.
TEST(DisplayModeLabels, AnUnknownRefreshRateIsLeftOut) {
  const std::vector<D3DDISPLAYMODE> none;
  EXPECT_EQ(DisplayModeLabel({1280, 800, 0, D3DFMT_X8R8G8B8}, false, none),
            "1280 x  800" + platform::utf8_to_cp932("（標準より縦に長い）"));
  EXPECT_EQ(DisplayModeLabel({1920, 1080, 60, D3DFMT_X8R8G8B8}, false, none), "1920 x 1080 60Hz");
  // For a window label the full-screen list is searched by size: an entry with rate 0 still counts
  // for a mode at 60 Hz, so no mark is added.
  const std::vector<D3DDISPLAYMODE> full_screen{{1280, 720, 0, D3DFMT_X8R8G8B8}};
  EXPECT_EQ(DisplayModeLabel({1280, 720, 60, D3DFMT_X8R8G8B8}, true, full_screen), "1280 x  720");
}

}  // namespace
