#include "platform/win32/early_gl_driver.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <future>
#include <iterator>
#include <mutex>

#include "platform/win32/backend/window_internal.h"
#include "platform/win32/video.h"

namespace platform::win32 {
namespace {

// The EGL library and the display the worker initialised; an empty one
// when the system has no EGL or no device took a display.
struct early_display_t {
  void* library = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  PFNEGLTERMINATEPROC terminate = nullptr;

  void release() {
    if (display != EGL_NO_DISPLAY && terminate) terminate(display);
    if (library) dlclose(library);
    *this = {};
  }
};

struct early_state_t {
  std::mutex lock;
  std::future<early_display_t> pending;
  early_display_t made;
};

early_state_t& state() {
  static early_state_t s;
  return s;
}

template <class F>
F find(PFNEGLGETPROCADDRESSPROC get_proc, const char* name) {
  return reinterpret_cast<F>(get_proc(name));
}

// The devices in the order SDL's driver without a display tries them: the
// first whose display initialises is the one it keeps, so the same display
// (the same driver screen) is found initialised when the window comes.
early_display_t load() {
  early_display_t made;
  made.library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!made.library) return made;
  auto get_proc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(made.library, "eglGetProcAddress"));
  const auto query_devices =
      get_proc ? find<PFNEGLQUERYDEVICESEXTPROC>(get_proc, "eglQueryDevicesEXT") : nullptr;
  const auto platform_display =
      get_proc ? find<PFNEGLGETPLATFORMDISPLAYEXTPROC>(get_proc, "eglGetPlatformDisplayEXT") : nullptr;
  const auto initialize = get_proc ? find<PFNEGLINITIALIZEPROC>(get_proc, "eglInitialize") : nullptr;
  made.terminate = get_proc ? find<PFNEGLTERMINATEPROC>(get_proc, "eglTerminate") : nullptr;
  EGLDeviceEXT devices[16];
  EGLint count = 0;
  if (!query_devices || !platform_display || !initialize || !made.terminate ||
      !query_devices(static_cast<EGLint>(std::size(devices)), devices, &count)) {
    made.release();
    return made;
  }
  for (EGLint i = 0; i < count; ++i) {
    EGLDisplay display = platform_display(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
    if (display == EGL_NO_DISPLAY) continue;
    EGLint major = 0, minor = 0;
    if (initialize(display, &major, &minor)) {
      made.display = display;
      return made;
    }
    made.terminate(display);
  }
  made.release();
  return made;
}

// Takes what the worker made, waiting for it; the caller holds the lock.
void settle(std::unique_lock<std::mutex>&) {
  early_state_t& s = state();
  if (s.pending.valid()) s.made = s.pending.get();
}

}  // namespace

void load_gl_driver_early() {
  early_state_t& s = state();
  std::unique_lock guard(s.lock);
  if (s.pending.valid() || s.made.library) return;
  s.pending = std::async(std::launch::async, load);
}

void finish_gl_driver_early() { detail::hand_over_early_gl_driver(VideoHeadless()); }

namespace detail {

void await_early_gl_driver() {
  std::unique_lock guard(state().lock);
  settle(guard);
}

void hand_over_early_gl_driver(bool shared) {
  early_state_t& s = state();
  std::unique_lock guard(s.lock);
  settle(guard);
  if (shared) {
    // EGL has one display per device in a process: the one SDL takes
    // without a display is this one, and ending it here would end SDL's.
    // It is SDL's to end; the library stays loaded for the process.
    s.made = {};
  } else {
    s.made.release();
  }
}

}  // namespace detail
}  // namespace platform::win32
