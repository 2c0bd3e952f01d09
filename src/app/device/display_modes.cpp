/*
 * Turns the stored display settings and the modes the Direct3D adapter offers into presentation
 * parameters, and shows them in a settings window. RefreshDisplayModeList drives the work: it
 * fixes the windowed flag first, because the back-buffer format, the depth format and the mode
 * lists all depend on it, then builds the lists, replaces a configured size that is not offered,
 * and selects the matching entry. The results stay in shared globals such as PresentParameters,
 * ScreenWidth, ScreenHeight and SelectedRefreshRate, which are filled even when the window has no
 * resolution list.
 */
#include "app/device/display_modes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/dialogs/dialog_helpers.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_format_name.h"
#include "framework/graphics/graphics_settings.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/dialog.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "plib/system_information.h"

namespace dlg = platform::dialog;

int32_t WheelEnable = main_setting::WheelEnable.initial;
int32_t FieldReduce = 0;
int32_t CharReduce = 0;
// Follows ScreenWidth and ScreenHeight only through RecomputeConfiguredAspect, so each change of
// those two has to be followed by that call.
double ConfiguredAspect = 16.0 / 9.0;
// Direct3D takes 0 as the adapter's default rate. ApplyDisplaySettings uses the value in full
// screen only; RefreshDisplayModeList stores it once an entry matches.
UINT SelectedRefreshRate = 0;
// Filled in window mode too, because DisplayModeLabel looks there to mark window sizes that have
// no full-screen counterpart.
std::vector<D3DDISPLAYMODE> FullScreenModeList;
std::vector<D3DDISPLAYMODE> VisibleModeList;

namespace {

constexpr D3DFORMAT kEnumeratedFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
// Direct3D 9 keeps the major version above the minor one in the low word, so a plain comparison
// orders versions: 3.0 is 0xFFFF0300 and passes, 1.4 is 0xFFFF0104 and does not.
constexpr DWORD kPixelShader20 = 0xFFFF0200;
constexpr float kStandardAspect = 1.7777778f;

// Once the cache is filled the text argument is ignored, so each text needs a cache of its own.
// The caches are static, which keeps the returned reference, and a c_str() taken from it, valid
// after the call.
const std::string& Cp932(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache;
}

// A stored value replaces the variable; an absent one leaves it as it is.
void ReadStoredSetting(const char* name, int32_t* target) {
  DWORD value = 0;
  if (ReadRegistryValue(HKEY_CURRENT_USER, "main", name, &value, 0, nullptr))
    *target = static_cast<int32_t>(value);
}

IDirect3D9* Direct3D() { return g_D3DApp != nullptr ? g_D3DApp->direct3d : nullptr; }

D3DDISPLAYMODE DesktopMode() {
  // These values remain when there is no Direct3D object: the desktop size taken at entry, and a
  // refresh rate of 0 for unknown.
  D3DDISPLAYMODE desktop{static_cast<UINT>(DesktopWidth), static_cast<UINT>(DesktopHeight), 0,
                         D3DFMT_X8R8G8B8};
  if (IDirect3D9* d3d = Direct3D()) d3d->GetAdapterDisplayMode(g_D3DApp->adapter, &desktop);
  return desktop;
}

// The back-buffer format for the presentation's current windowed flag.
D3DFORMAT ChosenBackBufferFormat() {
  // A window takes the desktop's format. Full screen uses 32 bits only when both the setting and
  // the adapter's capability flag allow it, else 16 bits.
  if (PresentParameters.Windowed) return DesktopMode().Format;
  int32_t full_colour = StoredSetting(main_setting::Fullcolor);
  if (g_D3DApp == nullptr || (g_D3DApp->capability_flags & kD3DCapsFullscreenX8R8G8B8) == 0) full_colour = 0;
  return full_colour != 0 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
}

bool SameSize(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  return a.Width == b.Width && a.Height == b.Height;
}

// The stored size is one the window list offers (the back buffer takes
// its size from the selected entry).
bool WindowSizeListed(const std::vector<D3DDISPLAYMODE>& list) {
  // Compared as signed numbers, so a negative stored size matches no entry.
  return std::any_of(list.begin(), list.end(), [](const D3DDISPLAYMODE& m) {
    return static_cast<int32_t>(m.Width) == ScreenWidth && static_cast<int32_t>(m.Height) == ScreenHeight;
  });
}

// The listed mode closest to the stored size (the first of equals).
const D3DDISPLAYMODE* NearestMode(const std::vector<D3DDISPLAYMODE>& list) {
  const D3DDISPLAYMODE* best = nullptr;
  int64_t best_distance = INT64_MAX;
  for (const D3DDISPLAYMODE& m : list) {
    // Sums the differences in both directions, in 64 bits so that an extreme stored value cannot
    // overflow. For a stored 1000 x 700, 1280 x 720 is 280 + 20 = 300 away and 1024 x 768 is 24 +
    // 68 = 92, so the latter wins. The result is null only for an empty list.
    const int64_t distance = std::abs(static_cast<int64_t>(m.Width) - ScreenWidth) +
                             std::abs(static_cast<int64_t>(m.Height) - ScreenHeight);
    if (distance < best_distance) {
      best = &m;
      best_distance = distance;
    }
  }
  return best;
}

void SetCheck(HWND window, int id, bool checked, bool enabled) {
  CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
  dlg::EnableWindow(GetDlgItem(window, id), enabled ? TRUE : FALSE);
}

}  // namespace

int DisplayFormatBits(D3DFORMAT format) {
  int bits = 0;
  D3DFormatName(format, &bits);
  return bits;
}

const char* NoDisplayModeText() {
  static std::string cache;
  return Cp932("対応している解像度がありません。", cache).c_str();
}

void RecomputeConfiguredAspect() {
  // A height of 0 would divide by zero, so the logical aspect stands in.
  ConfiguredAspect = ScreenHeight != 0 ? static_cast<double>(ScreenWidth) / ScreenHeight : LetterboxAspect;
}

// Relies on Windowed being set already. The back-buffer format is settled first because the depth
// and multisample checks below are made against it. Without a Direct3D object no check succeeds,
// which leaves D15S1 as the depth format and no multisampling.
void ApplyDisplaySettings() {
  D3DPRESENT_PARAMETERS& p = PresentParameters;
  const D3DFORMAT format = ChosenBackBufferFormat();
  p.BackBufferFormat = format;
  IDirect3D9* d3d = Direct3D();
  const UINT adapter = g_D3DApp != nullptr ? g_D3DApp->adapter : 0;
  const D3DDEVTYPE type = g_D3DApp != nullptr ? g_D3DApp->device_type : D3DDEVTYPE_HAL;
  if (p.EnableAutoDepthStencil) {
    auto matches = [&](D3DFORMAT depth) {
      return d3d != nullptr && SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, format, format, depth));
    };
    // A stored 0 means no preference. The first format that matches is taken, in the order stored,
    // D24S8, D24X4S4; each named candidate has stencil bits.
    const auto stored = static_cast<D3DFORMAT>(ReadMainSetting("DepthFormat", 0));
    if (stored != 0 && matches(stored))
      p.AutoDepthStencilFormat = stored;
    else if (matches(D3DFMT_D24S8))
      p.AutoDepthStencilFormat = D3DFMT_D24S8;
    else if (matches(D3DFMT_D24X4S4))
      p.AutoDepthStencilFormat = D3DFMT_D24X4S4;
    else
      p.AutoDepthStencilFormat = D3DFMT_D15S1;
  }
  // Direct3D 9 requires a refresh rate of 0 for a windowed device.
  p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : SelectedRefreshRate;
  p.PresentationInterval =
      StoredSetting(main_setting::Vsync) != 0 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  bool keep = false;
  // Direct3D 9 allows multisampling only with the discard swap effect, and the back buffer and the
  // depth buffer must both support the same type. If one of these conditions fails, the type falls
  // back to none.
  if (p.SwapEffect == D3DSWAPEFFECT_DISCARD && d3d != nullptr) {
    keep = SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, type, format, p.Windowed, p.MultiSampleType,
                                                     nullptr)) &&
           SUCCEEDED(d3d->CheckDeviceMultiSampleType(adapter, type, p.AutoDepthStencilFormat, p.Windowed,
                                                     p.MultiSampleType, nullptr));
  }
  if (!keep) p.MultiSampleType = D3DMULTISAMPLE_NONE;
}

void EnumerateDisplayModes(const D3DDISPLAYMODE& desktop, std::vector<D3DDISPLAYMODE>& list, bool windowed) {
  list.clear();
  // ChosenBackBufferFormat reads the shared flag, so it is switched to the mode being listed for
  // that one call and put back at once. This lets the full-screen list be built while the
  // presentation is windowed.
  const BOOL was_windowed = PresentParameters.Windowed;
  PresentParameters.Windowed = windowed ? TRUE : FALSE;
  const D3DFORMAT back_buffer = ChosenBackBufferFormat();
  PresentParameters.Windowed = was_windowed;
  IDirect3D9* d3d = Direct3D();
  if (d3d == nullptr) return;
  for (D3DFORMAT format : kEnumeratedFormats) {
    const UINT count = d3d->GetAdapterModeCount(g_D3DApp->adapter, format);
    for (UINT i = 0; i < count; ++i) {
      D3DDISPLAYMODE mode{};
      if (FAILED(d3d->EnumAdapterModes(g_D3DApp->adapter, format, i, &mode))) continue;
      // A window must be smaller than the desktop in both directions: on 1920 x 1080, 1600 x 900
      // stays while 1600 x 1080 is dropped for its height.
      if (windowed && (mode.Width >= desktop.Width || mode.Height >= desktop.Height)) continue;
      if (mode.Width < 800 || mode.Height < 600) continue;
      // Both formats are enumerated but only the back buffer's own is kept. The selection in
      // RefreshDisplayModeList compares formats again and depends on this.
      if (mode.Format != back_buffer) continue;
      // The adapter reports a size once per refresh rate. A window has no rate of its own, so each
      // size is listed once; full screen keeps every rate as a separate entry.
      if (windowed &&
          std::any_of(list.begin(), list.end(), [&](const D3DDISPLAYMODE& m) { return SameSize(m, mode); }))
        continue;
      list.push_back(mode);
    }
  }
}

bool DisplayModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  const int bits_a = DisplayFormatBits(a.Format);
  const int bits_b = DisplayFormatBits(b.Format);
  if (bits_a != bits_b) return bits_a < bits_b;
  auto scale = [](const D3DDISPLAYMODE& m) {
    // How far the 1280 x 720 layout can be enlarged to fit, in ten-thousandths. 1366 x 768 gives
    // min(1.0672, 1.0667), so 10666. Truncating to an integer makes ties exact, whereas comparing
    // with a tolerance could break the consistent order a sort needs.
    return static_cast<int64_t>(std::min(m.Width / 1280.0, m.Height / 720.0) * 10000.0);
  };
  const int64_t scale_a = scale(a);
  const int64_t scale_b = scale(b);
  if (scale_a != scale_b) return scale_a < scale_b;
  // Within one scale a mode no larger in either direction comes first. Two
  // modes that are each smaller in one direction (1280 x 1024 against
  // 1440 x 720) would then both come first, which no sort may be given: the
  // narrower one goes first, so that every list has one order.
  if (a.Width != b.Width) return a.Width < b.Width;
  if (a.Height != b.Height) return a.Height < b.Height;
  return a.RefreshRate < b.RefreshRate;
}

std::string DisplayModeLabel(const D3DDISPLAYMODE& mode, bool windowed,
                             const std::vector<D3DDISPLAYMODE>& full_screen_modes) {
  static std::string no_full_screen, wider, taller;
  char text[256];
  // A display that does not tell its refresh rate reports 0: the size alone.
  if (windowed || mode.RefreshRate == 0)
    std::snprintf(text, sizeof text, "%4d x %4d", mode.Width, mode.Height);
  else
    std::snprintf(text, sizeof text, "%4d x %4d %dHz", mode.Width, mode.Height, mode.RefreshRate);
  std::string label = text;
  if (windowed && std::none_of(full_screen_modes.begin(), full_screen_modes.end(),
                               [&](const D3DDISPLAYMODE& m) { return SameSize(m, mode); }))
    label += Cp932("（フルスクリーン不可）", no_full_screen);
  // The tolerance of 0.01 absorbs sizes that are nearly 16:9. 1366 x 768 is 1.7786 and gets no
  // note, 1440 x 720 is 2.0 and is marked wider, 1280 x 800 is 1.6 and is marked taller.
  const float ratio = static_cast<float>(mode.Width) / static_cast<float>(mode.Height);
  if (ratio - kStandardAspect > 0.01f)
    label += Cp932("（標準より横に長い）", wider);
  else if (ratio - kStandardAspect < -0.01f)
    label += Cp932("（標準より縦に長い）", taller);
  return label;
}

D3DDISPLAYMODE LargerFullScreenMode(const std::vector<D3DDISPLAYMODE>& modes, int32_t width, int32_t height,
                                    const D3DDISPLAYMODE& desktop) {
  int32_t chosen_width = 0, chosen_height = 0;
  UINT rate = 0;
  for (const D3DDISPLAYMODE& m : modes) {
    const auto w = static_cast<int32_t>(m.Width);
    const auto h = static_cast<int32_t>(m.Height);
    // A mode replaces the choice while the choice is still short of the wanted size in a direction
    // and the mode is larger in that direction. For 1300 x 700 and the list 800 x 600, 1280 x 720,
    // 1366 x 768, 1920 x 1080, the choice climbs to 1366 x 768 and stops. The outcome depends on
    // the list's order, and among equal sizes the first one's rate stays.
    if ((chosen_width < width && w > chosen_width) || (chosen_height < height && h > chosen_height)) {
      chosen_width = w;
      chosen_height = h;
      rate = m.RefreshRate;
    }
  }
  // Reached with an empty list, or when the wanted width and height are both 0 or less, since
  // nothing is then chosen. The desktop's size is returned with rate 0.
  if (chosen_width <= 0 || chosen_height <= 0) return {desktop.Width, desktop.Height, 0, desktop.Format};
  return {static_cast<UINT>(chosen_width), static_cast<UINT>(chosen_height), rate, desktop.Format};
}

void RefreshDisplayModeList(HWND window) {
  D3DPRESENT_PARAMETERS& p = PresentParameters;
  const DWORD device_type = ReadMainSetting("DevType", D3DDEVTYPE_HAL);
  const bool have_device =
      g_D3DApp != nullptr && g_D3DApp->direct3d != nullptr &&
      SUCCEEDED(g_D3DApp->CheckDevice(g_D3DApp->adapter, static_cast<D3DDEVTYPE>(device_type)));
  // Without a usable device no capability counts: the hardware cursor and the shaders are switched
  // off and their boxes disabled, and the windowed flag comes out false whatever the setting says.
  const DWORD flags = have_device ? g_D3DApp->capability_flags : 0;
  const D3DCAPS9* caps = have_device ? &g_D3DApp->caps : nullptr;

  // 2-6: mode, sync and the device-dependent switches.
  p.Windowed =
      (flags & kD3DCapsWindowedDesktop) != 0 && StoredSetting(main_setting::Fullscreen) == 0 ? TRUE : FALSE;
  p.PresentationInterval =
      StoredSetting(main_setting::Vsync) != 0 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  const bool colour_cursor = caps != nullptr && (caps->CursorCaps & D3DCURSORCAPS_COLOR) != 0;
  ReadSetting(main_setting::HWCursor);
  // Has to follow the read, which would otherwise bring the stored value back. Only the variable
  // changes here, not the stored setting.
  if (!colour_cursor) HWCursor = 0;
  const bool shaders_possible = caps != nullptr && caps->PixelShaderVersion >= kPixelShader20;
  ReadSetting(main_setting::ShaderEnable);
  if (ShaderEnable != 0) ShaderEnable = shaders_possible ? 1 : 0;
  ReadSetting(main_setting::WheelEnable);
  // Needs the windowed flag set above, and provides the BackBufferFormat that the full-colour box,
  // an added standard size and the final selection use.
  ApplyDisplaySettings();

  // 7-8: the check boxes (a window without them ignores these calls).
  const bool can_disable_composition = CanDisableDesktopComposition();
  const bool vista_or_later = (CollectSystemInformation().os_flags & OS_VISTA_OR_LATER) != 0;
  SetCheck(window, IDC_ENV_FULLSCREEN, !p.Windowed, (flags & kD3DCapsWindowedDesktop) != 0);
  SetCheck(window, IDC_ENV_FULLCOLOR, DisplayFormatBits(p.BackBufferFormat) > 16,
           !p.Windowed && (flags & kD3DCapsFullscreenX8R8G8B8) != 0);
  SetCheck(window, IDC_ENV_VSYNC, p.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT, true);
  SetCheck(window, IDC_ENV_HWCURSOR, HWCursor != 0, colour_cursor);
  SetCheck(window, IDC_ENV_SHADER, ShaderEnable != 0, shaders_possible);
  CheckDlgButton(window, IDC_ENV_WHEEL, WheelEnable != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, IDC_ENV_MIPMAP, MipMap != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The box is worded the other way round from the setting: it is checked when DwmComposition is
  // 0.
  SetCheck(window, IDC_ENV_NO_COMPOSITION, can_disable_composition && AppSettings.DwmComposition == 0,
           can_disable_composition);
  CheckDlgButton(window, IDC_ENV_MOVIE_SKIP, AppSettings.MovieSkip != 0 ? BST_CHECKED : BST_UNCHECKED);
  const bool new_movie = AppSettings.EvrMode2 != 0 ? AppSettings.EvrMode2 > 0 : vista_or_later;
  CheckDlgButton(window, IDC_ENV_NEW_MOVIE, new_movie ? BST_CHECKED : BST_UNCHECKED);

  // 9: the desktop and the configured size.
  const D3DDISPLAYMODE desktop = DesktopMode();
  const DWORD stored_rate = ReadMainSetting("RefreshRate", 0);
  ReadStoredSetting("ScreenWidth", &ScreenWidth);
  ReadStoredSetting("ScreenHeight", &ScreenHeight);
  RecomputeConfiguredAspect();
  // A stored rate counts only in full screen; 0 stands for none stored and gives the desktop's
  // rate.
  UINT wanted_rate = p.Windowed || stored_rate == 0 ? desktop.RefreshRate : stored_rate;

  // 10: both lists.
  HWND list = GetDlgItem(window, IDC_ENV_RESOLUTION);
  if (list != nullptr) dlg::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  EnumerateDisplayModes(desktop, FullScreenModeList, false);
  if (p.Windowed)
    EnumerateDisplayModes(desktop, VisibleModeList, true);
  else
    VisibleModeList = FullScreenModeList;

  if (p.Windowed) {
    // 11: the window mode always offers the standard size, or 800 x 600 on
    // a desktop too small for it.
    const bool has_standard =
        std::any_of(VisibleModeList.begin(), VisibleModeList.end(),
                    [](const D3DDISPLAYMODE& m) { return m.Width == 1280 && m.Height == 720; });
    // The size can be missing although it fits: on a 1280 x 720 desktop the enumeration drops it
    // for not being smaller than the desktop. The added entry carries the current back-buffer
    // format, so the selection below can match it.
    if (!has_standard) {
      const bool fits = desktop.Width >= 1280 && desktop.Height >= 720;
      VisibleModeList.push_back({fits ? 1280u : 800u, fits ? 720u : 600u, wanted_rate, p.BackBufferFormat});
      if (!fits && (ScreenWidth >= 1280 || ScreenHeight >= 720)) {
        ScreenWidth = 800;
        ScreenHeight = 600;
        RecomputeConfiguredAspect();
      }
    }
    // A stored size the list does not offer is not used. One as large as
    // the desktop takes the standard size and keeps it, as leaving full
    // screen does; any other (none, negative, simply not a mode) becomes
    // the nearest offered one, in memory only.
    const bool standard_fits = desktop.Width >= 1280 && desktop.Height >= 720;
    // Reaching the desktop in one direction is enough. The comparison is made in signed 64 bits
    // because against an unsigned width a stored -1 would turn into a huge number and be taken for
    // an oversized window.
    if (!WindowSizeListed(VisibleModeList) && standard_fits &&
        (ScreenWidth >= static_cast<int64_t>(desktop.Width) ||
         ScreenHeight >= static_cast<int64_t>(desktop.Height))) {
      LogPrintf("Display: the stored window size %d x %d is out of range; 1280 x 720 is used and stored",
                ScreenWidth, ScreenHeight);
      WriteRegistryDword(1280, "main", "ScreenWidth");
      WriteRegistryDword(720, "main", "ScreenHeight");
      ScreenWidth = 1280;
      ScreenHeight = 720;
      RecomputeConfiguredAspect();
    }
    // Tested again because the step above may have settled the matter: 1280 x 720 is in the list
    // by then. The list holds at least the standard entry, so a nearest mode is found.
    if (!WindowSizeListed(VisibleModeList)) {
      if (const D3DDISPLAYMODE* nearest = NearestMode(VisibleModeList)) {
        LogPrintf("Display: the stored window size %d x %d is out of range; %u x %u is used", ScreenWidth,
                  ScreenHeight, nearest->Width, nearest->Height);
        ScreenWidth = static_cast<int32_t>(nearest->Width);
        ScreenHeight = static_cast<int32_t>(nearest->Height);
        RecomputeConfiguredAspect();
      }
    }
  } else {
    // 12: a configured mode the adapter lacks becomes the nearest larger one.
    const bool offered =
        std::any_of(VisibleModeList.begin(), VisibleModeList.end(), [&](const D3DDISPLAYMODE& m) {
          // The refresh rate has to match as well, so a size offered only at other rates counts as
          // not offered.
          return static_cast<int32_t>(m.Width) == ScreenWidth &&
                 static_cast<int32_t>(m.Height) == ScreenHeight && m.RefreshRate == wanted_rate;
        });
    if (!offered) {
      const D3DDISPLAYMODE chosen = LargerFullScreenMode(VisibleModeList, ScreenWidth, ScreenHeight, desktop);
      const auto width = static_cast<int32_t>(chosen.Width);
      const auto height = static_cast<int32_t>(chosen.Height);
      const UINT rate = chosen.RefreshRate;
      LogPrintf("Display: the stored full-screen mode %d x %d %uHz is not offered; %d x %d %uHz is used",
                ScreenWidth, ScreenHeight, wanted_rate, width, height, rate);
      ScreenWidth = width;
      ScreenHeight = height;
      RecomputeConfiguredAspect();
      // The rate must change together with the size, or the selection below would look for a pair
      // the list does not hold.
      wanted_rate = rate;
    }
  }

  // 13-15: sorted items, the configured one selected.
  std::stable_sort(VisibleModeList.begin(), VisibleModeList.end(), DisplayModeLess);
  // The entry matching the configured size, format and, in full screen, rate also supplies the
  // back-buffer size and SelectedRefreshRate. When none matches, those keep their earlier values.
  for (size_t i = 0; i < VisibleModeList.size(); ++i) {
    const D3DDISPLAYMODE& m = VisibleModeList[i];
    LRESULT item = CB_ERR;
    if (list != nullptr) {
      const std::string label = DisplayModeLabel(m, p.Windowed != FALSE, FullScreenModeList);
      // The index comes from the control's answer rather than from i, since a combo box that sorts
      // its items may put the label elsewhere.
      item = dlg::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    const bool selected = static_cast<int32_t>(m.Width) == ScreenWidth &&
                          static_cast<int32_t>(m.Height) == ScreenHeight && m.Format == p.BackBufferFormat &&
                          (p.Windowed || m.RefreshRate == wanted_rate);
    if (!selected) continue;
    if (list != nullptr) dlg::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    p.BackBufferWidth = static_cast<UINT>(ScreenWidth);
    p.BackBufferHeight = static_cast<UINT>(ScreenHeight);
    p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : wanted_rate;
    SelectedRefreshRate = wanted_rate;
  }
  if (list != nullptr) {
    FitComboDropWidth(list);
    // Happens only in full screen, as window mode adds an entry itself. Item 0 is then a message
    // with no entry of VisibleModeList behind it.
    if (VisibleModeList.empty()) {
      dlg::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NoDisplayModeText()));
      dlg::SendMessageA(list, CB_SETCURSEL, 0, 0);
    }
  }

  // 16.
  ReadStoredSetting("FieldReduce", &FieldReduce);
  ReadStoredSetting("CharReduce", &CharReduce);
}
