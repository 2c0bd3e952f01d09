// Movie tests' common ground: a clock the test moves, movie files written
// into a temporary folder, graphs built the way the player builds them, and
// an offscreen window with a GL device whose back buffer can be read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gl_driver_pin.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dshow/devices.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/window.h"
#include "support/back_buffer.h"
#include "support/backend/movie_clock.h"
#include "support/movie_encoder.h"
#include "support/scoped_home.h"

namespace movie_test {

template <class T>
struct release_t {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using ref_t = std::unique_ptr<T, release_t<T>>;

template <class T>
ref_t<T> create(REFCLSID clsid, REFIID iid) {
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &out), S_OK);
  return ref_t<T>(static_cast<T*>(out));
}

template <class T>
ref_t<T> query(IQueryUnknown* object, REFIID iid) {
  void* out = nullptr;
  EXPECT_EQ(object->QueryInterface(iid, &out), S_OK);
  return ref_t<T>(static_cast<T*>(out));
}

inline double g_now = 0.0;
inline double test_clock() { return g_now; }
// Where the test clock starts, so stream times never equal clock readings.
constexpr double kClockOrigin = 500.0;

// 0xRRGGBB of a D3DCOLOR, and closeness per channel.
inline ::testing::AssertionResult near_rgb(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF),
              e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << (actual & 0xFFFFFF) << ", expected 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

class movie_fixture_t : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = kClockOrigin;
    test_support::set_movie_clock(test_clock);
  }

  void TearDown() override {
    source_.reset();
    graph_.reset();
    platform::dshow::set_render_device(nullptr);
    platform::dshow::set_audio_device(nullptr);
    test_support::set_movie_clock(nullptr);
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    device_ = nullptr;
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
    window_.reset();
  }

  std::string write(const std::string& name, const test_support::movie_params_t& params = {}) {
    const std::string path = (home_.path() / name).string();
    test_support::write_movie(path, params);
    return path;
  }

  std::string write_bytes(const std::string& name, const std::string& bytes) {
    const std::string path = (home_.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string read_bytes(const std::string& path) { return scoped_home_t::read_file(path); }

  // Moves the clock to `seconds` after the start and services the graphs.
  static void advance_to(double seconds) {
    g_now = kClockOrigin + seconds;
    test_support::service_movie_graphs();
  }

  // A graph with the file as its source; the result of AddSourceFilter.
  HRESULT open(const std::string& path) {
    graph_ = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    IBaseFilter* source = nullptr;
    const std::wstring wide = platform::utf8_to_wide(path);
    const HRESULT hr = graph_->AddSourceFilter(wide.c_str(), nullptr, &source);
    source_.reset(source);
    return hr;
  }

  // Connects the video to a new renderer (when given) and the audio to the
  // default audio renderer (when asked); returns the two results.
  std::pair<HRESULT, HRESULT> render(IBaseFilter* renderer, bool audio) {
    auto builder = create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    EXPECT_EQ(builder->SetFiltergraph(graph_.get()), S_OK);
    HRESULT video_hr = S_OK, audio_hr = S_OK;
    if (renderer) video_hr = builder->RenderStream(nullptr, nullptr, source_.get(), nullptr, renderer);
    if (audio) audio_hr = builder->RenderStream(nullptr, &MEDIATYPE_Audio, source_.get(), nullptr, nullptr);
    return {video_hr, audio_hr};
  }

  template <class T>
  ref_t<T> graph_as(REFIID iid) {
    return query<T>(graph_.get(), iid);
  }

  // An offscreen window whose client area and back buffer are w x h.
  void open_device(UINT width, UINT height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    pin_gl_driver();
    window_.reset(
        platform::win32::CreateGLWindow("movie test", static_cast<int>(width), static_cast<int>(height)));
    ASSERT_NE(window_.get(), nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                 &device_),
              D3D_OK);
    width_ = width;
    platform::dshow::set_render_device(device_);
  }

  // The back buffer, row by row.
  std::vector<D3DCOLOR> read_back_buffer() { return test_support::ReadBackBuffer(device_); }

  uint32_t pixel(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const { return pixels[y * width_ + x]; }

  scoped_home_t home_;
  ref_t<IGraphBuilder> graph_;
  ref_t<IBaseFilter> source_;
  platform::win32::unique_window_t window_;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  UINT width_ = 0;
};

}  // namespace movie_test
