// The hosted browser of a dialog control over a test engine: the browser
// interface and its connection point, new-window events to the sinks, and
// the browser's life with its control.
#include "platform/dialog/web_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace web_view_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

// Drives a control's browser through its COM-style interfaces while a fake engine records what
// reaches it. A factory supplies the engine, so it has to be set before GetControlBrowser is first
// called for a control. Navigation, busy state and zoom pass from the browser to the engine, and
// engine and test share one log. New-window events go to the sinks advised on the connection
// point, and an address is opened in the same engine if no sink cancels it. The remaining tests
// follow what happens to engine and sinks when the control's browser is released or its dialog is
// destroyed.
constexpr int kPageDialog = 931;
constexpr int kBrowser = 10;

// Kept apart from the engine so that the counts can still be read after the engine is destroyed.
// Tests set busy and read zoom here; the engine does the reverse.
struct engine_log_t {
  std::vector<std::string> urls;
  bool busy = false;
  int32_t zoom = 100;
  int engines = 0;
  int destroyed = 0;
};

// Construction and destruction are counted, which lets the tests tell a reused browser from a new
// one and see when an engine goes.
class test_engine_t final : public dlg::web_engine_t {
 public:
  explicit test_engine_t(engine_log_t* log) : log_(log) { ++log_->engines; }
  ~test_engine_t() override { ++log_->destroyed; }
  void navigate(const std::string& url) override { log_->urls.push_back(url); }
  bool busy() override { return log_->busy; }
  bool zoom(int32_t* percent) override {
    *percent = log_->zoom;
    return true;
  }
  bool set_zoom(int32_t percent) override {
    log_->zoom = percent;
    return true;
  }

 private:
  // Not owned; the log must outlive the engine, whose destructor still writes to it.
  engine_log_t* log_;
};

// A sink that records the addresses it saw and cancels those it is told to.
class sink_t final : public IDispatch {
 public:
  std::vector<std::wstring> seen;
  std::wstring cancel_prefix;
  // Starts at 1 for the test's own hold, so 2 means that the connection point holds the sink as
  // well.
  ULONG references = 1;

  ULONG AddRef() override { return ++references; }
  // Counts without deleting, because the sinks here are local variables.
  ULONG Release() override { return --references; }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  HRESULT GetTypeInfoCount(UINT*) override { return S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return S_OK; }
  HRESULT GetIDsOfNames(REFIID, wchar_t**, UINT, LCID, DISPID*) override { return S_OK; }
  // Arguments of a dispatch call are stored last first, so index 0 is the final parameter, the
  // address, and index 3 is the cancel flag, passed by reference so that the sink can answer
  // through it.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT*, void*,
                 UINT*) override {
    EXPECT_EQ(id, DISPID_NEWWINDOW3);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    EXPECT_EQ(parameters->cArgs, 5u);
    EXPECT_EQ(parameters->rgvarg[0].vt, VT_BSTR);
    EXPECT_EQ(parameters->rgvarg[3].vt, VT_BYREF | VT_BOOL);
    const std::wstring url = parameters->rgvarg[0].bstrVal;
    seen.push_back(url);
    if (!cancel_prefix.empty() && url.rfind(cancel_prefix, 0) == 0) *parameters->rgvarg[3].pboolVal = 1;
    return S_OK;
  }
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::ResetDialogs();
    dlg::UseDisplay(false);
    dlg::dialog_template_t page;
    page.id = kPageDialog;
    page.cx = 200;
    page.cy = 100;
    page.controls = {{control_kind_t::static_text, kBrowser, "", 0, 0, 200, 100, WS_VISIBLE}};
    dlg::RegisterDialogTemplate(page);
    // The lambda captures the fixture, so TearDown takes the factory out again before the fixture
    // goes.
    dlg::SetWebEngineFactory([this](HWND) { return std::make_unique<test_engine_t>(&log_); });
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPageDialog), nullptr, nullptr, 0);
    control_ = GetDlgItem(dialog_, kBrowser);
  }
  void TearDown() override {
    // Released first, while log_ still exists for the engine's destructor to write to.
    dlg::ReleaseControlBrowser(control_);
    dlg::SetWebEngineFactory(nullptr);
    dlg::ResetDialogs();
  }

  engine_log_t log_;
  HWND dialog_ = nullptr;
  HWND control_ = nullptr;
};

TEST_F(WebViewTest, OneBrowserPerControlDrivesItsEngine) {
  IWebBrowser2* browser = dlg::GetControlBrowser(control_);
  ASSERT_NE(browser, nullptr);
  IWebBrowser2* again = dlg::GetControlBrowser(control_);
  EXPECT_EQ(again, browser);
  // Each successful GetControlBrowser call hands out a reference of its own, even for the same
  // browser, and the caller has to release it.
  again->Release();
  EXPECT_EQ(log_.engines, 1);

  std::wstring address = L"https://example.invalid/news?a=1";
  VARIANT url{};
  url.vt = VT_BSTR;
  url.bstrVal = address.data();
  EXPECT_EQ(browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
  VARIANT number{};
  // An address that is not a string is refused before it reaches the engine, so the log still
  // holds a single URL.
  number.vt = VT_I4;
  EXPECT_EQ(browser->Navigate2(&number, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(log_.urls, (std::vector<std::string>{"https://example.invalid/news?a=1"}));

  VARIANT_BOOL busy = VARIANT_TRUE;
  EXPECT_EQ(browser->get_Busy(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_FALSE);
  // The state is asked from the engine on each call, so the change shows at once.
  log_.busy = true;
  browser->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_TRUE);

  VARIANT zoom{};
  // The same command reads or sets the zoom: with no input it fills the output, with an input it
  // passes the value to the engine.
  ASSERT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, &zoom), S_OK);
  EXPECT_EQ(zoom.vt, VT_I4);
  EXPECT_EQ(zoom.lVal, 100);
  VARIANT set{};
  set.vt = VT_I4;
  set.lVal = 150;
  EXPECT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &set, nullptr), S_OK);
  EXPECT_EQ(log_.zoom, 150);
  browser->Release();
}

TEST_F(WebViewTest, NewWindowEventsReachConnectedSinksUntilTheyDisconnect) {
  IWebBrowser2* browser = dlg::GetControlBrowser(control_);
  ASSERT_NE(browser, nullptr);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
            S_OK);
  IConnectionPoint* point = nullptr;
  // The container offers a point for the browser events but not for plain IDispatch.
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), E_NOINTERFACE);
  ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point), S_OK);
  // The point stays usable after the container reference is given back.
  container->Release();

  sink_t sink;
  sink.cancel_prefix = L"https:";
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  EXPECT_EQ(sink.references, 2u);
  // TRUE means that a sink cancelled the window; FALSE means that none did.
  EXPECT_TRUE(dlg::RaiseNewWindow(control_, L"https://example.invalid/"));
  EXPECT_FALSE(dlg::RaiseNewWindow(control_, L"about:blank"));
  EXPECT_EQ(sink.seen, (std::vector<std::wstring>{L"https://example.invalid/", L"about:blank"}));
  // Only the address nobody cancelled is shown in place.
  EXPECT_EQ(log_.urls, (std::vector<std::string>{"about:blank"}));

  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // A cookie is good for one disconnect, and the sink's reference is given back just once.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(sink.references, 1u);
  EXPECT_FALSE(dlg::RaiseNewWindow(control_, L"https://example.invalid/"));
  EXPECT_EQ(sink.seen.size(), 2u);
  point->Release();
  browser->Release();
}

TEST_F(WebViewTest, ReleasedControlBrowserDropsItsEngineAndSinks) {
  IWebBrowser2* browser = dlg::GetControlBrowser(control_);
  ASSERT_NE(browser, nullptr);
  IConnectionPointContainer* container = nullptr;
  browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  sink_t sink;
  DWORD cookie = 0;
  point->Advise(&sink, &cookie);
  point->Release();

  // The engine and the sink go here even though the test still holds a browser reference.
  dlg::ReleaseControlBrowser(control_);
  EXPECT_EQ(log_.destroyed, 1);
  EXPECT_EQ(sink.references, 1u);  // the sink was let go
  // A reference still held is harmless: it draws nothing.
  VARIANT zoom{};
  // The browser object outlives its engine for as long as it is referenced, but its commands now
  // fail.
  EXPECT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, &zoom), E_FAIL);
  browser->Release();
  EXPECT_FALSE(dlg::RaiseNewWindow(control_, L"https://example.invalid/"));
  // Asking again makes a new one.
  IWebBrowser2* fresh = dlg::GetControlBrowser(control_);
  ASSERT_NE(fresh, nullptr);
  // The second engine shows that the released browser was not revived.
  EXPECT_EQ(log_.engines, 2);
  fresh->Release();
}

TEST_F(WebViewTest, ABrowserGoesWithItsDialog) {
  IWebBrowser2* browser = dlg::GetControlBrowser(control_);
  ASSERT_NE(browser, nullptr);
  browser->Release();
  dlg::DestroyWindow(dialog_);
  // The next request of any control notices the control is gone.
  HWND other = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPageDialog), nullptr, nullptr, 0);
  IWebBrowser2* next = dlg::GetControlBrowser(GetDlgItem(other, kBrowser));
  ASSERT_NE(next, nullptr);
  // Checked after the request on the other control, since that request is what clears away the
  // browser of the destroyed one.
  EXPECT_EQ(log_.destroyed, 1);
  next->Release();
  // TearDown releases the browser of control_ alone, so this one is released by hand while log_ is
  // still there.
  dlg::ReleaseControlBrowser(GetDlgItem(other, kBrowser));
}

// Stands outside the fixture, which would install an engine factory.
TEST(WebViewHeadless, NoEngineMeansNoBrowser) {
  dlg::ResetDialogs();
  dlg::UseDisplay(false);
  dlg::SetWebEngineFactory(nullptr);
  dlg::dialog_template_t page;
  page.id = kPageDialog + 1;
  page.cx = 50;
  page.cy = 50;
  page.controls = {{control_kind_t::static_text, kBrowser, "", 0, 0, 50, 50, WS_VISIBLE}};
  dlg::RegisterDialogTemplate(page);
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kPageDialog + 1), nullptr, nullptr, 0);
  // Without a factory and with the display off, even a valid control gets null, so callers must
  // check the result.
  EXPECT_EQ(dlg::GetControlBrowser(GetDlgItem(dialog, kBrowser)), nullptr);
  EXPECT_EQ(dlg::GetControlBrowser(nullptr), nullptr);
  EXPECT_FALSE(dlg::HostedBrowserAvailable());
  dlg::ResetDialogs();
}

}  // namespace
