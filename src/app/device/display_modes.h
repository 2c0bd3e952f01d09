// The display mode the game will start in, decided before the device exists:
// the resolutions offered by the launcher's environment page, the configured
// mode when the stored one is not offered, the labels of the list, the
// page's check boxes from what the device supports, and the stored colour
// depth, depth buffer, refresh rate, vertical sync and multisampling put into
// the presentation parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/graphics_settings.h"
#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9types.h"
#include "plib/setting.h"

// Controls of the environment page these routines fill when the window has them.
constexpr int IDC_ENV_FULLSCREEN = 1069;
constexpr int IDC_ENV_FULLCOLOR = 1070;
constexpr int IDC_ENV_RESOLUTION = 1071;
constexpr int IDC_ENV_VSYNC = 1075;
constexpr int IDC_ENV_SHADER = 1076;
constexpr int IDC_ENV_HWCURSOR = 1077;
constexpr int IDC_ENV_MIPMAP = 1078;
constexpr int IDC_ENV_NO_COMPOSITION = 1079;
constexpr int IDC_ENV_WHEEL = 1081;
constexpr int IDC_ENV_MOVIE_SKIP = 1082;
constexpr int IDC_ENV_NEW_MOVIE = 1083;

// Process-wide settings these routines keep in memory ("HWCursor" is the
// cursor's, "MipMap" the graphics code's, "MovieSkip", "EvrMode2" and
// "DwmComposition" live in AppSettings).
// "ShaderEnable" lives with the graphics code (graphics_settings.h).
extern int32_t WheelEnable;  // "WheelEnable"
namespace main_setting {
inline constexpr setting_t WheelEnable{"WheelEnable", &::WheelEnable, 1, 0, 1};
}  // namespace main_setting
extern int32_t FieldReduce;  // "FieldReduce", default 0
extern int32_t CharReduce;   // "CharReduce", default 0
// ScreenWidth / ScreenHeight as a double; the logical 16 / 9 when the height is 0.
extern double ConfiguredAspect;
// The refresh rate of the selected mode (the desktop's in the window mode).
extern UINT SelectedRefreshRate;

// The modes the adapter offers in full screen for the chosen back-buffer
// format, and the entries of the resolution list in its order (the list whose
// emptiness the launcher warns about).
extern std::vector<D3DDISPLAYMODE> FullScreenModeList;
extern std::vector<D3DDISPLAYMODE> VisibleModeList;

void RecomputeConfiguredAspect();

// Reads the display settings, updates PresentParameters, rebuilds both lists
// and, on a window that has the environment page's controls, fills the
// resolution list and sets the check boxes. Without a Direct3D object both
// lists are empty.
void RefreshDisplayModeList(HWND window);
// Fills the colour, depth, refresh, interval and multisample members of
// PresentParameters from the stored settings.
void ApplyDisplaySettings();
// Refills `list` with the adapter's modes of the back-buffer format the
// windowed flag gives, at least 800 x 600; in the window mode smaller than the
// desktop and without repeated sizes.
void EnumerateDisplayModes(const D3DDISPLAYMODE& desktop, std::vector<D3DDISPLAYMODE>& list, bool windowed);
// The order of the resolution list: colour depth, scale against 1280 x 720,
// size (width, then height), refresh rate. A strict weak order.
bool DisplayModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);
// The mode chosen for a full-screen size the adapter lacks: walking `modes`
// in their order, one replaces the choice while the choice is narrower or
// lower than width x height and the mode is wider or taller than the choice;
// the desktop's size (rate 0) when nothing was chosen.
D3DDISPLAYMODE LargerFullScreenMode(const std::vector<D3DDISPLAYMODE>& modes, int32_t width, int32_t height,
                                    const D3DDISPLAYMODE& desktop);
// The text of a resolution list item (code page 932).
std::string DisplayModeLabel(const D3DDISPLAYMODE& mode, bool windowed,
                             const std::vector<D3DDISPLAYMODE>& full_screen_modes);
// The item shown when no mode is offered (code page 932).
const char* NoDisplayModeText();
// Bits per pixel of a format (0 when unknown).
int DisplayFormatBits(D3DFORMAT format);
