// DirectShow: the filter graph, its control, events, seeking and basic video
// and audio, the capture graph builder used to connect a file's streams, and
// the two video renderers' window controls, as the game uses them.
//
// A graph here plays one file: the file's source filter decodes with FFmpeg,
// its video goes to a renderer that draws into the Direct3D device's back
// buffer in the destination rectangle it is given, and its audio goes to a
// streaming DirectSound buffer. Running graphs are serviced on the thread that
// pumps the window timers (the main loop): decoding, drawing, audio feeding
// and the completion event all happen there, so nothing crosses threads.
#pragma once

#include <cstdint>

#include "platform/base/com_object.h"
#include "platform/base/guid.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

struct HDC__;
using HDC = HDC__*;

// ---- Basics ----

using REFCLSID = const GUID&;
using CLSID = GUID;
using OAHWND = LONG_PTR;
using OAFilterState = LONG;
using REFERENCE_TIME = LONGLONG;  // 100 ns units

constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The interface base with queries; the platform's IUnknown only counts.
struct IQueryUnknown : IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;

 protected:
  ~IQueryUnknown() override = default;
};

// ---- Results ----
// (E_NOINTERFACE, 0x80004002, answers a query for an interface an object
// lacks; it is declared with the input layer's results.)

constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = static_cast<HRESULT>(0x80040240u);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x80040241u);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227u);
constexpr HRESULT VFW_E_DUPLICATE_NAME = static_cast<HRESULT>(0x8004020Cu);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = static_cast<HRESULT>(0x80040256u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

// The symbolic name of a result ("VFW_E_NOT_FOUND", "E_FAIL"); codes without a
// name come back as "0x%08X" text in a buffer of the calling thread.
const char* DShowErrorName(HRESULT hr);

// ---- Events ----

constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;

// ---- Class and interface identifiers ----

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_CaptureGraphBuilder2;
extern const CLSID CLSID_VideoMixingRenderer9;
extern const CLSID CLSID_EnhancedVideoRenderer;
extern const CLSID CLSID_DSoundRender;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID MR_VIDEO_RENDER_SERVICE;

extern const IID IID_IUnknown;
extern const IID IID_IBaseFilter;
extern const IID IID_IGraphBuilder;
extern const IID IID_ICaptureGraphBuilder2;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEventEx;
extern const IID IID_IMediaSeeking;
extern const IID IID_IBasicVideo;
extern const IID IID_IBasicAudio;
extern const IID IID_IVMRFilterConfig9;
extern const IID IID_IVMRWindowlessControl9;
extern const IID IID_IMFGetService;
extern const IID IID_IMFVideoDisplayControl;

// ---- The graph ----

struct IBaseFilter : IQueryUnknown {
 protected:
  ~IBaseFilter() override = default;
};

struct IGraphBuilder : IQueryUnknown {
  // The graph keeps a reference; names are unique within a graph.
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  // Opens the file (VFW_E_NOT_FOUND when it cannot be read,
  // VFW_E_UNKNOWN_FILE_TYPE when it holds no playable stream) and adds its
  // source filter under `name` (the path when null).
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** out) = 0;

 protected:
  ~IGraphBuilder() override = default;
};

struct ICaptureGraphBuilder2 : IQueryUnknown {
  virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
  // Connects the source's stream of `type` (video when null) to `sink`; a
  // null sink for audio means the default audio renderer, which is added to
  // the graph. VFW_E_CANNOT_RENDER when the source has no such stream.
  virtual HRESULT RenderStream(const GUID* category, const GUID* type, IQueryUnknown* source,
                               IBaseFilter* intermediate, IBaseFilter* sink) = 0;

 protected:
  ~ICaptureGraphBuilder2() override = default;
};

struct IMediaControl : IQueryUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  // Stops where it is; the next Run goes on from there.
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG timeout_ms, OAFilterState* state) = 0;

 protected:
  ~IMediaControl() override = default;
};

struct IMediaEventEx : IQueryUnknown {
  // E_ABORT when no event is queued (waiting is not supported: the events
  // come from the thread that services the graph).
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout_ms) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
  // Each queued event posts `message` (wParam 0, lParam `instance`) to the
  // window; window 0 turns the notification off.
  virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) = 0;

 protected:
  ~IMediaEventEx() override = default;
};

constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;

struct IMediaSeeking : IQueryUnknown {
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* position) = 0;
  // Only absolute positioning of the current position is supported.
  virtual HRESULT SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop, DWORD stop_flags) = 0;

 protected:
  ~IMediaSeeking() override = default;
};

struct IBasicVideo : IQueryUnknown {
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;

 protected:
  ~IBasicVideo() override = default;
};

struct IBasicAudio : IQueryUnknown {
  // Hundredths of a decibel, -10,000 (silent) to 0 (full).
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual HRESULT get_Volume(LONG* volume) = 0;

 protected:
  ~IBasicAudio() override = default;
};

// ---- Video mixing renderer 9 ----

constexpr DWORD VMR9Mode_Windowed = 0x1;
constexpr DWORD VMR9Mode_Windowless = 0x2;

struct IVMRFilterConfig9 : IQueryUnknown {
  virtual HRESULT SetRenderingMode(DWORD mode) = 0;

 protected:
  ~IVMRFilterConfig9() override = default;
};

struct IVMRWindowlessControl9 : IQueryUnknown {
  // VFW_E_NOT_CONNECTED before a stream is connected.
  virtual HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* aspect_x, LONG* aspect_y) = 0;
  virtual HRESULT SetVideoPosition(const RECT* source, const RECT* destination) = 0;
  virtual HRESULT SetClippingWindow(HWND window) = 0;
  virtual HRESULT RepaintVideo(HWND window, HDC dc) = 0;

 protected:
  ~IVMRWindowlessControl9() override = default;
};

// ---- Enhanced video renderer ----

struct MFVideoNormalizedRect {
  float left;
  float top;
  float right;
  float bottom;
};

struct IMFGetService : IQueryUnknown {
  virtual HRESULT GetService(REFGUID service, REFIID iid, void** out) = 0;

 protected:
  ~IMFGetService() override = default;
};

struct IMFVideoDisplayControl : IQueryUnknown {
  virtual HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspect) = 0;
  virtual HRESULT SetVideoWindow(HWND window) = 0;
  // The source rectangle is normalised to the video size (0..1).
  virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) = 0;
  virtual HRESULT RepaintVideo() = 0;

 protected:
  ~IMFVideoDisplayControl() override = default;
};

// ---- Creation ----

// Makes the graph, the capture graph builder, the two video renderers and the
// default audio renderer. Aggregation is not supported.
HRESULT CoCreateInstance(REFCLSID clsid, IQueryUnknown* outer, DWORD context, REFIID iid, void** out);
