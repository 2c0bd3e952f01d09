// A headless settings dialog: in-memory controls, an empty settings store,
// the shell's globals at their start values and hooks that write down what
// the pages asked of the rest of the program.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/resources/settings_templates.h"
#include "app/settings/settings_dialog.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/registry.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/headless_driver.h"
#include "platform/gdiplus/gdiplus.h"
#include "plib/archive.h"
#include "plib/registry.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/backend/sound_loopback.h"
#include "support/scoped_home.h"

namespace settings_test {

namespace dlg = platform::dialog;

// What the hooks saw.
struct calls_t {
  int alpha_applied = 0;
  int fonts_taken = 0;
  int frames_run = 0;
  int main_window_invalidated = 0;
  std::vector<bool> dialog_box_mode;
  std::vector<UINT> posted;
  bool windowed = true;
  uint32_t now_ms = 1000;
  float screen_scale = 1.0f;
  DWORD filter_caps = 0;
  DWORD max_anisotropy = 0;
  bool has_device = false;
};

inline calls_t& Calls() {
  static calls_t calls;
  return calls;
}

inline settings_hooks_t RecordingHooks() {
  settings_hooks_t h{};
  h.windowed_style = [] { return Calls().windowed; };
  h.enable_dialog_box = [](bool on) -> HRESULT {
    Calls().dialog_box_mode.push_back(on);
    return S_OK;
  };
  h.post_main_window = [](UINT message, WPARAM, LPARAM) -> BOOL {
    Calls().posted.push_back(message);
    return TRUE;
  };
  h.invalidate_main_window = [] { ++Calls().main_window_invalidated; };
  h.run_frame = [] { ++Calls().frames_run; };
  h.texture_filter_caps = [](DWORD* caps, DWORD* anisotropy) {
    *caps = Calls().filter_caps;
    *anisotropy = Calls().max_anisotropy;
    return Calls().has_device;
  };
  h.apply_message_window_alpha = [] { ++Calls().alpha_applied; };
  h.take_message_font = [] { ++Calls().fonts_taken; };
  h.screen_scale = [] { return Calls().screen_scale; };
  h.now_ms = [] { return Calls().now_ms; };
  return h;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    platform::registry_reset();
    ResetAppGlobals();
    WndColorHSV = kDefaultWndColorHSV;
    Calls() = calls_t{};
    SettingsHooks = RecordingHooks();
    SettingsPageIndex = 0;
    RegisterSettingsDialogTemplates();
    InstallFolderTables();
    GdiplusStartupInput input;
    GdiplusStartup(&gdiplus_, &input, nullptr);
    // Every question is answered Yes unless a test says otherwise.
    dlg::SetMessageBoxHook([this](HWND, const std::string& text, const std::string& caption, UINT type) {
      questions_.push_back(platform::cp932_to_utf8(text) + "|" + platform::cp932_to_utf8(caption));
      question_types_.push_back(type);
      return answer_;
    });
  }
  void TearDown() override {
    dlg::ResetDialogs();
    if (gdiplus_ != 0) GdiplusShutdown(gdiplus_);
    SettingsHooks = DefaultSettingsHooks();
    platform::registry_reset();
    ResetAppGlobals();
    WndColorHSV = kDefaultWndColorHSV;
  }

  // A page on its own, as the dialog makes it (without the tab control).
  static HWND OpenPage(int resource, DLGPROC procedure) {
    return CreateDialogParamA(nullptr, MAKEINTRESOURCEA(resource), nullptr, procedure, 0);
  }
  static void ClosePage(HWND page) { dlg::DestroyWindow(page); }

  static bool Stored(const char* name, const char* subkey = "main") {
    return RegistryValueExists(subkey, name) != 0;
  }
  static DWORD Read(const char* name, const char* subkey = "main") { return ReadRegistryDword(subkey, name); }
  static std::string Utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }
  static std::string Text(HWND dialog, int id) { return Utf8(dlg::ControlText(dialog, id)); }
  static int Position(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
  }
  static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  static LRESULT Selection(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  }

  scoped_home_t home_;
  ULONG_PTR gdiplus_ = 0;
  int answer_ = IDYES;
  std::vector<std::string> questions_;
  std::vector<UINT> question_types_;
};

// A settings test with a sound device (the loopback device, so nothing is
// heard) and an archive of short looping samples under the names the pages
// preview: "sound\\<name>.wav" and "voice\\<name>.wav".
class SettingsSoundTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    test_support::set_loopback_mode(true);
    ASSERT_EQ(CreateDirectSound(&window_), S_OK);
  }
  void TearDown() override {
    dlg::ResetDialogs();  // pages drop their samples before the device goes
    DestroyDirectSound();
    test_support::set_loopback_mode(false);
    UnmountPakArchives();
    CloseArchiveEvents();
    SettingsTest::TearDown();
  }
  // Ships the samples in an archive the path service finds.
  void ShipSamples(const std::vector<std::string>& paths) {
    test_support::pak_writer_t pak;
    for (const std::string& path : paths) pak.add_file(path, Wave());
    const std::vector<uint8_t> bytes = pak.build();
    const auto file = home_.path() / "samples.pak";
    scoped_home_t::write_file(file, std::string(bytes.begin(), bytes.end()));
    std::wstring pattern = platform::utf8_to_wide(file.string());
    for (wchar_t& c : pattern)
      if (c == L'/') c = L'\\';
    ASSERT_TRUE(MountPakArchives(pattern.c_str()));
  }
  // Buffers of a level group (1 sound effects, 2 voices) that play in a loop.
  static int LoopingBuffers(int32_t kind) {
    int count = 0;
    GetDirectSound()->ForEachBuffer([&](DSSound* buffer) {
      DWORD status = 0;
      if (buffer->kind == kind && buffer->Buffer() != nullptr && SUCCEEDED(buffer->Buffer()->GetStatus(&status)) &&
          (status & DSBSTATUS_LOOPING) != 0)
        ++count;
    });
    return count;
  }
  static LONG GroupVolume(int32_t kind) {
    LONG volume = 1;
    GetDirectSound()->ForEachBuffer([&](DSSound* buffer) {
      if (buffer->kind == kind) volume = buffer->GetVolume();
    });
    return volume;
  }

 private:
  // A tenth of a second of a constant 16-bit mono signal.
  static std::string Wave() {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string samples;
    for (int i = 0; i < 4410; ++i) samples += u16(8000);
    const std::string format = u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16);
    const std::string body = "WAVE" + std::string("fmt ") + u32(static_cast<uint32_t>(format.size())) + format +
                             "data" + u32(static_cast<uint32_t>(samples.size())) + samples;
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
  }
  HWND__ window_{};
};

}  // namespace settings_test
