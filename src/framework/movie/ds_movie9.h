// The movie player: one movie file at a time played in the main window
// through a filter graph, its video drawn by the EVR or, when that is not
// allowed or fails, the VMR9 in windowless mode, its audio through the
// default audio renderer. The scenario opens, plays, polls and stops it; the
// window procedure routes the graph's event message and repaints.
#pragma once

#include <cstdint>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "platform/dshow/dshow.h"

// The message the graph posts to the notification window for its events.
constexpr UINT kMovieEventMessage = 1115;

// Receives each event code; 0 ends the handling of the pending events.
using movie_event_callback_t = int32_t (*)(LONG code);

struct DSMovie9 {
  HWND window = nullptr;  // notification window
  int32_t reserved = 0;
  int32_t playing = 0;
  movie_event_callback_t event_callback = nullptr;
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaSeeking* seeking = nullptr;
  IMediaEventEx* events = nullptr;
  IVMRWindowlessControl9* vmr_control = nullptr;  // VMR9 only
  IMFGetService* evr_service = nullptr;           // EVR only
  IMFVideoDisplayControl* evr_display = nullptr;  // EVR only
  IQueryUnknown* extra = nullptr;                 // released at close when set
  IBasicVideo* basic_video = nullptr;
  IBasicAudio* basic_audio = nullptr;
  IBaseFilter* source = nullptr;
  ICaptureGraphBuilder2* capture_builder = nullptr;

  DSMovie9() = default;
  ~DSMovie9() { Close(); }
  DSMovie9(const DSMovie9&) = delete;
  DSMovie9& operator=(const DSMovie9&) = delete;

  // `path` is code-page 932 text; a null window means the foreground window.
  // Tries the EVR, then the VMR9.
  HRESULT Open(const char* path, HWND window);
  HRESULT OpenVMR9(const wchar_t* path, HWND window);
  HRESULT OpenEVR(const wchar_t* path, HWND window);
  // Stops and releases everything; the movie can be opened again.
  void Close();

  // Runs the current movie's graph and sets its playing flag. A movie without
  // a graph (its open failed) returns 1 and stays not playing, so whoever
  // waits for it goes on. E_FAIL without a current movie.
  static HRESULT Play();
  // Redraws the current movie's frame, for its notification window only.
  static HRESULT Repaint(HWND window, HDC dc);
  // Drains the movie's graph events.
  static HRESULT HandleEvents(DSMovie9* movie);
  // The current movie's volume in hundredths of a decibel (0 full, -10,000
  // silent); 0 without a movie or audio.
  static HRESULT SetVolume(LONG volume);

 private:
  HRESULT RenderFile(const wchar_t* path, IBaseFilter* renderer);
  HRESULT AttachEvents(HWND window);
};

// The source and destination rectangles of a native_width x native_height
// picture (aspect_x : aspect_y) in a client_width x client_height window:
// fitted to the height or the width, centred, in integer steps.
void FitMovieRectangles(LONG native_width, LONG native_height, LONG aspect_x, LONG aspect_y,
                        LONG client_width, LONG client_height, RECT* source, RECT* destination);

// What the movie player needs of the shell, which fills it at start-up; a
// null entry takes the default given.
struct movie_display_hooks_t {
  // The window movies play in (default: the Direct3D application's window).
  HWND (*main_window)() = nullptr;
  // The main window has the windowed style (default: the device presents
  // windowed, or there is no device).
  bool (*windowed)() = nullptr;
  // Switches the display mode (1 exclusive full screen, 2 the borderless
  // desktop-size window); `size_changed` receives whether the back-buffer
  // size changed (default: no switch).
  bool (*switch_display_mode)(int mode, bool* size_changed) = nullptr;
  // Monitors on the desktop (default 1).
  int (*monitor_count)() = nullptr;
};
extern movie_display_hooks_t MovieDisplayHooks;

// Movies may use the EVR (set at start-up and by the launcher from
// "EvrMode2").
extern bool MovieEvrAllowed;
// The display was switched from exclusive full screen for the movie.
extern bool MovieModeActive;

// The current movie, or null.
DSMovie9* CurrentMovie();
// The movie whose notification window this is, or null (the window
// procedure routes kMovieEventMessage with it).
DSMovie9* FindMovieByWindow(HWND window);

// Replaces any current movie with a new one opened on the main window,
// switching a full-screen display to the desktop-size window first when the
// EVR is allowed or the desktop has several monitors. The new movie stays
// current even when the open fails (it is then not playing).
HRESULT OpenMovie(const char* path);
// Closes and deletes the current movie; switches back to exclusive full
// screen when the display was switched for it.
void StopMovie();
bool IsMoviePlaying();
