/*
 * Writes the scene rectangle of render target 0 to a picture file. SaveScreenshot settles the path
 * first, from the caller's buffer or from the user folder and the local time, then completes the
 * extension, makes the folder and hands the surface to D3DX. ScreenshotFolder serves code that
 * needs the same folder as a host path.
 */
#include "app/frame/screenshot.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/files.h"
#include "platform/base/path_map.h"
#include "platform/base/text_codec.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/log.h"
#include "plib/resource_path.h"

const wchar_t* CaptureExtension(DWORD format) {
  switch (format) {
    case 0:
      return L".bmp";
    case 1:
      return L".jpg";
    case 3:
      return L".png";
    case 4:
      return L".dds";
    case 6:
      return L".dib";
    default:
      return L".";
  }
}

std::wstring ScreenshotPathFor(const wchar_t* folder, const std::tm& t) {
  wchar_t name[64];
  // tm_year counts from 1900 and tm_mon from 0, so a tm_year of 124 and a tm_mon of 2 print as 24
  // and 03.
  std::swprintf(name, std::size(name), L"\\%02d%02d%02d_%02d%02d%02d", (t.tm_year + 1900) % 100, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return std::wstring(folder ? folder : L"") + name;
}

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// True when the last path component has a dot.
bool has_extension(const std::wstring& path) {
  // The index runs one past the character it tests, so the unsigned count stops at 0 without
  // wrapping. In "a.b\shot" the backslash is met before the dot, and the result is false.
  for (size_t i = path.size(); i > 0; --i) {
    if (path[i - 1] == L'.') return true;
    if (is_separator(path[i - 1])) return false;
  }
  return false;
}

bool make_folder_of(const std::wstring& path) {
  // The first loop drops the file name and the second the separators before it: "C:\ss\x.png" is
  // cut to "C:\ss\" and then to "C:\ss".
  size_t end = path.size();
  while (end > 0 && !is_separator(path[end - 1])) --end;
  while (end > 0 && is_separator(path[end - 1])) --end;
  if (end == 0) return true;  // a bare file name lives in the current folder
  const std::wstring folder = path.substr(0, end);
  if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // ERROR_ALREADY_EXISTS counts as success because the folder may have appeared since the
  // attribute check.
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

// Releases the render-target reference on every path out.
struct surface_ref_t {
  IDirect3DSurface9* surface = nullptr;
  ~surface_ref_t() {
    if (surface) surface->Release();
  }
};

}  // namespace

bool SaveScreenshot(wchar_t* buffer) {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) {
    LogPrintf("SaveScreenshot: no device");
    return false;
  }
  surface_ref_t target;
  HRESULT hr = device->GetRenderTarget(0, &target.surface);
  // A success code with no surface is logged as E_FAIL, so the log does not show a success.
  if (FAILED(hr) || !target.surface) {
    LogD3DError("SaveScreenshot", FAILED(hr) ? hr : E_FAIL);
    return false;
  }

  const bool given = buffer && buffer[0] != L'\0';
  std::wstring path;
  if (given) {
    // The length is bounded, so a buffer without a terminator is read for at most 32767
    // characters.
    path.assign(buffer, wcsnlen(buffer, kScreenshotPathChars - 1));
  } else {
    const wchar_t* folder = GetUserPathW(USER_FOLDER::USER_ANY, L"ss");
    if (!folder) {
      LogPrintf("SaveScreenshot: no user folder");
      return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    path = ScreenshotPathFor(folder, local);
  }
  const auto format = static_cast<DWORD>(AppSettings.CaptureFormat);
  // An unknown format adds a bare dot here and is still passed on to D3DX below.
  if (!has_extension(path)) path += CaptureExtension(format);
  if (!make_folder_of(path)) {
    LogPrintfW(L"SaveScreenshot: cannot make the folder of \"%s\"", path.c_str());
    return false;
  }

  hr = D3DXSaveSurfaceToFileW(path.c_str(), static_cast<D3DXIMAGE_FILEFORMAT>(format), target.surface,
                              nullptr, &SceneRect);
  if (FAILED(hr)) {
    LogD3DError("SaveScreenshot", hr);
    return false;
  }
  // Only an empty buffer is filled. A path the caller gave is left as it was, even when an
  // extension was added to it for saving.
  if (buffer && !given) {
    // One character is kept back for the terminator; a longer path is cut.
    const size_t count = std::min(path.size(), kScreenshotPathChars - 1);
    std::wmemcpy(buffer, path.c_str(), count);
    buffer[count] = L'\0';
  }
  return true;
}

std::wstring ScreenshotFolder() {
  const wchar_t* folder = GetUserPathW(USER_FOLDER::USER_ANY, L"ss");
  if (!folder) {
    LogPrintf("ScreenshotFolder: no user folder");
    return {};
  }
  // The result is not looked at here, because the resolved path below tells whether the folder
  // exists.
  if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) SHCreateDirectoryExW(nullptr, folder, nullptr);
  const platform::resolved_path_t resolved = platform::resolve_path(folder);
  if (!resolved.exists) {
    LogPrintfW(L"ScreenshotFolder: cannot make \"%s\"", folder);
    return {};
  }
  return platform::utf8_to_wide(resolved.path);
}
