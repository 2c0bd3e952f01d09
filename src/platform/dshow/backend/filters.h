// The objects behind the movie layer's interfaces: the graph, the file's
// source filter, the video renderer (in its VMR9 or EVR guise), the
// DirectSound audio renderer and the capture graph builder.
#pragma once

#include <string>
#include <vector>

#include "platform/dshow/backend/media_decoder.h"
#include "platform/dshow/dshow.h"

struct IDirect3DDevice9;
struct IDirect3DTexture9;
class IDirectSoundBuffer;

namespace platform::dshow {

// E_NOINTERFACE, without clashing with the input layer's declaration of it.
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002u);

// Counting shared by every object: the last Release deletes it.
template <class... Interfaces>
class com_object_t : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  com_object_t() = default;
  virtual ~com_object_t() = default;

 private:
  ULONG refs_ = 1;
};

class filter_graph_t;

// Every filter knows the graph it was added to (no reference: the graph
// holds the filter).
class filter_base_t : public com_object_t<IBaseFilter> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  filter_graph_t* graph = nullptr;

 protected:
  ~filter_base_t() override = default;
};

class source_filter_t final : public filter_base_t {
 public:
  source_filter_t() = default;
  media_decoder_t decoder;

 private:
  ~source_filter_t() override = default;
};

class video_renderer_t final : public filter_base_t,
                               public IVMRFilterConfig9,
                               public IVMRWindowlessControl9,
                               public IMFGetService,
                               public IMFVideoDisplayControl {
 public:
  explicit video_renderer_t(bool evr) : evr_(evr) {}

  ULONG AddRef() override { return filter_base_t::AddRef(); }
  ULONG Release() override { return filter_base_t::Release(); }
  HRESULT QueryInterface(REFIID iid, void** out) override;

  HRESULT SetRenderingMode(DWORD mode) override;
  HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* aspect_x, LONG* aspect_y) override;
  HRESULT SetVideoPosition(const RECT* source, const RECT* destination) override;
  HRESULT SetClippingWindow(HWND window) override;
  HRESULT RepaintVideo(HWND window, HDC dc) override;
  HRESULT GetService(REFGUID service, REFIID iid, void** out) override;
  HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspect) override;
  HRESULT SetVideoWindow(HWND window) override;
  HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) override;
  HRESULT RepaintVideo() override;

  bool evr() const { return evr_; }
  // The decoder whose frames this renderer shows; null when unconnected.
  void Connect(media_decoder_t* source);
  bool connected() const { return source_ != nullptr; }
  // Uploads the decoder's current frame and draws it.
  void ShowNewFrame();
  // Drops the device objects (before a device reset or at release).
  void ReleaseDeviceObjects();

 private:
  ~video_renderer_t() override;
  HRESULT Draw();
  bool Upload(IDirect3DDevice9* device);

  bool evr_;
  media_decoder_t* source_ = nullptr;
  HWND window_ = nullptr;
  RECT source_rect_{};
  RECT destination_{};
  bool position_set_ = false;
  IDirect3DTexture9* texture_ = nullptr;
  bool uploaded_ = false;
};

class audio_renderer_t final : public filter_base_t {
 public:
  audio_renderer_t() = default;

  void Connect(media_decoder_t* source);
  bool connected() const { return source_ != nullptr; }
  // Starts or resumes the buffer (made on first use).
  void Start();
  void Pause();
  // Keeps the buffer filled; without a device, discards what is due by
  // `time`.
  void Feed(double time);
  // Every sample has been handed out and the clock has passed them.
  bool Done(double time) const;
  // Forgets what was buffered (after a seek).
  void Flush();
  HRESULT SetVolume(LONG volume);
  LONG volume() const { return volume_; }
  IDirectSoundBuffer* buffer() const { return buffer_; }

 private:
  ~audio_renderer_t() override;
  void Fill();

  media_decoder_t* source_ = nullptr;
  IDirectSoundBuffer* buffer_ = nullptr;
  bool buffer_failed_ = false;
  LONG volume_ = 0;
  uint64_t written_ = 0;  // bytes written into the ring
  uint64_t played_ = 0;   // bytes the play cursor has passed
  uint32_t last_play_ = 0;
  std::vector<int16_t> scratch_;
};

class filter_graph_t final : public com_object_t<IGraphBuilder, IMediaControl, IMediaEventEx, IMediaSeeking,
                                                 IBasicVideo, IBasicAudio> {
 public:
  filter_graph_t();

  HRESULT QueryInterface(REFIID iid, void** out) override;

  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** out) override;

  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG timeout_ms, OAFilterState* state) override;

  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout_ms) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) override;

  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetCurrentPosition(LONGLONG* position) override;
  HRESULT SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop, DWORD stop_flags) override;

  HRESULT GetVideoSize(LONG* width, LONG* height) override;

  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;

  // Connections made by the capture graph builder.
  HRESULT ConnectVideo(source_filter_t* source, video_renderer_t* renderer);
  HRESULT ConnectAudio(source_filter_t* source, audio_renderer_t* renderer);
  bool Contains(IBaseFilter* filter) const;

  bool running() const { return state_ == State_Running; }
  double StreamTime() const;
  void Service();
  void ReleaseDeviceObjects();
  // The audio renderer, when the audio stream is connected.
  audio_renderer_t* audio() const { return audio_; }

 private:
  ~filter_graph_t() override;
  void Disconnect(IBaseFilter* filter);
  void QueueEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  void Halt(OAFilterState state);

  struct entry_t {
    std::wstring name;
    filter_base_t* filter;
  };
  struct event_t {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
  };
  std::vector<entry_t> filters_;
  std::vector<event_t> events_;
  source_filter_t* source_ = nullptr;  // the source whose streams are connected
  video_renderer_t* video_ = nullptr;
  audio_renderer_t* audio_ = nullptr;
  OAFilterState state_ = State_Stopped;
  double position_ = 0.0;  // stream time when not running
  double anchor_ = 0.0;    // clock reading at the last Run
  bool completed_ = false;
  OAHWND notify_window_ = 0;
  LONG notify_message_ = 0;
  LONG_PTR notify_instance_ = 0;
};

// The list of live graphs that service_graphs walks, and its window timer
// (running while any graph runs).
void register_graph(filter_graph_t* graph);
void unregister_graph(filter_graph_t* graph);
void update_service_timer();

class capture_builder_t final : public com_object_t<ICaptureGraphBuilder2> {
 public:
  capture_builder_t() = default;
  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT SetFiltergraph(IGraphBuilder* graph) override;
  HRESULT RenderStream(const GUID* category, const GUID* type, IQueryUnknown* source,
                       IBaseFilter* intermediate, IBaseFilter* sink) override;

 private:
  ~capture_builder_t() override;
  filter_graph_t* graph_ = nullptr;  // holds a reference
};

}  // namespace platform::dshow
