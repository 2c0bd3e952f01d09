// The browser object over an engine, the per-control registry, and the
// loading of the WebKitGTK engine module.
#include "platform/dialog/web_view.h"

#include <algorithm>
#include <vector>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/base/text_codec.h"
#include "platform/base/report.h"

#if OSTRAWEN_WEBKIT
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "platform/base/debug_output.h"
#include "platform/dialog/backend/webkit_module.h"
#endif

// Gives a dialog control a web page behind the COM browser interfaces. A registry ties each
// hosting control to one browser object, which owns the engine that loads and draws the page. The
// first request for a control's browser builds that engine, from an installed factory if there is
// one and otherwise from the WebKitGTK module; later requests share the object. Callers drive the
// engine through the object, while the engine reports back through plain callbacks that find the
// object again by its control and then ask the event sinks or turn to the offline page.
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID DIID_DWebBrowserEvents2 = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

namespace platform::dialog {
namespace {

// Destroyed only through Release, as the destructor is private. The object can outlive its engine:
// after Detach, a caller still holding a reference gets E_FAIL from navigation and zoom.
class browser_t final : public IWebBrowser2, public IConnectionPointContainer, public IConnectionPoint {
 public:
  explicit browser_t(std::unique_ptr<web_engine_t> engine) : engine_(std::move(engine)) {}

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Each base has its own address within the object, so the pointer must be cast to the
    // interface asked for. The connection point is not offered here, only through
    // FindConnectionPoint.
    if (iid == IID_IWebBrowser2 || iid == IID_IUnknown) {
      *out = static_cast<IWebBrowser2*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      *out = static_cast<IConnectionPointContainer*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    if (url == nullptr || url->vt != VT_BSTR || url->bstrVal == nullptr) return E_INVALIDARG;
    if (!engine_) return E_FAIL;
    engine_->navigate(platform::wide_to_utf8(url->bstrVal));
    return S_OK;
  }

  // Without an engine the answer is "not busy" and S_OK, so a caller polling for the end of a load
  // does not wait on a page that is gone.
  HRESULT get_Busy(VARIANT_BOOL* busy) override {
    if (busy == nullptr) return E_POINTER;
    *busy = engine_ && engine_->busy() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // One command both sets and reads the zoom, in percent. A VT_I4 input of 150 asks the engine for
  // 150% and leaves `out` untouched; a null input, or one of another type, reads the current zoom
  // into `out`.
  HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT* in, VARIANT* out) override {
    if (command != OLECMDID_OPTICAL_ZOOM) return E_NOTIMPL;
    if (!engine_) return E_FAIL;
    if (in != nullptr && in->vt == VT_I4) return engine_->set_zoom(in->lVal) ? S_OK : E_FAIL;
    if (out == nullptr) return E_POINTER;
    int32_t percent = 0;
    if (!engine_->zoom(&percent)) return E_FAIL;
    out->vt = VT_I4;
    out->lVal = percent;
    return S_OK;
  }

  // The browser is its own connection point, so the reference added here keeps the whole browser
  // alive.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (point == nullptr) return E_POINTER;
    *point = nullptr;
    if (iid != DIID_DWebBrowserEvents2) return E_NOINTERFACE;
    *point = this;
    AddRef();
    return S_OK;
  }

  // The sink's reference is held until Unadvise or Detach. Cookies count up from 1 and are not
  // list positions, so removing one sink leaves the other cookies valid.
  HRESULT Advise(IDispatch* sink, DWORD* cookie) override {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    sink->AddRef();
    *cookie = ++last_cookie_;
    sinks_.push_back({*cookie, sink});
    return S_OK;
  }

  HRESULT Unadvise(DWORD cookie) override {
    auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const sink_t& s) { return s.cookie == cookie; });
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = it->sink;
    // Erased before the release, because Release may run the sink's own code, which could call
    // back into this list.
    sinks_.erase(it);
    sink->Release();
    return S_OK;
  }

  // DISPID_NEWWINDOW3 to every sink; true when one set the cancel flag.
  bool RaiseNewWindow(const std::wstring& url) {
    std::wstring address = url;
    std::wstring context;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* new_window = nullptr;
    // Reverse order: ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl.
    VARIANTARG arguments[5]{};
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = address.data();
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = context.data();
    arguments[2].vt = VT_UI4;
    arguments[2].ulVal = 0;
    // By reference, so that the sink's answer lands in `cancel`, which the loop below reads after
    // each call.
    arguments[3].vt = VT_BYREF | VT_BOOL;
    arguments[3].pboolVal = &cancel;
    arguments[4].vt = VT_BYREF | VT_DISPATCH;
    arguments[4].ppdispVal = &new_window;
    DISPPARAMS parameters{arguments, nullptr, 5, 0};
    // A sink may unadvise while it is called.
    std::vector<sink_t> sinks = sinks_;
    // The copied list holds plain pointers, so each sink gets a reference of its own; one that
    // unadvises during the calls then stays alive until the round is over.
    for (const sink_t& s : sinks) s.sink->AddRef();
    for (const sink_t& s : sinks) {
      s.sink->Invoke(DISPID_NEWWINDOW3, IID_IUnknown, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                     nullptr);
      if (cancel != VARIANT_FALSE) break;
    }
    for (const sink_t& s : sinks) s.sink->Release();
    if (cancel != VARIANT_FALSE) return true;
    // No window of its own: the hosted browser follows the link in place.
    if (engine_) engine_->navigate(platform::wide_to_utf8(url));
    return false;
  }

  void SetOfflinePage(const std::string& url) { offline_page_ = url; }

  void LoadFailed(const std::string& url, const std::string& reason) {
    platform::Report("web page: cannot load %s (%s)\n", url.c_str(), reason.c_str());
    // A failure of the offline page itself must not load it again, or the two would chase each
    // other without end.
    if (engine_ && !offline_page_.empty() && url != offline_page_) engine_->navigate(offline_page_);
  }

  // Runs when the control lets go of its browser and again from the destructor; the second run
  // finds no engine and an empty list, so nothing is released twice.
  void Detach() {
    engine_.reset();
    for (const sink_t& s : sinks_) s.sink->Release();
    sinks_.clear();
  }

 private:
  ~browser_t() override { Detach(); }

  struct sink_t {
    DWORD cookie;
    IDispatch* sink;
  };

  std::unique_ptr<web_engine_t> engine_;
  std::string offline_page_;
  // Starts at 1 for the reference the registry keeps; GetControlBrowser adds the caller's.
  ULONG references_ = 1;
  DWORD last_cookie_ = 0;
  std::vector<sink_t> sinks_;
};

struct hosted_t {
  HWND control;
  browser_t* browser;  // the registry's reference
};

std::vector<hosted_t>& Hosted() {
  static std::vector<hosted_t> hosted;
  return hosted;
}

web_engine_factory_t& Factory() {
  static web_engine_factory_t factory;
  return factory;
}

#if OSTRAWEN_WEBKIT

// The module's entry, loaded once on the first request (null when the module
// cannot be loaded: controls then get no browser). The module sits beside the
// program, or where the build put it.
make_webkit_engine_t WebKitEntry() {
  // The static keeps a failed result too, so a missing module is not searched for again on later
  // requests.
  static const make_webkit_engine_t entry = []() -> make_webkit_engine_t {
    std::error_code ignored;
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / OSTRAWEN_WEBKIT_MODULE_NAME;
    void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) module = dlopen(OSTRAWEN_WEBKIT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      OutputDebugStringA((std::string("web view: ") + (why ? why : "no WebKitGTK module") + "\n").c_str());
      return nullptr;
    }
    // Never closed: WebKitGTK does not support being unloaded.
    return reinterpret_cast<make_webkit_engine_t>(dlsym(module, OSTRAWEN_WEBKIT_ENTRY));
  }();
  return entry;
}

// Plain function the module can call. The cancel result is dropped because the browser object
// itself follows the link when no sink cancels.
void NewWindowFromPage(HWND control, const char* utf8_url) {
  RaiseNewWindow(control, platform::utf8_to_wide(utf8_url != nullptr ? utf8_url : ""));
}

void LoadFailedInPage(HWND control, const char* utf8_url, const char* reason) {
  ReportPageLoadFailed(control, utf8_url != nullptr ? utf8_url : "", reason != nullptr ? reason : "");
}

std::unique_ptr<web_engine_t> MakeWebKitEngine(HWND control) {
  control_t* record = FindControl(control);
  if (record == nullptr || record->dialog->view == nullptr) return nullptr;
  GtkWidget* view = static_cast<GtkWidget*>(record->dialog->view);
  // The page needs a GtkFixed to be placed by coordinates: the dialog's view is either that
  // container itself or a bin holding it.
  GtkWidget* fixed = GTK_IS_FIXED(view) ? view : gtk_bin_get_child(GTK_BIN(view));
  if (fixed == nullptr || !GTK_IS_FIXED(fixed)) return nullptr;
  const make_webkit_engine_t make = WebKitEntry();
  if (make == nullptr) return nullptr;
  return std::unique_ptr<web_engine_t>(make(control, fixed, &record->rect, NewWindowFromPage, LoadFailedInPage));
}

#endif

std::unique_ptr<web_engine_t> MakeEngine(HWND control) {
  // An installed factory has the last word: if it returns null, WebKitGTK is not tried.
  if (Factory()) return Factory()(control);
#if OSTRAWEN_WEBKIT
  if (view::Available()) return MakeWebKitEngine(control);
#endif
  return nullptr;
}

browser_t* FindBrowser(HWND control) {
  for (const hosted_t& h : Hosted())
    if (h.control == control) return h.browser;
  return nullptr;
}

}  // namespace

// Affects only browsers made afterwards; existing ones keep their engine. An empty factory brings
// back the built-in choice.
void SetWebEngineFactory(web_engine_factory_t factory) { Factory() = std::move(factory); }

bool HostedBrowserBuilt() {
#if OSTRAWEN_WEBKIT
  return true;
#else
  return false;
#endif
}

// Without a factory but with a display, asking this already loads the module.
bool HostedBrowserAvailable() {
  if (Factory()) return true;
#if OSTRAWEN_WEBKIT
  return view::Available() && WebKitEntry() != nullptr;
#else
  return false;
#endif
}

IWebBrowser2* GetControlBrowser(HWND control) {
  // Controls that went with their dialog take their browsers along.
  std::vector<HWND> gone;
  // Collected first and released afterwards, because ReleaseControlBrowser erases from the list
  // walked here.
  for (const hosted_t& h : Hosted())
    if (FindControl(h.control) == nullptr) gone.push_back(h.control);
  for (HWND g : gone) ReleaseControlBrowser(g);
  if (FindControl(control) == nullptr) return nullptr;
  browser_t* browser = FindBrowser(control);
  if (browser == nullptr) {
    std::unique_ptr<web_engine_t> engine = MakeEngine(control);
    if (!engine) return nullptr;
    browser = new browser_t(std::move(engine));
    Hosted().push_back({control, browser});
  }
  // The caller owns this reference and must release it; the registry's own stays until
  // ReleaseControlBrowser.
  browser->AddRef();
  return browser;
}

void ReleaseControlBrowser(HWND control) {
  auto& hosted = Hosted();
  auto it =
      std::find_if(hosted.begin(), hosted.end(), [&](const hosted_t& h) { return h.control == control; });
  if (it == hosted.end()) return;
  browser_t* browser = it->browser;
  // Out of the registry before Detach, so that a sink released there no longer finds this browser
  // by its control.
  hosted.erase(it);
  browser->Detach();
  browser->Release();
}

bool RaiseNewWindow(HWND control, const std::wstring& url) {
  browser_t* browser = FindBrowser(control);
  if (browser == nullptr) return false;
  // A sink may release the control's browser while it is called; this reference keeps the object
  // alive until the call returns.
  browser->AddRef();
  const bool cancelled = browser->RaiseNewWindow(url);
  browser->Release();
  return cancelled;
}

void SetControlOfflinePage(HWND control, const std::string& utf8_url) {
  // Nothing is stored for a control without a browser, so the page has to be set after
  // GetControlBrowser has made one.
  if (browser_t* browser = FindBrowser(control)) browser->SetOfflinePage(utf8_url);
}

void ReportPageLoadFailed(HWND control, const std::string& utf8_url, const std::string& reason) {
  browser_t* browser = FindBrowser(control);
  if (browser == nullptr) {
    platform::Report("web page: cannot load %s (%s)\n", utf8_url.c_str(), reason.c_str());
    return;
  }
  browser->AddRef();
  browser->LoadFailed(utf8_url, reason);
  browser->Release();
}

}  // namespace platform::dialog
