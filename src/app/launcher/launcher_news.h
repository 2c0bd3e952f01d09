// The launcher's news page: the info server's news (or a local page while
// the network is off) in a hosted browser, zoomed once to fit the page's
// background picture, and the event sink that hands links opening a new
// window to the desktop's browser.
#pragma once

#include <string>

#include "platform/base/win_types.h"
#include "platform/dialog/web_view.h"

// The longest address the page navigates to, with its terminator.
constexpr size_t kNewsPageUrlSize = 2084;
// The escaped title must fit this, with its terminator.
constexpr size_t kNewsTitleSize = 1024;
constexpr UINT_PTR kNewsZoomTimer = 1;

// The address of the last opened page.
extern std::string NewsPageUrl;

INT_PTR NewsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The page's browser (one reference for the caller) or null.
IWebBrowser2* GetPageBrowser(HWND page, int control_id);

// The process-wide sink for the browser's events. Its reference count only
// counts; the object lives as long as the program.
class CWebEvent final : public IDispatch {
 public:
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, void** info) override;
  HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, LCID locale, DISPID* ids) override;
  // DISPID_NEWWINDOW3 with an "http:" or "https:" address: the desktop's
  // browser opens it and the event is cancelled. Always S_OK.
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 void* exception, UINT* argument_error) override;

  HRESULT Advise(IWebBrowser2* browser);
  HRESULT Unadvise(IWebBrowser2* browser);

  ULONG references() const { return references_; }

 private:
  ULONG references_ = 1;
  DWORD cookie_ = 0;
};

CWebEvent* GetWebEventSink();

// The address of the news page: the info server's root, then "?" and the
// product query; without the network or without a server address, the local
// page. At most kNewsPageUrlSize - 1 characters.
std::string BuildNewsPageUrl();
// The same with the network on or off.
std::string NewsPageUrlFor(bool network);
// Why the local page stands in for the server's: the internet setting is
// off, or the setting is on but the server could not be reached (no address
// set, or its page failed to load).
enum class news_offline_t { off, unreachable };
// The local "index.html" of the documents folder as a file address, then "?",
// the product query, "&offline=off" or "&offline=unreachable" (the page's
// note follows it) and "&title=" with the escaped product description when
// it fits.
std::string LocalNewsPageUrl(news_offline_t why);
// The product description (code page 932) in UTF-8 with the bytes that may
// not stand in a query as "%xx" (lower-case digits); "%" itself stays.
std::string EscapeNewsTitle(const std::string& cp932);
// The text the page shows when the news opened in the desktop's browser.
const char* NewsOpenedOutsideText();
// Forgets that the desktop's browser showed the news this run (tests).
void ResetNewsOpenedOutside();
