// The Direct3D application with a recording device (states kept, nothing
// drawn) or a GL device on an offscreen window, a log capture, and a
// temporary folder for image and effect files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../platform/gl_driver_pin.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/debug_output.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "support/temp_folder.h"

namespace graphics_test {

// Collects debug output for as long as the object lives. The hook is a single slot and is set to
// null at the end, not back to an earlier hook, so captures should not overlap.
class log_capture_t {
 public:
  log_capture_t() {
    platform::set_debug_output_hook([this](std::string_view text) { text_ += text; });
  }
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  // The hook holds the address of this object, so a copy would not receive the text and its
  // destructor would remove the hook of the original.
  log_capture_t(const log_capture_t&) = delete;
  log_capture_t& operator=(const log_capture_t&) = delete;
  const std::string& text() const { return text_; }
  bool contains(const std::string& part) const { return text_.find(part) != std::string::npos; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

class app_fixture_t : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a value already set in the environment, so a caller can still
    // choose another video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
  }

  // Call this first in a test that needs a device. A failed ASSERT returns from this function
  // only, so the test goes on with `device_` still null. Only the non-recording case creates a
  // window, which must be in `main_window` before SetDevice runs.
  void open(bool recording = true, UINT width = 1280, UINT height = 720) {
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = width;
    PresentParameters.BackBufferHeight = height;
    if (!recording) {
      window_.reset(platform::win32::CreateGLWindow("graphics test", static_cast<int>(width),
                                                    static_cast<int>(height)));
      ASSERT_NE(window_.get(), nullptr);
      g_D3DApp->main_window = window_.get();
    }
    ASSERT_EQ(g_D3DApp->SetDevice(0, recording ? D3DDEVTYPE_RECORDING : D3DDEVTYPE_HAL), D3D_OK);
    device_ = g_D3DApp->device;
  }

  void TearDown() override {
    // The application goes first because it still refers to the window through `main_window`.
    DestroyD3DApplication();
    window_.reset();
  }

  // A file of `bytes` in the test's temporary folder; its path.
  std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller can open the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::string write_text(const std::string& name, const std::string& text) {
    return write_file(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  platform::win32::unique_window_t window_;
  IDirect3DDevice9* device_ = nullptr;
  test_support::temp_folder_t temp_{"graphics"};
  // Initialised from `temp_`, so it must stay declared after it.
  const std::filesystem::path folder_ = temp_.path();
};

}  // namespace graphics_test
