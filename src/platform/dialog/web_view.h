// A web browser hosted in a dialog control, with the calling contract of the
// system's browser control as far as the program uses it: IWebBrowser2
// (Navigate2, get_Busy, ExecWB with the optical zoom) and the
// DWebBrowserEvents2 connection point, whose sinks get the new-window event
// (DISPID_NEWWINDOW3) through IDispatch::Invoke.
//
// The page is drawn by WebKitGTK when the build has it (OSTRAWEN_WEBKIT) and
// the dialog is shown; otherwise a control has no browser and callers open
// the address with the desktop's browser. Tests put an engine of their own
// behind the same interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/com_object.h"
#include "platform/base/guid.h"
#include "platform/base/win_types.h"

using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using BSTR = wchar_t*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI4 = 19,
  VT_BYREF = 0x4000,
};

struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  uint16_t reserved1, reserved2, reserved3;
  union {
    LONG lVal;
    ULONG ulVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    VARIANT_BOOL* pboolVal;
    IDispatch** ppdispVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;

// Arguments in reverse order: rgvarg[0] is the last parameter.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr DISPID DISPID_NEWWINDOW3 = 273;

enum OLECMDID : int32_t { OLECMDID_OPTICAL_ZOOM = 63 };
enum OLECMDEXECOPT : int32_t { OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_DONTPROMPTUSER = 2 };

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);

extern const IID IID_IDispatch;
extern const IID IID_IWebBrowser2;
extern const IID IID_IConnectionPointContainer;
extern const IID DIID_DWebBrowserEvents2;

struct IDispatch : IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                         VARIANT* result, void* exception, UINT* argument_error) = 0;
};

struct IConnectionPoint : IUnknown {
  virtual HRESULT Advise(IDispatch* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

struct IWebBrowser2 : IUnknown {
  // IID_IWebBrowser2 and IID_IConnectionPointContainer.
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  // `url` a VT_BSTR; the other arguments may be null or VT_EMPTY.
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                            VARIANT* headers) = 0;
  virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
  // OLECMDID_OPTICAL_ZOOM: with `in` null, the zoom in percent comes back in
  // `out` (VT_I4); with `in` a VT_I4, the zoom is set.
  virtual HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT options, VARIANT* in, VARIANT* out) = 0;
};

namespace platform::dialog {

// What draws the page. The browser object turns the interface calls into these.
struct web_engine_t {
  virtual ~web_engine_t() = default;
  virtual void navigate(const std::string& utf8_url) = 0;
  virtual bool busy() = 0;
  // Percent; false when the engine cannot tell or set it.
  virtual bool zoom(int32_t* percent) = 0;
  virtual bool set_zoom(int32_t percent) = 0;
};

// Makes the engine of a control; null when the control gets no browser.
using web_engine_factory_t = std::function<std::unique_ptr<web_engine_t>(HWND control)>;
// Tests replace the built-in factory (WebKit when built and the dialog is
// shown); an empty one puts it back.
void SetWebEngineFactory(web_engine_factory_t factory);

// True when this build hosts pages with WebKitGTK.
bool HostedBrowserBuilt();
// True when a control of a shown dialog would get a browser now.
bool HostedBrowserAvailable();

// The browser of a control (one more reference for the caller), made on the
// first request; null when the control has none.
IWebBrowser2* GetControlBrowser(HWND control);
// Drops the control's browser (its window goes with its dialog); the
// references callers still hold stay usable and draw nothing.
void ReleaseControlBrowser(HWND control);
// A page asks for a new window with `url`: every connected sink gets
// DISPID_NEWWINDOW3. True when a sink cancelled it; otherwise the hosted
// browser shows the address itself.
bool RaiseNewWindow(HWND control, const std::wstring& url);
// The page a control's browser shows when an address cannot be loaded (a
// UTF-8 address; empty: none). Set after GetControlBrowser.
void SetControlOfflinePage(HWND control, const std::string& utf8_url);
// The engine could not load `utf8_url` for `reason`: the failure goes to the
// program log and the browser shows the offline page (when there is one and
// it is not what failed) in place of the engine's own error text.
void ReportPageLoadFailed(HWND control, const std::string& utf8_url, const std::string& reason);

}  // namespace platform::dialog
