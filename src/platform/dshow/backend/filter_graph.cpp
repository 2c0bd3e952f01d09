// The filter graph: its filters, the one source whose streams are connected,
// the stream clock, the event queue and the capture graph builder that makes
// the connections.
#include <algorithm>
#include <cmath>

#include "platform/base/path_map.h"
#include "platform/dshow/backend/dshow_service.h"
#include "platform/dshow/backend/filters.h"
#include "platform/win32/window_class.h"

namespace platform::dshow {

// Plays a movie by tying one source's decoder to at most one video and one audio renderer and
// moving them along a common stream clock. AddFilter takes ownership of a share in each filter;
// the Connect methods, usually reached through the capture builder's RenderStream, then choose
// which of them take part. Run fixes a clock anchor, and each Service call turns elapsed time into
// a frame to show, audio to feed and finally one completion event. source_, video_ and audio_ are
// uncounted pointers kept alive by filters_, so a filter must be disconnected before it leaves
// that list.
template <class I>
static HRESULT hand_out(I* object, void** out) {
  object->AddRef();
  *out = object;
  return S_OK;
}

HRESULT filter_base_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both identifiers return the same pointer, which COM callers may compare to tell whether two
  // interfaces belong to one object.
  if (iid == IID_IUnknown || iid == IID_IBaseFilter) return hand_out(static_cast<IBaseFilter*>(this), out);
  return kNoInterface;
}

// ---- Graph ----

filter_graph_t::filter_graph_t() { register_graph(this); }

filter_graph_t::~filter_graph_t() {
  // Leaving the list first keeps service_graphs from reaching a graph that is being torn down.
  unregister_graph(this);
  for (entry_t& e : filters_) {
    // A filter can outlive the graph when a caller still holds a reference, so its back pointer is
    // cleared before the graph's own reference goes.
    e.filter->graph = nullptr;
    e.filter->Release();
  }
  filters_.clear();
  source_ = nullptr;
  video_ = nullptr;
  audio_ = nullptr;
  update_service_timer();
}

HRESULT filter_graph_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Each interface is a separate base with its own pointer, so the cast must match the identifier
  // asked for. IID_IUnknown is answered through IGraphBuilder every time, to give the object one
  // identity.
  if (iid == IID_IUnknown || iid == IID_IGraphBuilder)
    return hand_out(static_cast<IGraphBuilder*>(this), out);
  if (iid == IID_IMediaControl) return hand_out(static_cast<IMediaControl*>(this), out);
  if (iid == IID_IMediaEventEx) return hand_out(static_cast<IMediaEventEx*>(this), out);
  if (iid == IID_IMediaSeeking) return hand_out(static_cast<IMediaSeeking*>(this), out);
  if (iid == IID_IBasicVideo) return hand_out(static_cast<IBasicVideo*>(this), out);
  if (iid == IID_IBasicAudio) return hand_out(static_cast<IBasicAudio*>(this), out);
  return kNoInterface;
}

bool filter_graph_t::Contains(IBaseFilter* filter) const {
  return std::any_of(filters_.begin(), filters_.end(),
                     [filter](const entry_t& e) { return static_cast<IBaseFilter*>(e.filter) == filter; });
}

HRESULT filter_graph_t::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  // A null pointer and a filter not built on filter_base_t both end up null here and are refused.
  auto* ours = dynamic_cast<filter_base_t*>(filter);
  if (!ours) return E_POINTER;
  // A filter belongs to one graph at a time; RemoveFilter clears the back pointer and makes it
  // available again.
  if (ours->graph) return VFW_E_WRONG_STATE;
  std::wstring text = name ? name : L"";
  // Names are unique within a graph. Filters added with a null name all get the same fallback
  // text, so the second of them is refused as a duplicate.
  if (std::any_of(filters_.begin(), filters_.end(), [&](const entry_t& e) { return e.name == text; }))
    return VFW_E_DUPLICATE_NAME;
  ours->AddRef();
  ours->graph = this;
  filters_.push_back({std::move(text), ours});
  return S_OK;
}

void filter_graph_t::Disconnect(IBaseFilter* filter) {
  // Removing the source ends both connections, since the renderers read from its decoder. Removing
  // one renderer leaves the other playing and tells the decoder which streams are still wanted.
  if (filter == static_cast<IBaseFilter*>(source_)) {
    if (video_) video_->Connect(nullptr);
    if (audio_) audio_->Connect(nullptr);
    source_ = nullptr;
    video_ = nullptr;
    audio_ = nullptr;
  } else if (filter == static_cast<IBaseFilter*>(video_)) {
    video_->Connect(nullptr);
    video_ = nullptr;
    if (source_) source_->decoder.use_streams(false, audio_ != nullptr);
  } else if (filter == static_cast<IBaseFilter*>(audio_)) {
    audio_->Connect(nullptr);
    audio_ = nullptr;
    if (source_) source_->decoder.use_streams(video_ != nullptr, false);
  }
}

HRESULT filter_graph_t::RemoveFilter(IBaseFilter* filter) {
  auto it = std::find_if(filters_.begin(), filters_.end(), [filter](const entry_t& e) {
    return static_cast<IBaseFilter*>(e.filter) == filter;
  });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  // Must come before the release below, which may destroy the filter while renderers or source_
  // still point to it. Disconnect leaves filters_ alone, so the iterator stays valid.
  Disconnect(filter);
  filter_base_t* ours = it->filter;
  filters_.erase(it);
  ours->graph = nullptr;
  ours->Release();
  return S_OK;
}

HRESULT filter_graph_t::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** out) {
  if (!file || !out) return E_POINTER;
  *out = nullptr;
  const resolved_path_t path = resolve_path(file);
  if (!path.exists) return VFW_E_NOT_FOUND;
  auto* source = new source_filter_t();
  HRESULT hr = source->decoder.Open(path.path);
  // Without a name the file path is used, so adding the same file twice unnamed fails with
  // VFW_E_DUPLICATE_NAME.
  if (SUCCEEDED(hr)) hr = AddFilter(source, name ? name : file);
  if (FAILED(hr)) {
    // On failure this drops the only reference and frees the source. On success that creation
    // reference passes to the caller, and the graph holds its own from AddFilter.
    source->Release();
    return hr;
  }
  *out = source;
  return S_OK;
}

HRESULT filter_graph_t::ConnectVideo(source_filter_t* source, video_renderer_t* renderer) {
  if (!Contains(source) || !Contains(renderer)) return VFW_E_NOT_FOUND;
  // Refuses a source without video, a renderer already in use, a second video connection, and a
  // source other than the one the graph already plays.
  if (!source->decoder.has_video() || renderer->connected() || video_ || (source_ && source_ != source))
    return VFW_E_CANNOT_RENDER;
  source_ = source;
  video_ = renderer;
  renderer->Connect(&source->decoder);
  // The call sets both streams at once, so the audio flag repeats the current connection; passing
  // false would switch off audio connected earlier.
  source->decoder.use_streams(true, audio_ != nullptr);
  return S_OK;
}

HRESULT filter_graph_t::ConnectAudio(source_filter_t* source, audio_renderer_t* renderer) {
  if (!Contains(source) || !Contains(renderer)) return VFW_E_NOT_FOUND;
  if (!source->decoder.has_audio() || renderer->connected() || audio_ || (source_ && source_ != source))
    return VFW_E_CANNOT_RENDER;
  source_ = source;
  audio_ = renderer;
  renderer->Connect(&source->decoder);
  source->decoder.use_streams(video_ != nullptr, true);
  return S_OK;
}

// ---- Control ----

double filter_graph_t::StreamTime() const {
  // position_ holds the time gathered up to the last start or seek. With position_ 12.0, anchor_
  // 100.0 and the clock at 103.5 the result is 15.5 while running and 12.0 otherwise. The lower
  // bound keeps the stream from moving back behind position_ if the clock reads earlier than the
  // anchor.
  return state_ == State_Running ? position_ + std::max(0.0, clock_now() - anchor_) : position_;
}

HRESULT filter_graph_t::Run() {
  // Taking a new anchor while running would lose the time elapsed since the old one.
  if (state_ == State_Running) return S_OK;
  anchor_ = clock_now();
  state_ = State_Running;
  if (audio_) audio_->Start();
  update_service_timer();
  // The first frame shows at once rather than a timer tick later.
  Service();
  return S_OK;
}

void filter_graph_t::Halt(OAFilterState state) {
  // Needs the old state: once state_ changes, StreamTime no longer adds the elapsed time. Stop
  // comes through here too and does not rewind, so a later Run continues from the same place.
  if (state_ == State_Running) position_ = StreamTime();
  state_ = state;
  if (audio_) audio_->Pause();
  update_service_timer();
}

HRESULT filter_graph_t::Pause() {
  Halt(State_Paused);
  return S_OK;
}

HRESULT filter_graph_t::Stop() {
  Halt(State_Stopped);
  return S_OK;
}

HRESULT filter_graph_t::GetState(LONG, OAFilterState* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

void filter_graph_t::Service() {
  if (state_ != State_Running || !source_) return;
  // Read once, so that picture, sound and the completion test all use the same moment.
  const double time = StreamTime();
  media_decoder_t& decoder = source_->decoder;
  if (video_ && decoder.FrameAt(time)) video_->ShowNewFrame();
  if (audio_) audio_->Feed(time);
  if (completed_) return;
  // The decoder running out is not enough: the last frame stays up until its end time has passed.
  // A stream that is not connected counts as done.
  const bool video_done = !video_ || (decoder.video_finished() && time >= decoder.video_end());
  const bool audio_done = !audio_ || audio_->Done(time);
  if (video_done && audio_done) {
    // Keeps EC_COMPLETE to one per playthrough, as the graph goes on running and being serviced
    // afterwards. SetPositions clears it.
    completed_ = true;
    QueueEvent(EC_COMPLETE, S_OK, 0);
  }
}

void filter_graph_t::ReleaseDeviceObjects() {
  // Walks all filters rather than just video_, because a renderer that is not connected may still
  // hold device objects.
  for (entry_t& e : filters_) {
    if (auto* renderer = dynamic_cast<video_renderer_t*>(e.filter)) renderer->ReleaseDeviceObjects();
  }
}

// ---- Events ----

void filter_graph_t::QueueEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  events_.push_back({code, param1, param2});
  // The message is only a wake-up carrying the caller's instance value; the event itself waits in
  // the queue for GetEvent. Without a window, callers have to poll.
  if (notify_window_)
    PostMessageA(reinterpret_cast<HWND>(notify_window_), static_cast<UINT>(notify_message_), 0,
                 notify_instance_);
}

// Returns events oldest first and never waits: the timeout is ignored, and an empty queue gives
// E_ABORT with zeroed outputs.
HRESULT filter_graph_t::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG) {
  if (!code || !param1 || !param2) return E_POINTER;
  if (events_.empty()) {
    *code = 0;
    *param1 = *param2 = 0;
    return E_ABORT;
  }
  // Copied, because the erase would leave a reference to the front element invalid.
  const event_t e = events_.front();
  events_.erase(events_.begin());
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

// The parameters queued here are plain numbers, so there is nothing to free.
HRESULT filter_graph_t::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT filter_graph_t::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) {
  // Applies to events queued from now on; those already waiting are not announced again.
  notify_window_ = window;
  notify_message_ = message;
  notify_instance_ = instance;
  return S_OK;
}

// ---- Seeking ----

constexpr double kUnitsPerSecond = 1e7;

HRESULT filter_graph_t::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  if (!source_) return E_NOTIMPL;
  *duration = static_cast<LONGLONG>(std::llround(source_->decoder.duration() * kUnitsPerSecond));
  return S_OK;
}

HRESULT filter_graph_t::GetCurrentPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  if (!source_) return E_NOTIMPL;
  *position = static_cast<LONGLONG>(std::llround(StreamTime() * kUnitsPerSecond));
  return S_OK;
}

HRESULT filter_graph_t::SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG*, DWORD) {
  if (!source_) return E_NOTIMPL;
  // The low two bits select the positioning mode. A call that moves nothing succeeds even with a
  // null position; modes other than absolute are refused.
  if ((current_flags & 0x3) == AM_SEEKING_NoPositioning) return S_OK;
  if ((current_flags & 0x3) != AM_SEEKING_AbsolutePositioning) return E_INVALIDARG;
  if (!current) return E_POINTER;
  const double seconds = std::max(0.0, static_cast<double>(*current) / kUnitsPerSecond);
  // Comes before any change to the graph, so a failed seek leaves the clock and the audio buffer
  // as they were.
  if (!source_->decoder.Seek(seconds)) return E_FAIL;
  // Flush stops the buffer and drops the samples queued from the old position, which is why a
  // running graph has to start audio again below.
  if (audio_) audio_->Flush();
  position_ = seconds;
  anchor_ = clock_now();
  completed_ = false;
  if (state_ == State_Running) {
    if (audio_) audio_->Start();
    Service();
  }
  return S_OK;
}

// ---- Basic video and audio ----

HRESULT filter_graph_t::GetVideoSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  if (!video_ || !source_) return kNoInterface;
  *width = source_->decoder.width();
  *height = source_->decoder.height();
  return S_OK;
}

HRESULT filter_graph_t::put_Volume(LONG volume) {
  // Volume is kept by the connected renderer, so there is none to set or read before audio is
  // connected.
  if (!audio_) return E_NOTIMPL;
  return audio_->SetVolume(volume);
}

HRESULT filter_graph_t::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  if (!audio_) return E_NOTIMPL;
  *volume = audio_->volume();
  return S_OK;
}

// ---- Capture graph builder ----

capture_builder_t::~capture_builder_t() {
  // Gives back the reference taken in SetFiltergraph; the cast names one of the graph's several
  // interface bases.
  if (graph_) static_cast<IGraphBuilder*>(graph_)->Release();
}

HRESULT capture_builder_t::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_ICaptureGraphBuilder2)
    return hand_out(static_cast<ICaptureGraphBuilder2*>(this), out);
  return kNoInterface;
}

HRESULT capture_builder_t::SetFiltergraph(IGraphBuilder* graph) {
  auto* ours = dynamic_cast<filter_graph_t*>(graph);
  if (!ours) return E_POINTER;
  // The graph can be set once and stays for the builder's lifetime.
  if (graph_) return E_UNEXPECTED;
  graph->AddRef();
  graph_ = ours;
  return S_OK;
}

HRESULT capture_builder_t::RenderStream(const GUID*, const GUID* type, IQueryUnknown* source, IBaseFilter*,
                                        IBaseFilter* sink) {
  if (!graph_) return E_UNEXPECTED;
  if (!source) return E_POINTER;
  auto* from = dynamic_cast<source_filter_t*>(source);
  if (!from) return VFW_E_CANNOT_RENDER;
  // Audio may come without a sink, in which case a default renderer is made. A null type is
  // treated as video, which needs a sink of its own.
  if (type && *type == MEDIATYPE_Audio) {
    if (sink) {
      auto* to = dynamic_cast<audio_renderer_t*>(sink);
      return to ? graph_->ConnectAudio(from, to) : VFW_E_CANNOT_RENDER;
    }
    // Checked early so that a silent movie does not get a renderer added and removed again.
    if (!from->decoder.has_audio()) return VFW_E_CANNOT_RENDER;
    auto* renderer = new audio_renderer_t();
    HRESULT hr = graph_->AddFilter(renderer, L"Default DirectSound Device");
    if (SUCCEEDED(hr)) {
      hr = graph_->ConnectAudio(from, renderer);
      // Undoes AddFilter, so a failed connection leaves no stray filter holding the default name.
      if (FAILED(hr)) graph_->RemoveFilter(renderer);
    }
    // Drops the creation reference. After success the graph's reference keeps the renderer alive;
    // after failure this frees it.
    renderer->Release();
    return hr;
  }
  if (type && !(*type == MEDIATYPE_Video)) return VFW_E_CANNOT_RENDER;
  // A null sink or another kind of filter gives null here and ends as VFW_E_CANNOT_RENDER.
  auto* to = dynamic_cast<video_renderer_t*>(sink);
  return to ? graph_->ConnectVideo(from, to) : VFW_E_CANNOT_RENDER;
}

}  // namespace platform::dshow
