// Graphs playing small AVI files: the pictures reach the back buffer in the
// destination rectangle, the clock pauses and seeks, the completion event
// comes once after the end, and damaged files fail or end without harm.
#include <gtest/gtest.h>

#include "movie_fixture.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window_class.h"

namespace movie_test {
namespace filter_graph_test {

// Plays generated AVI files through filter graphs and checks pictures, positions, events and error
// codes. A typical test opens a file as the graph's source, adds a video renderer, connects the
// streams with render and calls Run. Time then passes only through advance_to, which sets the
// fixture's clock and services the graphs, so each check happens at an exact stream time.
// RendererTest repeats one playback for both kinds of video renderer, while the GraphTest cases
// that need a renderer use VMR9. Tests that look at pixels must call open_device first; the others
// run without a device.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// MJPEG's colour conversion and chroma rounding.
constexpr int kTolerance = 12;

// The next queued event code, or 0 when none is queued.
LONG next_event(IMediaEventEx* events) {
  // A timeout of 0 makes GetEvent return at once, and E_ABORT is its answer for an empty queue;
  // another failure fails the test. An event that was fetched must have its parameters freed.
  // Returning 0 for none cannot be mistaken for EC_COMPLETE, which is 1.
  LONG code = -1;
  LONG_PTR p1 = 0, p2 = 0;
  const HRESULT hr = events->GetEvent(&code, &p1, &p2, 0);
  if (FAILED(hr)) {
    EXPECT_EQ(hr, E_ABORT);
    return 0;
  }
  EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
  return code;
}

enum class renderer_t { vmr9, evr };

class RendererTest : public movie_fixture_t, public ::testing::WithParamInterface<renderer_t> {};

TEST_P(RendererTest, DrawsEachFrameInItsRectangleAndCompletesOnceAfterTheEnd) {
  open_device(160, 96);
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  const bool evr = GetParam() == renderer_t::evr;
  auto renderer =
      create<IBaseFilter>(evr ? CLSID_EnhancedVideoRenderer : CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), evr ? L"EVR" : L"VMR9"), S_OK);
  // The pair holds the video result, then the audio result. The audio stream is expected to
  // connect although no sound device has been set.
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, S_OK));

  // The 64 x 48 picture fitted to the height of the 160 x 96 window.
  const RECT destination = {16, 0, 144, 96};
  // The two renderers are steered through different interfaces: EVR hands out its display control
  // through the service interface, VMR9 answers QueryInterface for its windowless control
  // directly.
  if (evr) {
    auto service = query<IMFGetService>(renderer.get(), IID_IMFGetService);
    void* out = nullptr;
    ASSERT_EQ(service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, &out), S_OK);
    // GetService returns a reference the caller owns, so it goes straight into a ref_t that
    // releases it.
    ref_t<IMFVideoDisplayControl> display(static_cast<IMFVideoDisplayControl*>(out));
    SIZE size{}, aspect{};
    ASSERT_EQ(display->GetNativeVideoSize(&size, &aspect), S_OK);
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 48);
    // The aspect ratio comes back in lowest terms: 64 x 48 divided by 16 is 4 x 3.
    EXPECT_EQ(aspect.cx, 4);
    EXPECT_EQ(aspect.cy, 3);
    ASSERT_EQ(display->SetVideoWindow(window_.get()), S_OK);
    // EVR takes the source rectangle as fractions of the picture, VMR9 takes it in pixels; both
    // branches select the whole picture.
    const MFVideoNormalizedRect whole = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_EQ(display->SetVideoPosition(&whole, &destination), S_OK);
  } else {
    auto control = query<IVMRWindowlessControl9>(renderer.get(), IID_IVMRWindowlessControl9);
    LONG w = 0, h = 0, ax = 0, ay = 0;
    ASSERT_EQ(control->GetNativeVideoSize(&w, &h, &ax, &ay), S_OK);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    ASSERT_EQ(control->SetClippingWindow(window_.get()), S_OK);
    const RECT source = {0, 0, 64, 48};
    ASSERT_EQ(control->SetVideoPosition(&source, &destination), S_OK);
  }

  auto control = graph_as<IMediaControl>(IID_IMediaControl);
  auto events = graph_as<IMediaEventEx>(IID_IMediaEventEx);
  ASSERT_EQ(control->Run(), S_OK);
  struct step_t {
    double time;
    uint32_t color;
  };
  // The times are a quarter second apart, and each falls well inside one picture, so small timing
  // differences do not change the expected colour.
  for (const step_t step : {step_t{0.1, kRed}, {0.35, kGreen}, {0.6, kBlue}, {0.85, kWhite}}) {
    SCOPED_TRACE(step.time);
    advance_to(step.time);
    const auto pixels = read_back_buffer();
    // Scaling by 96 / 48 = 2 makes the picture 128 wide and leaves bars of (160 - 128) / 2 = 16 on
    // either side. The samples are the centre and two points just inside opposite corners of
    // 16..144 by 0..96; the black checks at x = 8 and x = 152 fall in the middle of the bars.
    EXPECT_TRUE(near_rgb(pixel(pixels, 80, 48), step.color, kTolerance));
    EXPECT_TRUE(near_rgb(pixel(pixels, 17, 2), step.color, kTolerance));
    EXPECT_TRUE(near_rgb(pixel(pixels, 142, 94), step.color, kTolerance));
    // Outside the rectangle the back buffer is black.
    EXPECT_TRUE(near_rgb(pixel(pixels, 8, 48), 0x000000, 0));
    EXPECT_TRUE(near_rgb(pixel(pixels, 152, 48), 0x000000, 0));
    EXPECT_EQ(next_event(events.get()), 0);
  }
  // The movie lasts about a second, so this is the first service call past its end. The second
  // read shows that only one event was queued, and the later step that more time adds none.
  advance_to(1.05);
  EXPECT_EQ(next_event(events.get()), EC_COMPLETE);
  EXPECT_EQ(next_event(events.get()), 0);
  advance_to(1.5);
  EXPECT_EQ(next_event(events.get()), 0) << "the completion event comes once";
}

// The name function makes the test names end in Evr or Vmr9 instead of an index.
INSTANTIATE_TEST_SUITE_P(Renderers, RendererTest, ::testing::Values(renderer_t::vmr9, renderer_t::evr),
                         [](const auto& info) { return info.param == renderer_t::evr ? "Evr" : "Vmr9"; });

using GraphTest = movie_fixture_t;

TEST_F(GraphTest, RepaintDrawsTheCurrentFrameAgainAndSeekingMovesThePicture) {
  open_device(64, 48);
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, S_OK));
  auto windowless = query<IVMRWindowlessControl9>(renderer.get(), IID_IVMRWindowlessControl9);
  ASSERT_EQ(windowless->SetClippingWindow(window_.get()), S_OK);
  auto control = graph_as<IMediaControl>(IID_IMediaControl);
  auto seeking = graph_as<IMediaSeeking>(IID_IMediaSeeking);

  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  // Media times count units of 100 ns, so 1e7 is one second and the tolerance of 5e5 is 0.05 s.
  EXPECT_NEAR(static_cast<double>(duration), 1e7, 5e5);

  ASSERT_EQ(control->Run(), S_OK);
  advance_to(0.1);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Painting the back buffer green wipes out the red frame. Since the clock does not move, red can
  // only return if RepaintVideo draws the current picture again.
  ASSERT_EQ(device_->ColorFill(back, nullptr, 0xFF00FF00u), D3D_OK);
  // GetBackBuffer added a reference, and TearDown expects the device's last Release to return 0.
  back->Release();
  EXPECT_EQ(windowless->RepaintVideo(window_.get(), nullptr), S_OK);
  EXPECT_TRUE(near_rgb(pixel(read_back_buffer(), 32, 24), kRed, kTolerance));

  LONGLONG target = 6'000'000;  // 0.6 s: the third picture
  ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
            S_OK);
  // The clock still stands at 0.1 s and no service call follows the seek, so SetPositions itself
  // must move the position and draw the new picture.
  LONGLONG position = 0;
  ASSERT_EQ(seeking->GetCurrentPosition(&position), S_OK);
  EXPECT_EQ(position, target);
  EXPECT_TRUE(near_rgb(pixel(read_back_buffer(), 32, 24), kBlue, kTolerance));
}

// A device reset needs every default-pool texture gone; the next frame
// makes the renderer's texture again.
TEST_F(GraphTest, DeviceObjectsCanBeDroppedForAReset) {
  open_device(64, 48);
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, S_OK));
  // Counted after the renderer is connected but before Run, so the one extra resource is what
  // starting playback creates. It must go when device objects are released and come back with the
  // next frame, which at 0.3 s is the green one.
  const UINT before = platform::d3d9::default_pool_resource_count(device_);
  ASSERT_EQ(graph_as<IMediaControl>(IID_IMediaControl)->Run(), S_OK);
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), before + 1);
  platform::dshow::release_device_objects();
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), before);
  advance_to(0.3);
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), before + 1);
  EXPECT_TRUE(near_rgb(pixel(read_back_buffer(), 32, 24), kGreen, kTolerance));
}

TEST_F(GraphTest, PauseHoldsTheStreamClock) {
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, S_OK));
  auto control = graph_as<IMediaControl>(IID_IMediaControl);
  auto seeking = graph_as<IMediaSeeking>(IID_IMediaSeeking);
  auto events = graph_as<IMediaEventEx>(IID_IMediaEventEx);

  ASSERT_EQ(control->Run(), S_OK);
  advance_to(0.25);
  ASSERT_EQ(control->Pause(), S_OK);
  // Starts at a value that is no filter state, so the check passes only if GetState writes the
  // result.
  OAFilterState state = -1;
  ASSERT_EQ(control->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  // The clock runs on to 5.0 while the graph is paused; the position must stay at 0.25 s, which is
  // 2'500'000 units.
  advance_to(5.0);
  LONGLONG position = 0;
  ASSERT_EQ(seeking->GetCurrentPosition(&position), S_OK);
  EXPECT_EQ(position, 2'500'000);
  EXPECT_EQ(next_event(events.get()), 0);

  // Playback resumes from 0.25 with the clock at 5.0. At 5.5 the stream is at 0.25 + 0.5 = 0.75,
  // before the end, and at 6.0 it is at 1.25, past it.
  ASSERT_EQ(control->Run(), S_OK);
  advance_to(5.5);  // stream time 0.75
  EXPECT_EQ(next_event(events.get()), 0);
  advance_to(6.0);  // stream time 1.25
  EXPECT_EQ(next_event(events.get()), EC_COMPLETE);
}

TEST_F(GraphTest, EventsAreAnnouncedToTheNotifyWindow) {
  open_device(64, 48);
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, S_OK));
  auto events = graph_as<IMediaEventEx>(IID_IMediaEventEx);
  // 1115 is the message to post and 77 the caller's own value, which must come back in lParam.
  ASSERT_EQ(events->SetNotifyWindow(reinterpret_cast<OAHWND>(window_.get()), 1115, 77), S_OK);
  ASSERT_EQ(graph_as<IMediaControl>(IID_IMediaControl)->Run(), S_OK);
  advance_to(1.2);
  MSG msg{};
  // With 1115 as both ends of the filter, no other message of the window can satisfy the check.
  ASSERT_TRUE(PeekMessageA(&msg, window_.get(), 1115, 1115, PM_REMOVE));
  EXPECT_EQ(msg.lParam, 77);
  // The message only announces the event, which stays queued until GetEvent fetches it.
  EXPECT_EQ(next_event(events.get()), EC_COMPLETE);
}

TEST_F(GraphTest, AFileWithoutAudioRendersNoAudioStream) {
  test_support::movie_params_t params;
  params.audio = false;
  ASSERT_EQ(open(write("silent.avi", params)), S_OK);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  // The missing audio stream fails on its own; the video result is still S_OK.
  EXPECT_EQ(render(renderer.get(), true), std::make_pair(S_OK, VFW_E_CANNOT_RENDER));
  // Basic audio has no renderer to act on.
  EXPECT_EQ(graph_as<IBasicAudio>(IID_IBasicAudio)->put_Volume(-100), E_NOTIMPL);
}

TEST_F(GraphTest, ConnectionsNeedRenderersOfTheGraph) {
  ASSERT_EQ(open(write("colours.avi")), S_OK);
  auto outside = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  // A renderer that was created but never added to the graph cannot be connected.
  EXPECT_EQ(render(outside.get(), false).first, VFW_E_NOT_FOUND);
  auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
  ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
  // Names must be unique within a graph, so a different filter object is refused when its name is
  // taken.
  EXPECT_EQ(graph_->AddFilter(outside.get(), L"VMR9"), VFW_E_DUPLICATE_NAME);
  EXPECT_EQ(render(renderer.get(), false).first, S_OK);
  EXPECT_EQ(render(renderer.get(), false).first, VFW_E_CANNOT_RENDER) << "connected twice";
  LONG w = 0, h = 0;
  EXPECT_EQ(graph_as<IBasicVideo>(IID_IBasicVideo)->GetVideoSize(&w, &h), S_OK);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

TEST_F(GraphTest, UnreadableFilesFailToOpen) {
  const std::string valid = read_bytes(write("valid.avi"));
  // Makes sure the 24 bytes cut out below are only a small part of a real file.
  ASSERT_GT(valid.size(), 1000u);
  struct case_t {
    const char* name;
    std::string bytes;
    bool create;
    HRESULT expected;
  };
  const case_t cases[] = {
      {"missing.avi", "", false, VFW_E_NOT_FOUND},
      {"empty.avi", "", true, VFW_E_UNKNOWN_FILE_TYPE},
      {"garbage.avi", std::string(4096, '\x5A'), true, VFW_E_UNKNOWN_FILE_TYPE},
      {"header_only.avi", valid.substr(0, 24), true, VFW_E_UNKNOWN_FILE_TYPE},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The missing file gets a path in the folder but is never written; the others are created with
    // their bytes, even when there are none.
    const std::string path = c.create ? write_bytes(c.name, c.bytes) : (home_.path() / c.name).string();
    EXPECT_EQ(open(path), c.expected);
    // A failed open must not hand out a source filter, since the fixture would take ownership of
    // whatever it returned.
    EXPECT_EQ(source_, nullptr);
  }
}

// What remains of a damaged file plays, and the graph still completes.
TEST_F(GraphTest, DamagedFilesPlayWhatTheyCanAndComplete) {
  open_device(64, 48);
  std::string valid = read_bytes(write("valid.avi"));
  // Only the middle third is overwritten, by a formula on the index, so the start of the file
  // survives and the damage is the same in each run.
  std::string scrambled = valid;
  for (size_t i = scrambled.size() / 3; i < scrambled.size() * 2 / 3; ++i)
    scrambled[i] = static_cast<char>(i * 7919 % 251);
  const std::pair<const char*, std::string> cases[] = {
      {"truncated.avi", valid.substr(0, valid.size() * 6 / 10)},
      {"scrambled.avi", scrambled},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // The case before moved the clock forward, so it is set back for the new graph.
    g_now = kClockOrigin;
    ASSERT_EQ(open(write_bytes(name, bytes)), S_OK);
    auto renderer = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
    ASSERT_EQ(graph_->AddFilter(renderer.get(), L"VMR9"), S_OK);
    // The results are ignored on purpose: with damaged data the test asks only that the file opens
    // and the graph completes.
    render(renderer.get(), true);
    auto events = graph_as<IMediaEventEx>(IID_IMediaEventEx);
    ASSERT_EQ(graph_as<IMediaControl>(IID_IMediaControl)->Run(), S_OK);
    LONG code = 0;
    // Steps of 0.05 s run to about three times the undamaged length. The loop stops at the first
    // event of whatever kind, so that event has to be EC_COMPLETE.
    for (double t = 0.05; t < 3.0 && code == 0; t += 0.05) {
      advance_to(t);
      code = next_event(events.get());
    }
    EXPECT_EQ(code, EC_COMPLETE);
    source_.reset();
    graph_.reset();
  }
}

}  // namespace
}  // namespace movie_test
