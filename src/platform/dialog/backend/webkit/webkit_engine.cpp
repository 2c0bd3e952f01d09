// The WebKitGTK engine of hosted browser controls, built as a module of its
// own that the dialog layer loads on first use.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>

#include "platform/dialog/backend/webkit_module.h"

namespace {

using platform::dialog::web_engine_t;
using platform::dialog::web_load_failed_t;
using platform::dialog::web_new_window_t;

// The engines' own web context, made with the first engine and dropped with
// the last: its web and network processes end with it, so they do not outlive
// the pages that need them (the default context would keep its network
// process for the rest of the run). Nothing of a page is kept on disk.
WebKitWebContext* g_context = nullptr;
int g_engines = 0;

WebKitWebContext* TakeContext() {
  if (g_context == nullptr) g_context = webkit_web_context_new_ephemeral();
  ++g_engines;
  return g_context;
}

void DropContext() {
  if (g_engines == 0 || --g_engines > 0) return;
  g_object_unref(g_context);
  g_context = nullptr;
}

class webkit_engine_t final : public web_engine_t {
 public:
  webkit_engine_t(HWND control, GtkWidget* fixed, const RECT& rect, web_new_window_t new_window,
                  web_load_failed_t load_failed)
      : control_(control), new_window_(new_window), load_failed_(load_failed) {
    // Drawn without GL compositing: a news page needs no GL of its own beside
    // the game's, and compositing shows nothing on some displays. A choice
    // the user made in the environment stays.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    view_ = webkit_web_view_new_with_context(TakeContext());
    g_signal_connect(view_, "destroy", G_CALLBACK(OnDestroy), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    gtk_widget_set_size_request(view_, std::max<int>(1, rect.right - rect.left),
                                std::max<int>(1, rect.bottom - rect.top));
    gtk_fixed_put(GTK_FIXED(fixed), view_, rect.left, rect.top);
    gtk_widget_show(view_);
  }

  ~webkit_engine_t() override {
    if (view_ != nullptr) {
      g_signal_handlers_disconnect_by_data(view_, this);
      gtk_widget_destroy(view_);
    }
    DropContext();
  }

  void navigate(const std::string& utf8_url) override {
    if (view_ != nullptr) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), utf8_url.c_str());
  }
  bool busy() override { return view_ != nullptr && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view_)); }
  bool zoom(int32_t* percent) override {
    if (view_ == nullptr) return false;
    *percent = static_cast<int32_t>(webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view_)) * 100.0 + 0.5);
    return true;
  }
  bool set_zoom(int32_t percent) override {
    if (view_ == nullptr || percent <= 0) return false;
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), percent / 100.0);
    return true;
  }

 private:
  static void OnDestroy(GtkWidget*, gpointer data) { static_cast<webkit_engine_t*>(data)->view_ = nullptr; }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
    auto* engine = static_cast<webkit_engine_t*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri != nullptr ? uri : "";
    webkit_policy_decision_ignore(decision);
    engine->new_window_(engine->control_, url.c_str());
    return TRUE;
  }

  // The engine's own error page is never shown: a load replaced by another
  // (or refused by the policy above) is no failure, anything else is
  // reported and the offline page stands in.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* engine = static_cast<webkit_engine_t*>(data);
    const bool replaced =
        error != nullptr && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                             g_error_matches(error, WEBKIT_POLICY_ERROR,
                                             WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
    if (!replaced)
      engine->load_failed_(engine->control_, uri != nullptr ? uri : "",
                           error != nullptr && error->message != nullptr ? error->message : "");
    return TRUE;
  }

  HWND control_;
  web_new_window_t new_window_;
  web_load_failed_t load_failed_;
  GtkWidget* view_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) web_engine_t* ostrawen_make_webkit_engine(
    HWND control, void* fixed, const RECT* rect, web_new_window_t new_window, web_load_failed_t load_failed) {
  if (fixed == nullptr || rect == nullptr || new_window == nullptr || load_failed == nullptr) return nullptr;
  return new webkit_engine_t(control, static_cast<GtkWidget*>(fixed), *rect, new_window, load_failed);
}
