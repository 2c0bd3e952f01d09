// Identifiers, result names, object creation and the servicing of running
// graphs from one window timer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/dshow/backend/dshow_service.h"
#include "platform/dshow/backend/filters.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/timers.h"

// Defines the identifiers callers pass in, creates the movie layer's COM objects, names its result
// codes, and keeps running graphs serviced. Graphs add themselves to one shared list on
// construction and leave it on destruction; the list holds plain pointers and owns nothing. One
// timer serves the whole list and exists only while some graph runs, so code that changes a
// graph's running state must call update_service_timer afterwards. Each tick goes through
// service_graphs to the graph's Service. The render device, audio device and clock are
// process-wide settings that graphs and renderers read through the accessors here.
const CLSID CLSID_FilterGraph = {
    0xe436ebb3, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const CLSID CLSID_CaptureGraphBuilder2 = {
    0xbf87b6e1, 0x8c27, 0x11d0, {0xb3, 0xf0, 0x00, 0xaa, 0x00, 0x37, 0x61, 0xc5}};
const CLSID CLSID_VideoMixingRenderer9 = {
    0x51b4abf3, 0x748f, 0x4e3b, {0xa2, 0x76, 0xc8, 0x28, 0x33, 0x0e, 0x92, 0x6a}};
const CLSID CLSID_EnhancedVideoRenderer = {
    0xfa10746c, 0x9b63, 0x4b6c, {0xbc, 0x49, 0xfc, 0x30, 0x0e, 0xa5, 0xf2, 0x56}};
const CLSID CLSID_DSoundRender = {
    0x79376820, 0x07d0, 0x11cf, {0xa2, 0x4d, 0x00, 0x20, 0xaf, 0xd7, 0x97, 0x67}};
const GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID MEDIATYPE_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID MR_VIDEO_RENDER_SERVICE = {
    0x1092a86c, 0xab1a, 0x459a, {0xa3, 0x36, 0x83, 0x1f, 0xbc, 0x4d, 0x11, 0xff}};

const IID IID_IBaseFilter = {0x56a86895, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_IGraphBuilder = {0x56a868a9, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_ICaptureGraphBuilder2 = {
    0x93e5a4e0, 0x2d50, 0x11d2, {0xab, 0xfa, 0x00, 0xa0, 0xc9, 0xc6, 0xe3, 0x8d}};
const IID IID_IMediaControl = {0x56a868b1, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_IMediaEventEx = {0x56a868c0, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_IMediaSeeking = {0x36b73880, 0xc2c8, 0x11cf, {0x8b, 0x46, 0x00, 0x80, 0x5f, 0x6c, 0xef, 0x60}};
const IID IID_IBasicVideo = {0x56a868b5, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_IBasicAudio = {0x56a868b3, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
const IID IID_IVMRFilterConfig9 = {
    0x5a804648, 0x4f66, 0x4867, {0x9c, 0x43, 0x4f, 0x5c, 0x82, 0x2c, 0xf1, 0xb8}};
const IID IID_IVMRWindowlessControl9 = {
    0x8f537d09, 0xf85e, 0x4414, {0xb2, 0x3b, 0x50, 0x2e, 0x54, 0xc7, 0x99, 0x27}};
const IID IID_IMFGetService = {0xfa993888, 0x4383, 0x415a, {0xa9, 0x30, 0xdd, 0x47, 0x2a, 0x8c, 0xf6, 0xf7}};
const IID IID_IMFVideoDisplayControl = {
    0xa490b1e4, 0xab84, 0x4d31, {0xa1, 0xb2, 0x18, 0x1e, 0x03, 0xb1, 0x07, 0x7a}};

// Looks the code up in a fixed table and falls back to hexadecimal text. Table names stay valid
// for good, but the fallback lives in one buffer per thread: a second unlisted code on the same
// thread overwrites the first, so two such results cannot share one print call.
const char* DShowErrorName(HRESULT hr) {
  struct name_t {
    HRESULT code;
    const char* name;
  };
  static constexpr name_t kNames[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_POINTER, "E_POINTER"},
      {platform::dshow::kNoInterface, "E_NOINTERFACE"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_ABORT, "E_ABORT"},
      {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
      {VFW_E_NOT_FOUND, "VFW_E_NOT_FOUND"},
      {VFW_E_CANNOT_RENDER, "VFW_E_CANNOT_RENDER"},
      {VFW_E_UNKNOWN_FILE_TYPE, "VFW_E_UNKNOWN_FILE_TYPE"},
      {VFW_E_INVALID_FILE_FORMAT, "VFW_E_INVALID_FILE_FORMAT"},
      {VFW_E_NOT_CONNECTED, "VFW_E_NOT_CONNECTED"},
      {VFW_E_WRONG_STATE, "VFW_E_WRONG_STATE"},
      {VFW_E_DUPLICATE_NAME, "VFW_E_DUPLICATE_NAME"},
      {VFW_E_NO_AUDIO_HARDWARE, "VFW_E_NO_AUDIO_HARDWARE"},
  };
  for (const name_t& n : kNames) {
    if (n.code == hr) return n.name;
  }
  thread_local char text[16];
  // Ten characters plus the terminator, such as "0x80040217", fit the 16 bytes.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// *out is cleared before anything can fail, so a caller that passed a valid pointer sees null on
// every error. Aggregation is refused, and an unlisted class yields REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(REFCLSID clsid, IQueryUnknown* outer, DWORD /*context*/, REFIID iid, void** out) {
  using namespace platform::dshow;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IQueryUnknown* object = nullptr;
  if (clsid == CLSID_FilterGraph)
    object = static_cast<IGraphBuilder*>(new filter_graph_t());
  else if (clsid == CLSID_CaptureGraphBuilder2)
    object = new capture_builder_t();
  else if (clsid == CLSID_VideoMixingRenderer9)
    object = static_cast<filter_base_t*>(new video_renderer_t(false));
  else if (clsid == CLSID_EnhancedVideoRenderer)
    object = static_cast<filter_base_t*>(new video_renderer_t(true));
  else if (clsid == CLSID_DSoundRender)
    object = new audio_renderer_t();
  else
    return REGDB_E_CLASSNOTREG;
  // The new object starts with one reference and a successful query adds the caller's. Releasing
  // the first leaves the caller as sole owner; if the interface is not supported, that same
  // release destroys the object.
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

namespace platform::dshow {
namespace {

IDirect3DDevice9* g_render_device = nullptr;
IDirectSound8* g_audio_device = nullptr;
clock_fn g_clock = nullptr;
UINT_PTR g_timer = 0;

// A function-local static, so the list is built on first use whatever the order of static
// initialization.
std::vector<filter_graph_t*>& graphs() {
  static std::vector<filter_graph_t*> list;
  return list;
}

void timer_procedure(HWND, UINT, UINT_PTR, DWORD) { service_graphs(); }

}  // namespace

void set_render_device(IDirect3DDevice9* device) {
  // Device objects go before the pointer changes, while the old device is still the current one.
  // Setting the same device again releases nothing. No reference is taken here, so the device's
  // owner must clear it before destroying it.
  if (device != g_render_device) release_device_objects();
  g_render_device = device;
}
IDirect3DDevice9* render_device() { return g_render_device; }

// Only stores the pointer. An audio renderer reads it in Start when it has no buffer yet, so a
// buffer that already exists stays on the device that made it.
void set_audio_device(IDirectSound8* device) { g_audio_device = device; }
IDirectSound8* audio_device() { return g_audio_device; }

// A running graph's start time was read from the previous clock, so swap clocks only while no
// graph runs.
void set_clock(clock_fn clock) { g_clock = clock; }

double clock_now() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void register_graph(filter_graph_t* graph) { graphs().push_back(graph); }

void unregister_graph(filter_graph_t* graph) {
  auto& list = graphs();
  list.erase(std::remove(list.begin(), list.end(), graph), list.end());
  update_service_timer();
}

// Acts only when the need for a timer changes, so repeated calls are harmless: the first running
// graph creates it, the last one to stop removes it. With no window given, SetTimer picks the id,
// which is kept for KillTimer.
void update_service_timer() {
  const auto& list = graphs();
  const bool any_running =
      std::any_of(list.begin(), list.end(), [](filter_graph_t* g) { return g->running(); });
  if (any_running && !g_timer) {
    g_timer = SetTimer(nullptr, 0, kServiceIntervalMs, timer_procedure);
  } else if (!any_running && g_timer) {
    KillTimer(nullptr, g_timer);
    g_timer = 0;
  }
}

size_t service_graphs() {
  // A graph may be released by what its events cause; walk a copy (kept, so
  // the every-10-ms path does not allocate).
  static std::vector<filter_graph_t*> list;
  list = graphs();
  size_t running = 0;
  for (filter_graph_t* graph : list) {
    const auto& live = graphs();
    // The copy may hold a graph destroyed earlier in this same pass, so its address is looked up
    // in the live list before anything is read through it.
    if (std::find(live.begin(), live.end(), graph) == live.end() || !graph->running()) continue;
    ++running;
    graph->Service();
  }
  return running;
}

void release_device_objects() {
  for (filter_graph_t* graph : graphs()) graph->ReleaseDeviceObjects();
}

}  // namespace platform::dshow
