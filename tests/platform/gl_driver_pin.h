// SDL unloads the GL driver with its last window; what the driver leaves
// behind would then be reported under no module name, out of reach of the
// suppressions file. Tests that open GL windows keep the driver loaded.
#pragma once

#include <dlfcn.h>

inline void pin_gl_driver() {
  static const bool pinned = [] {
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)pinned;
}
