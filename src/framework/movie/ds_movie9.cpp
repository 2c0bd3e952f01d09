/*
 * Plays one movie at a time through a DirectShow filter graph and manages the window, device and
 * display state around it. OpenMovie replaces the single current object, leaves exclusive full
 * screen where needed, and tries the EVR before the VMR9. Both paths build a graph, fit the
 * picture to the client area and end in AttachEvents, which ties the window to the movie. Play
 * starts the graph, HandleEvents clears the playing flag when it completes, and StopMovie tears
 * down and switches the display back. Close is the shared teardown and must cope with a half-built
 * object.
 */
#include "framework/movie/ds_movie9.h"

#include <map>
#include <memory>
#include <new>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "framework/sound/direct_sound.h"
#include "platform/base/text_codec.h"
#include "platform/base/threads.h"
#include "platform/dshow/devices.h"
#include "platform/win32/active_window.h"
#include "platform/win32/window.h"
#include "plib/log.h"
#include "plib/system_information.h"

movie_display_hooks_t MovieDisplayHooks;
bool MovieEvrAllowed = true;
bool MovieModeActive = false;

namespace {

std::unique_ptr<DSMovie9>& current_movie() {
  static std::unique_ptr<DSMovie9> movie;
  return movie;
}

// The pointers are borrowed. AttachEvents adds an entry and Close erases those of its movie; the
// destructor calls Close, so a lookup does not return a deleted movie.
std::map<HWND, DSMovie9*>& window_map() {
  static std::map<HWND, DSMovie9*> map;
  return map;
}

void log_failure(const char* operation, HRESULT hr) { LogPrintf("%s: %s", operation, DShowErrorName(hr)); }

// The pointer is nulled after the release, so a repeated Close, such as the destructor's after the
// one in StopMovie, skips it.
template <class T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

HWND main_window() {
  if (MovieDisplayHooks.main_window) return MovieDisplayHooks.main_window();
  return g_D3DApp ? g_D3DApp->main_window : nullptr;
}

bool device_full_screen() { return g_D3DApp && g_D3DApp->device && !g_D3DApp->presentation.Windowed; }

// The hook's answer takes precedence over the device's here, while OpenEVR asks device_full_screen
// directly and so goes by the device alone.
bool main_window_windowed() {
  if (MovieDisplayHooks.windowed) return MovieDisplayHooks.windowed();
  return !device_full_screen();
}

int monitor_count() { return MovieDisplayHooks.monitor_count ? MovieDisplayHooks.monitor_count() : 1; }

// The wait applies only when the hook reports a new back-buffer size. Without a hook `changed`
// stays false and Sleep(0) merely yields.
void switch_display(int mode, DWORD sleep_when_changed) {
  bool changed = false;
  if (MovieDisplayHooks.switch_display_mode) MovieDisplayHooks.switch_display_mode(mode, &changed);
  Sleep(changed ? sleep_when_changed : 0);
}

// Default-pool textures of the renderer must go before a device reset.
void on_device_reset(bool after, bool, void*) {
  if (!after) platform::dshow::release_device_objects();
}

// The layer draws with the framework's device and plays through its sound
// device; both are handed over at each open.
void hand_over_devices() {
  static const bool registered = [] {
    // Initialising a function-level static registers the handler once, however many movies are
    // opened.
    AddDeviceResetHandler(on_device_reset, nullptr);
    return true;
  }();
  (void)registered;
  platform::dshow::set_render_device(g_D3DApp ? g_D3DApp->device : nullptr);
  DirectSound* sound = GetDirectSound();
  platform::dshow::set_audio_device(sound ? sound->Device() : nullptr);
}

template <class T>
HRESULT query(IQueryUnknown* object, REFIID iid, T** out) {
  return object->QueryInterface(iid, reinterpret_cast<void**>(out));
}

}  // namespace

DSMovie9* CurrentMovie() { return current_movie().get(); }

DSMovie9* FindMovieByWindow(HWND window) {
  auto it = window_map().find(window);
  return it == window_map().end() ? nullptr : it->second;
}

void FitMovieRectangles(LONG native_width, LONG native_height, LONG aspect_x, LONG aspect_y,
                        LONG client_width, LONG client_height, RECT* source, RECT* destination) {
  // The products below multiply two LONG values and can exceed 32 bits, so the arithmetic is done
  // in 64.
  int64_t w = native_width, h = native_height;
  // A negative height is replaced by one derived from the aspect ratio: width 640 at 4:3 gives 3 *
  // 640 / 4 = 480. Without a horizontal aspect only the sign is dropped.
  if (h < 0) h = aspect_x != 0 ? int64_t{aspect_y} * w / aspect_x : -h;
  *source = {0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  const int64_t W = client_width, H = client_height;
  *destination = {0, 0, client_width, client_height};
  // A picture without size is drawn over the whole client area.
  if (w <= 0 || h <= 0) return;
  // The height the picture would have at full client width. If it exceeds the client height, the
  // picture is fitted to the height instead: 640x480 in 1280x720 gives c = 960, so the width
  // becomes 640 * 720 / 480 = 960 and the picture spans x from 160 to 1120.
  const int64_t c = h * W / w;
  if (H < c) {
    const int64_t width = w * H / h;
    const int64_t left = (W - width) / 2;
    *destination = {static_cast<LONG>(left), 0, static_cast<LONG>(left + width), client_height};
  } else if (W >= w * H / h) {
    // The whole client rectangle.
  } else {
    // Here the picture is wider than the client area, so the bars go above and below: 1920x800 in
    // 1280x720 gives c = 533 and top = 93, and the picture spans y from 93 to 626.
    const int64_t top = (H - c) / 2;
    *destination = {0, static_cast<LONG>(top), client_width, static_cast<LONG>(top + c)};
  }
}

HRESULT DSMovie9::Open(const char* path, HWND target) {
  if (!target) target = GetForegroundWindow();
  const std::wstring wide = platform::cp932_to_wide(path ? path : "");
  // The EVR's error is dropped here; the caller gets the VMR9's result when the first attempt
  // fails.
  if (SUCCEEDED(OpenEVR(wide.c_str(), target))) return S_OK;
  return OpenVMR9(wide.c_str(), target);
}

// Expects `renderer` to be in the graph already. The first RenderStream connects the source to it,
// the second sends the audio to the default renderer. The second result is returned, so a failure
// on the audio side fails the whole open.
HRESULT DSMovie9::RenderFile(const wchar_t* path, IBaseFilter* renderer) {
  HRESULT hr = graph->AddSourceFilter(path, path, &source);
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                        reinterpret_cast<void**>(&capture_builder));
  if (FAILED(hr)) return hr;
  hr = capture_builder->SetFiltergraph(graph);
  if (FAILED(hr)) return hr;
  hr = capture_builder->RenderStream(nullptr, nullptr, source, nullptr, renderer);
  if (FAILED(hr)) return hr;
  return capture_builder->RenderStream(nullptr, &MEDIATYPE_Audio, source, nullptr, nullptr);
}

HRESULT DSMovie9::AttachEvents(HWND target) {
  HRESULT hr = query(graph, IID_IMediaControl, &control);
  if (SUCCEEDED(hr)) hr = query(graph, IID_IMediaEventEx, &events);
  if (SUCCEEDED(hr)) hr = query(graph, IID_IMediaSeeking, &seeking);
  if (SUCCEEDED(hr)) hr = query(graph, IID_IBasicVideo, &basic_video);
  if (SUCCEEDED(hr)) hr = query(graph, IID_IBasicAudio, &basic_audio);
  if (SUCCEEDED(hr)) hr = events->SetNotifyWindow(reinterpret_cast<OAHWND>(target), kMovieEventMessage, 0);
  if (FAILED(hr)) return hr;
  // The window is entered only after every interface was obtained and notification was set, so a
  // failed attach leaves no entry behind. An earlier entry for the same window is overwritten.
  window_map()[target] = this;
  window = target;
  return S_OK;
}

HRESULT DSMovie9::OpenVMR9(const wchar_t* path, HWND target) {
  // Close also clears the layer's render and audio devices, so it must come before the hand-over;
  // the other way round the graph would be built without them.
  Close();
  hand_over_devices();
  IBaseFilter* renderer = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph));
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void**>(&renderer));
  if (SUCCEEDED(hr)) hr = graph->AddFilter(renderer, L"VMR9");
  if (SUCCEEDED(hr)) {
    IVMRFilterConfig9* config = nullptr;
    if (SUCCEEDED(query(renderer, IID_IVMRFilterConfig9, &config))) {
      // Windowless mode has to be set before the filter's pins are connected and before its
      // windowless control is requested, hence ahead of both the query and RenderFile.
      config->SetRenderingMode(VMR9Mode_Windowless);
      config->Release();
    }
    hr = query(renderer, IID_IVMRWindowlessControl9, &vmr_control);
  }
  if (SUCCEEDED(hr)) hr = vmr_control->SetClippingWindow(target);
  if (SUCCEEDED(hr)) hr = RenderFile(path, renderer);
  LONG width = 0, height = 0, aspect_x = 0, aspect_y = 0;
  // The native size is known only once the stream is connected, so the picture is positioned after
  // RenderFile.
  if (SUCCEEDED(hr)) hr = vmr_control->GetNativeVideoSize(&width, &height, &aspect_x, &aspect_y);
  if (SUCCEEDED(hr)) {
    RECT client{};
    GetClientRect(target, &client);
    RECT src, dst;
    FitMovieRectangles(width, height, aspect_x, aspect_y, client.right, client.bottom, &src, &dst);
    hr = vmr_control->SetVideoPosition(&src, &dst);
  }
  if (SUCCEEDED(hr)) hr = AttachEvents(target);
  // The graph keeps its own reference to the filter, so the local one is dropped on success and
  // failure alike.
  release(renderer);
  if (FAILED(hr)) {
    Close();
    log_failure("DSMovie9::OpenVMR9", hr);
  }
  return hr;
}

HRESULT DSMovie9::OpenEVR(const wchar_t* path, HWND target) {
  if (!MovieEvrAllowed) return E_FAIL;
  // This refusal comes before Close, so it leaves the object untouched and Open goes straight on
  // to the VMR9. OpenMovie switches the display before opening so that a device now presenting
  // windowed passes this test.
  if (device_full_screen() && (CollectSystemInformation().os_flags & OS_VISTA_OR_LATER)) return E_FAIL;
  Close();
  hand_over_devices();
  IBaseFilter* renderer = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph));
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(CLSID_EnhancedVideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void**>(&renderer));
  if (SUCCEEDED(hr)) hr = graph->AddFilter(renderer, L"EVR");
  if (SUCCEEDED(hr)) hr = query(renderer, IID_IMFGetService, &evr_service);
  if (SUCCEEDED(hr))
    hr = evr_service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                                 reinterpret_cast<void**>(&evr_display));
  if (SUCCEEDED(hr)) hr = evr_display->SetVideoWindow(target);
  if (SUCCEEDED(hr)) hr = RenderFile(path, renderer);
  SIZE video{}, aspect{};
  if (SUCCEEDED(hr)) hr = evr_display->GetNativeVideoSize(&video, &aspect);
  if (SUCCEEDED(hr)) {
    RECT client{};
    GetClientRect(target, &client);
    RECT src, dst;
    FitMovieRectangles(video.cx, video.cy, aspect.cx, aspect.cy, client.right, client.bottom, &src, &dst);
    const float w = static_cast<float>(video.cx), h = static_cast<float>(video.cy);
    // The EVR takes the source rectangle as fractions of the picture: all of a 640x480 frame
    // becomes 0, 0, 1, 1. The destination stays in client pixels.
    const MFVideoNormalizedRect normalized = {src.left / w, src.top / h, src.right / w, src.bottom / h};
    hr = evr_display->SetVideoPosition(&normalized, &dst);
  }
  if (SUCCEEDED(hr)) hr = AttachEvents(target);
  release(renderer);
  if (FAILED(hr)) {
    Close();
    // An unregistered EVR class just means the system lacks it, and Open falls back to the VMR9,
    // so that case is not logged.
    if (hr != REGDB_E_CLASSNOTREG) log_failure("DSMovie9::OpenEVR", hr);
  }
  return hr;
}

void DSMovie9::Close() {
  if (control) {
    // The graph is stopped while its interfaces are still held, and notification is cancelled
    // before the event interface is released, so the window gets no further messages from it.
    const HRESULT hr = control->Stop();
    if (FAILED(hr)) log_failure("DSMovie9::Stop", hr);
  }
  playing = 0;
  if (events) events->SetNotifyWindow(0, 0, 0);
  release(control);
  release(seeking);
  release(events);
  release(source);
  release(capture_builder);
  release(extra);
  release(evr_display);
  release(evr_service);
  release(vmr_control);
  release(graph);
  release(basic_video);
  release(basic_audio);
  for (auto it = window_map().begin(); it != window_map().end();) {
    if (it->second == this)
      it = window_map().erase(it);
    else
      ++it;
  }
  window = nullptr;
  reserved = 0;
  // The devices may go before the next open; it hands them over again.
  platform::dshow::set_render_device(nullptr);
  platform::dshow::set_audio_device(nullptr);
}

HRESULT DSMovie9::Play() {
  // Works on the current movie, not on an instance, since the method is static.
  DSMovie9* movie = CurrentMovie();
  if (!movie) return E_FAIL;
  movie->reserved = 0;
  if (!movie->control) {
    // A movie whose open failed has no graph to end it: it counts as ended
    // at once, so the scenario waiting for it goes on.
    movie->playing = 0;
    return S_FALSE;
  }
  const HRESULT hr = movie->control->Run();
  if (FAILED(hr)) {
    log_failure("DSMovie9::Play", hr);
    return hr;
  }
  movie->playing = 1;
  return hr;
}

// A window other than the movie's own gives E_FAIL, which is logged like a failed repaint.
HRESULT DSMovie9::Repaint(HWND target, HDC dc) {
  DSMovie9* movie = CurrentMovie();
  HRESULT hr = E_FAIL;
  if (movie && target == movie->window) {
    if (movie->evr_display)
      hr = movie->evr_display->RepaintVideo();
    else if (movie->vmr_control)
      hr = movie->vmr_control->RepaintVideo(target, dc);
  }
  if (FAILED(hr)) log_failure("DSMovie9::Repaint", hr);
  return hr;
}

HRESULT DSMovie9::HandleEvents(DSMovie9* movie) {
  if (!movie || !movie->events) return S_OK;
  LONG code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  while (movie->events && SUCCEEDED(movie->events->GetEvent(&code, &param1, &param2, 0))) {
    // The parameters are freed before the callback runs, because the callback may delete the movie
    // and its event interface. For the same reason nothing of `movie` is touched after the break.
    movie->events->FreeEventParams(code, param1, param2);
    // The callback may end the movie; it returns 0 then.
    if (movie->event_callback && movie->event_callback(code) == 0) break;
    if (code == EC_COMPLETE) {
      // A graph keeps running after EC_COMPLETE until it is stopped, so it is stopped here.
      // Clearing the flag is what IsMoviePlaying reports as the end.
      const HRESULT hr = movie->control ? movie->control->Stop() : S_OK;
      movie->playing = 0;
      if (FAILED(hr)) log_failure("DSMovie9::Stop", hr);
    }
  }
  return S_OK;
}

HRESULT DSMovie9::SetVolume(LONG volume) {
  DSMovie9* movie = CurrentMovie();
  if (!movie || !movie->basic_audio) return S_OK;
  const HRESULT hr = movie->basic_audio->put_Volume(volume);
  if (FAILED(hr)) log_failure("DSMovie9::SetVolume", hr);
  return hr;
}

HRESULT OpenMovie(const char* path) {
  std::unique_ptr<DSMovie9>& current = current_movie();
  if (current) {
    current->Close();
    current.reset();
  }
  current.reset(new (std::nothrow) DSMovie9());
  if (!current) return E_FAIL;
  // A movie opened while the switch is still in force skips this, so one StopMovie restores the
  // display after several opens.
  if (!MovieModeActive && !main_window_windowed() && (MovieEvrAllowed || monitor_count() > 1)) {
    MovieModeActive = true;
    switch_display(2, 2000);
  }
  return current->Open(path, main_window());
}

void StopMovie() {
  std::unique_ptr<DSMovie9>& current = current_movie();
  if (current) {
    // The movie goes before the display switches back, so no graph is drawing during the mode
    // change.
    current->Close();
    current.reset();
  }
  if (MovieModeActive) {
    MovieModeActive = false;
    switch_display(1, 100);
  }
}

// The flag drops only when HandleEvents or Close runs, so a caller polling this must keep the
// window's messages flowing.
bool IsMoviePlaying() {
  const DSMovie9* movie = CurrentMovie();
  return movie && movie->playing;
}
