/*
 * Builds the address of the news page, shows it in the hosted browser and takes the connection
 * apart again when the page closes. Opening connects the event sink, starts the navigation and
 * sets a timer; the timer polls until the browser is no longer busy, adjusts the zoom once and
 * then stops. The timer id and the connected flag carry this state from opening to closing, so one
 * news page is expected at a time. If no browser can be hosted, the same address goes to the
 * desktop's browser instead.
 */
#include "app/launcher/launcher_news.h"

#include <cstdio>
#include <exception>

#include "app/app_globals.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/online/info_server.h"
#include "app/resources/launcher_templates.h"
#include "platform/base/path_map.h"
#include "platform/base/text_codec.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/dialog/dialog.h"
#include "platform/win32/shell.h"
#include "platform/win32/window.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "plib/resource_path.h"

namespace dlg = platform::dialog;

std::string NewsPageUrl;

namespace {

// Per page: the zoom timer (0 when no zoom is pending) and whether the sink
// was connected to the page's browser.
UINT_PTR g_zoom_timer = 0;
bool g_advised = false;
// Without a hosted browser the news opens in the desktop's browser, once a run.
bool g_opened_outside = false;

// Control bytes, the space and everything above 126 are escaped, which covers each byte of a
// multi-byte UTF-8 character. Of the ASCII punctuation, ! % ' ( ) * - . / : _ and ~ pass
// unchanged.
bool MustEscape(unsigned char c) {
  if (c < 32 || c > 126) return true;
  return c == 32 || (c >= 34 && c <= 36) || c == 38 || c == 43 || c == 44 || (c >= 59 && c <= 64) ||
         (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 125);
}

// An OS path as a file address; bytes outside the unreserved set and "/" escaped.
std::string FileAddress(const std::string& os_path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : os_path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned. The comparison is case-sensitive.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string EscapeNewsTitle(const std::string& cp932) {
  static const char hex[] = "0123456789abcdef";
  // Converted before escaping, so the escapes describe UTF-8 bytes: the single character "あ" comes
  // out as "%e3%81%82".
  const std::string utf8 = platform::cp932_to_utf8(cp932);
  std::string out;
  // In the worst case each byte turns into three characters, so the string does not have to grow
  // in the loop.
  out.reserve(utf8.size() * 3);
  for (unsigned char c : utf8) {
    if (MustEscape(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string BuildNewsPageUrl() { return NewsPageUrlFor(AppSettings.ConnectNetwork != 0); }

std::string NewsPageUrlFor(bool network) {
  // With the network off the server address is not even read; the empty root leads to the local
  // page below.
  std::string root = network ? ReadServerRoot("InfoServerRoot") : std::string();
  // Without a server to ask, the local page stands in and says why.
  if (root.empty()) return LocalNewsPageUrl(network ? news_offline_t::unreachable : news_offline_t::off);
  // back() needs a non-empty string, which the return above guarantees. The slash goes in only
  // when missing, so "host/news" and "host/news/" give the same address.
  if (root.back() != '/') root += '/';
  char query[256];
  std::string url = root + '?' + BuildInfoQuery(query);
  // Leaves at most 2083 characters. The cut is made at the end, so the query loses characters
  // before the root does.
  if (url.size() > kNewsPageUrlSize - 1) url.resize(kNewsPageUrlSize - 1);
  return url;
}

std::string LocalNewsPageUrl(news_offline_t why) {
  const char* game_path = GetResourcePath(RESOURCE_FOLDER::DOC, "index.html");
  // When no game path is found, the address is built from an empty path and still gets its query.
  const std::string os_path =
      game_path != nullptr ? platform::resolve_path(platform::cp932_to_wide(game_path)).path : std::string();
  std::string url = FileAddress(os_path);
  char query[256];
  // Added after FileAddress has run, since that function would turn the "?" into "%3F".
  url += '?';
  url += BuildInfoQuery(query);
  url += why == news_offline_t::unreachable ? "&offline=unreachable" : "&offline=off";
  const char* description = GetProductDescription();
  const std::string title = EscapeNewsTitle(description != nullptr ? description : "");
  // A title of up to 1023 escaped characters is added; a longer one is left out whole. Standing
  // last, it is also the first part to be shortened by the limit below.
  if (title.size() + 1 <= kNewsTitleSize) url += "&title=" + title;
  if (url.size() > kNewsPageUrlSize - 1) url.resize(kNewsPageUrlSize - 1);
  return url;
}

const char* NewsOpenedOutsideText() {
  static const std::string text = platform::utf8_to_cp932(
      "お知らせはブラウザで表示しています。\r\n"
      "（このページにブラウザを埋め込む機能がないため、既定のブラウザで開きました）");
  return text.c_str();
}

void ResetNewsOpenedOutside() { g_opened_outside = false; }

// Goes from the control to its browser and asks that for IWebBrowser2; null is returned if either
// step fails. A caller has to release a non-null result.
IWebBrowser2* GetPageBrowser(HWND page, int control_id) {
  HWND control = GetDlgItem(page, control_id);
  if (control == nullptr) return nullptr;
  IWebBrowser2* browser = dlg::GetControlBrowser(control);
  if (browser == nullptr) return nullptr;
  IWebBrowser2* queried = nullptr;
  if (FAILED(browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&queried))))
    queried = nullptr;
  // The reference from the control is given back whether or not the query succeeded; a successful
  // query brought its own, and that one goes to the caller.
  browser->Release();
  return queried;
}

// ---- The event sink ---------------------------------------------------------

ULONG CWebEvent::AddRef() { return ++references_; }
ULONG CWebEvent::Release() { return --references_; }

HRESULT CWebEvent::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The sink offers just these two interfaces; events reach it through IDispatch::Invoke.
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CWebEvent::GetTypeInfoCount(UINT*) { return S_OK; }
HRESULT CWebEvent::GetTypeInfo(UINT, LCID, void**) { return S_OK; }
HRESULT CWebEvent::GetIDsOfNames(REFIID, wchar_t**, UINT, LCID, DISPID*) { return S_OK; }

HRESULT CWebEvent::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT*, void*,
                          UINT*) {
  if (id != DISPID_NEWWINDOW3 || flags != DISPATCH_METHOD) return S_OK;
  // Index 3 is read below, so at least four arguments have to be present.
  if (parameters == nullptr || parameters->cArgs <= 3 || parameters->rgvarg == nullptr) return S_OK;
  // Automation passes arguments in reverse order: the event's last parameter, the address, is at
  // index 0, and its second of five, the cancel flag, is at index 3.
  VARIANTARG& address = parameters->rgvarg[0];
  VARIANTARG& cancel = parameters->rgvarg[3];
  // The type tags are checked before the union members are read. The cancel flag has to come by
  // reference, because the answer is written through it.
  if (address.vt != VT_BSTR || cancel.vt != (VT_BYREF | VT_BOOL)) return S_OK;
  // An exception must not leave a COM method, so whatever is thrown while the address is converted
  // or opened is logged and the event still returns S_OK.
  try {
    // A null BSTR is a valid way to pass an empty string.
    const std::wstring url = address.bstrVal != nullptr ? address.bstrVal : L"";
    if (url.empty()) return S_OK;
    if (StartsWith(url, L"http:") || StartsWith(url, L"https:")) {
      // The shell call takes program text (code page 932); page addresses
      // arrive percent-encoded, so nothing is lost on the way.
      const std::string bytes = platform::wide_to_cp932(url);
      const HINSTANCE opened =
          ShellExecuteA(nullptr, nullptr, bytes.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      // ShellExecute reports success with a value above 32. Only then is the event cancelled, so
      // after a failed start the hosted browser can still handle the link itself.
      if (reinterpret_cast<intptr_t>(opened) > 32 && cancel.pboolVal != nullptr) *cancel.pboolVal = 1;
    }
  } catch (const std::exception& error) {
    if (error.what() != nullptr && error.what()[0] != '\0')
      LogPrintf("exception %s", error.what());
    else
      LogPrintf("exception");
  } catch (...) {
    LogPrintf("exception");
  }
  return S_OK;
}

namespace {

// The browser's DWebBrowserEvents2 connection point, or null.
IConnectionPoint* FindBrowserEventsPoint(IWebBrowser2* browser) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
      container == nullptr)
    return nullptr;
  IConnectionPoint* point = nullptr;
  // Cleared on failure instead of returning at once, so the container is released on both paths.
  // The caller owns the reference to the returned point.
  if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) point = nullptr;
  container->Release();
  return point;
}

}  // namespace

HRESULT CWebEvent::Advise(IWebBrowser2* browser) {
  if (browser == nullptr) return E_INVALIDARG;
  IConnectionPoint* point = FindBrowserEventsPoint(browser);
  if (point == nullptr) return E_FAIL;
  // There is room for one cookie, so a second Advise without an Unadvise in between would lose the
  // means to end the first connection.
  const HRESULT hr = point->Advise(this, &cookie_);
  point->Release();
  return hr;
}

// Has to be given the browser that Advise was called with, because a cookie means something only
// to the connection point that issued it.
HRESULT CWebEvent::Unadvise(IWebBrowser2* browser) {
  if (browser == nullptr) return E_INVALIDARG;
  IConnectionPoint* point = FindBrowserEventsPoint(browser);
  if (point == nullptr) return E_FAIL;
  const HRESULT hr = point->Unadvise(cookie_);
  point->Release();
  return hr;
}

CWebEvent* GetWebEventSink() {
  static CWebEvent sink;
  return &sink;
}

// ---- The page -------------------------------------------------------------

namespace {

void OpenNewsPage(HWND page) {
  PlaceThemedPage(page);
  // Stored before the browser is looked for, since the desktop's browser is given the same
  // address.
  NewsPageUrl = BuildNewsPageUrl();
  // The same condition that makes NewsPageUrlFor choose the local page as unreachable, tested
  // again here to leave a note in the log.
  if (AppSettings.ConnectNetwork != 0 && ReadServerRoot("InfoServerRoot").empty())
    LogPrintf("news: no server address is set (\"InfoServerRoot\"); the local page stands in");
  IWebBrowser2* browser = GetPageBrowser(page, IDC_NEWS_BROWSER);
  if (browser == nullptr) {
    // No hosted browser: the desktop's browser shows the news, once a run,
    // and only when the dialogs are on a display.
    if (dlg::HasDisplay()) {
      SetDlgItemTextA(page, IDC_NEWS_BROWSER, NewsOpenedOutsideText());
      if (!g_opened_outside) {
        g_opened_outside = true;
        ShellExecuteA(nullptr, nullptr, NewsPageUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      }
    }
    return;
  }
  // A server that cannot be reached shows the local page instead, saying so.
  dlg::SetControlOfflinePage(GetDlgItem(page, IDC_NEWS_BROWSER),
                             LocalNewsPageUrl(news_offline_t::unreachable));
  // Connected before the navigation starts, so that no event of the first page is missed. A failed
  // connection does not stop the page from loading; the flag just tells CloseNewsPage that there
  // is nothing to disconnect.
  g_advised = SUCCEEDED(GetWebEventSink()->Advise(browser));
  std::wstring address = platform::utf8_to_wide(NewsPageUrl);
  VARIANT url{};
  url.vt = VT_BSTR;
  // The variant borrows the string's buffer, so `address` has to live until Navigate2 returns and
  // the variant must not be cleared.
  url.bstrVal = address.data();
  VARIANT empty{};
  browser->Navigate2(&url, &empty, &empty, &empty, &empty);
  // Ticks every 100 ms until AdjustZoom stops it. The returned id is kept because WM_TIMER is
  // matched against it, and 0 would mean that no zoom is pending.
  g_zoom_timer = dlg::SetTimer(page, kNewsZoomTimer, 100);
  browser->Release();
}

void AdjustZoom(HWND page) {
  IWebBrowser2* browser = GetPageBrowser(page, IDC_NEWS_BROWSER);
  // Without a browser there is nothing left to wait for, so polling ends.
  if (browser == nullptr) {
    dlg::KillTimer(page, g_zoom_timer);
    g_zoom_timer = 0;
    return;
  }
  VARIANT_BOOL busy = VARIANT_FALSE;
  // While the page is loading the timer is left running and the next tick tries again. If the busy
  // state cannot be read, the zoom goes ahead.
  if (SUCCEEDED(browser->get_Busy(&busy)) && busy != VARIANT_FALSE) {
    browser->Release();
    return;
  }
  D3DXIMAGE_INFO picture{};
  RECT client{};
  const char* background = GetResourcePath(RESOURCE_FOLDER::DOC, "back.jpg");
  // Both picture sizes are divisors below, so zero is ruled out here.
  if (background != nullptr && SUCCEEDED(D3DXGetImageInfoFromFileA(background, &picture)) &&
      picture.Width > 0 && picture.Height > 0 &&
      dlg::GetClientRect(GetDlgItem(page, IDC_NEWS_BROWSER), &client)) {
    VARIANT current{};
    // Called with only an output argument, the command reads the current zoom; the second call,
    // with only an input argument, sets it.
    if (SUCCEEDED(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, &current)) &&
        current.vt == VT_I4) {
      const float sx = static_cast<float>(client.right - client.left) / static_cast<float>(picture.Width);
      const float sy = static_cast<float>(client.bottom - client.top) / static_cast<float>(picture.Height);
      // The smaller ratio makes the picture fit in both directions. For an 800x500 picture in a
      // 600x400 control the ratios are 0.75 and 0.8, so a zoom of 100 becomes 75; the added 0.5
      // rounds to the nearest whole number.
      const float factor = sx <= sy ? sx : sy;
      VARIANT zoom{};
      zoom.vt = VT_I4;
      zoom.lVal = static_cast<LONG>(static_cast<float>(current.lVal) * factor + 0.5f);
      browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &zoom, nullptr);
    }
  }
  browser->Release();
  // Reached even when the picture or the zoom could not be read, so the adjustment is tried only
  // once per opened page.
  dlg::KillTimer(page, g_zoom_timer);
  g_zoom_timer = 0;
}

void CloseNewsPage(HWND page) {
  // AdjustZoom normally has stopped the timer already; this covers a page closed while its browser
  // was still loading.
  if (g_zoom_timer != 0) {
    dlg::KillTimer(page, g_zoom_timer);
    g_zoom_timer = 0;
  }
  if (g_advised) {
    // The sink is disconnected while the control still has its browser, so this must stay ahead of
    // ReleaseControlBrowser below.
    if (IWebBrowser2* browser = GetPageBrowser(page, IDC_NEWS_BROWSER)) {
      GetWebEventSink()->Unadvise(browser);
      browser->Release();
    }
    g_advised = false;
  }
  // The browser window goes with its page.
  if (HWND control = GetDlgItem(page, IDC_NEWS_BROWSER)) dlg::ReleaseControlBrowser(control);
}

}  // namespace

INT_PTR NewsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OpenNewsPage(page);
      return TRUE;
    case WM_TIMER:
      // A tick that was already queued when the timer was killed finds 0 here and is declined, so
      // the zoom is not applied twice.
      if (g_zoom_timer == 0 || wparam != g_zoom_timer) return FALSE;
      AdjustZoom(page);
      return TRUE;
    case WM_DESTROY:
      CloseNewsPage(page);
      return TRUE;
    default:
      return FALSE;
  }
}
