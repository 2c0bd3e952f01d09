// Device contexts another layer hands out (a dialog's painting contexts): the
// colour and background calls of the GDI face pass them on to that layer.
#pragma once

#include "platform/gdiplus/gdi.h"

namespace platform::gdiplus {

struct foreign_dc_calls_t {
  COLORREF (*set_text_color)(HDC dc, COLORREF color) = nullptr;
  COLORREF (*set_bk_color)(HDC dc, COLORREF color) = nullptr;
  int (*set_bk_mode)(HDC dc, int mode) = nullptr;
};

// Calls for contexts this layer did not make; one layer registers them.
void SetForeignDcCalls(const foreign_dc_calls_t& calls);

}  // namespace platform::gdiplus
