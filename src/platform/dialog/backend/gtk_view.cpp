// The GTK 3 view. Widgets never hold state of their own that matters: every
// user action goes through headless_driver.h into the records, and the records
// push their state back into the widgets (with `syncing` set, so that the
// widgets' own change signals are not taken for the user's).
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/report.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/dialog/up_down.h"
#include "platform/gdiplus/backend/font_engine.h"
#include "platform/gdiplus/gdi.h"
#include "platform/win32/quit_signals.h"

namespace platform::dialog::view {
namespace {

// Mirrors dialog records in GTK widgets. ShowDialog makes a window, or a container inside the
// parent's window for a page, then takes each control through MakeWidget, placement, SyncControl
// and SetTip; later record changes come in through ControlChanged and DialogChanged. Signal
// handlers carry the user's actions back unless g_syncing is set. They hold plain record pointers,
// so a widget has to go before its record, while work deferred to the main loop carries handles
// and looks them up again. RunModal and MessageBox drive GTK's loop themselves, and one shared
// clock source feeds the dialog timers.
bool g_wanted = true;
// The outcome of the first try is kept: after a failure GTK is not started again in this process.
int g_started = -1;  // -1 not tried, 0 failed, 1 running
bool g_syncing = false;
// 0 while no clock runs; TimersChanged starts the source and OnClock clears this when it ends
// itself.
guint g_clock_source = 0;
// The moment up to which time has been handed to the dialog timers. It moves in whole
// milliseconds, so fractions are carried on.
gint64 g_clock_last_us = 0;

// Restores the former value instead of clearing the flag. When one sync sets off another, the
// inner one ending must not make the rest of the outer one look like user input.
struct sync_scope_t {
  bool previous = g_syncing;
  sync_scope_t() { g_syncing = true; }
  ~sync_scope_t() { g_syncing = previous; }
  sync_scope_t(const sync_scope_t&) = delete;
  sync_scope_t& operator=(const sync_scope_t&) = delete;
};

// "&Go" becomes "_Go" (a mnemonic), "&&" a plain "&", and "_" is doubled.
std::string MnemonicLabel(const std::string& cp932) {
  // Converted before the scan: in code page 932 the second byte of a character can equal '_',
  // while in UTF-8 an ASCII byte is always a character of its own. "A_B && &C" becomes "A__B &
  // _C".
  const std::string utf8 = platform::cp932_to_utf8(cp932);
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '&') {
      if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// The reverse of MnemonicLabel: "_Go" gives "&Go", "__" gives "_" and a plain "&" is doubled. Null
// gives an empty string. The conversion to code page 932 comes last, for the same reason it comes
// first there.
std::string FromMnemonicLabel(const char* utf8) {
  std::string out;
  if (utf8 == nullptr) return out;
  for (const char* p = utf8; *p != '\0'; ++p) {
    if (*p == '_') {
      if (p[1] == '_') {
        out += '_';
        ++p;
      } else {
        out += '&';
      }
    } else if (*p == '&') {
      out += "&&";
    } else {
      out += *p;
    }
  }
  return platform::utf8_to_cp932(out);
}

GtkWidget* Widget(control_t* control) { return static_cast<GtkWidget*>(control->widget); }

// The container of a dialog's controls: a fixed container exactly as large
// as the dialog, whatever its controls' places. A plain one grows to hold
// every child, and a control the template puts past the dialog's edge (one
// only a key reaches) would make the window larger and show it.
// (GObject's naming: the type macros build the names from these.)
struct OstrawenClipFixed {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent type.
  GtkFixed parent;
};
struct OstrawenClipFixedClass {
  GtkFixedClass parent_class;
};
// Generates ostrawen_clip_fixed_get_type and expects the class_init and init functions below under
// exactly these names.
G_DEFINE_TYPE(OstrawenClipFixed, ostrawen_clip_fixed, GTK_TYPE_FIXED)

void ClipFixedNoSize(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 0; }
// GObject calls this once, when the class is first set up. Reporting 0 for both sizes leaves the
// explicit size request as the deciding one, so each user of this container has to set one.
void ostrawen_clip_fixed_class_init(OstrawenClipFixedClass* type) {
  // The size request set on it is all it asks for.
  GTK_WIDGET_CLASS(type)->get_preferred_width = ClipFixedNoSize;
  GTK_WIDGET_CLASS(type)->get_preferred_height = ClipFixedNoSize;
}
// Nothing to set up per instance, but the type macro refers to it.
void ostrawen_clip_fixed_init(OstrawenClipFixed*) {}

GtkWidget* NewClipFixed() { return GTK_WIDGET(g_object_new(ostrawen_clip_fixed_get_type(), nullptr)); }

// The fixed container controls and pages are placed in.
GtkWidget* FixedOf(dialog_t* dialog) {
  // A page's view is the fixed container itself; a top-level dialog's view is a window whose
  // single child is that container. Null while the dialog is not shown.
  if (dialog->view == nullptr) return nullptr;
  GtkWidget* view = static_cast<GtkWidget*>(dialog->view);
  if (GTK_IS_FIXED(view)) return view;
  return gtk_bin_get_child(GTK_BIN(view));
}

// The top-level dialog a page is shown in, following parents.
dialog_t* TopOf(dialog_t* dialog) {
  // A parent may be a dialog or a control, such as a tab, in which case the walk goes on from the
  // control's dialog. The limit of 16 steps ends it if parents form a loop.
  for (int guard = 0; guard < 16 && dialog != nullptr && dialog->parent != nullptr; ++guard) {
    if (dialog_t* parent = FindDialog(dialog->parent))
      dialog = parent;
    else if (control_t* control = FindControl(dialog->parent))
      dialog = control->dialog;
    else
      break;
  }
  return dialog;
}

// Both rectangles are on the screen, so their difference is the place inside the top dialog: a
// page at left 130 in a dialog at left 100 goes to x = 30. Does nothing until both have a view.
void PlacePage(dialog_t* page) {
  dialog_t* top = TopOf(page);
  GtkWidget* fixed = top != nullptr ? FixedOf(top) : nullptr;
  GtkWidget* view = static_cast<GtkWidget*>(page->view);
  if (fixed == nullptr || view == nullptr) return;
  const int x = page->rect.left - top->rect.left;
  const int y = page->rect.top - top->rect.top;
  // A widget may be put into a container once; afterwards it can only be moved there.
  if (gtk_widget_get_parent(view) == nullptr)
    gtk_fixed_put(GTK_FIXED(fixed), view, x, y);
  else
    gtk_fixed_move(GTK_FIXED(fixed), view, x, y);
  // The page's container asks for no size by itself, so without this request it would get none.
  gtk_widget_set_size_request(view, page->rect.right - page->rect.left, page->rect.bottom - page->rect.top);
}

// The pixels of a template's point size at the display's resolution, as
// the system makes a dialog's font (-MulDiv(points, dpi, 72)).
int FontPixels(int point_size) {
  // GDK reports a negative resolution when none is set; 96 dpi stands in. Nine points at 96 dpi
  // make 12 pixels, and the result is at least 1.
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  const double dpi = resolution > 0 ? resolution : 96.0;
  return std::max(1, static_cast<int>(std::lround(std::max(point_size, 1) * dpi / 72.0)));
}

// A template's face in UTF-8, without what would end a family list.
std::string FaceName(const std::string& cp932_face) {
  std::string face = platform::cp932_to_utf8(cp932_face);
  // A quote or backslash would also break the quoted name in the style sheet that ApplyDialogFont
  // builds.
  face.erase(
      std::remove_if(face.begin(), face.end(), [](char c) { return c == ',' || c == '"' || c == '\\'; }),
      face.end());
  return face;
}

// The face as a family list for Pango: the face itself (what fontconfig
// makes of it), then any face that draws text.
std::string FamilyList(const std::string& cp932_face) {
  const std::string face = FaceName(cp932_face);
  // An empty name must not leave a leading comma in the list.
  return face.empty() ? std::string("sans-serif") : face + ",sans-serif";
}

// Widgets drawn no larger than the rectangles the template gives them: the
// theme's paddings and minimum sizes are those of a desktop application,
// far taller than the system's controls at a dialog font's size.
constexpr const char kDialogClass[] = "ostrawen-dialog";
// These rules match inside containers that carry the class above, which ApplyDialogFont adds, so
// message boxes keep the theme's look. A dialog without a template does not get the class and
// keeps it too.
constexpr const char kCompactCss[] = R"css(
.ostrawen-dialog button { padding: 0px 4px; min-height: 0px; min-width: 0px; }
.ostrawen-dialog button.toggle { padding: 0px 2px; }
.ostrawen-dialog checkbutton, .ostrawen-dialog radiobutton {
  padding: 0px; min-height: 0px; }
.ostrawen-dialog checkbutton > label, .ostrawen-dialog radiobutton > label { margin: -1px 0px; }
.ostrawen-dialog check, .ostrawen-dialog radio {
  min-width: 10px; min-height: 10px; margin: 0px 3px 0px 0px; padding: 0px; border-width: 1px; -gtk-icon-transform: scale(0.8); }
.ostrawen-dialog entry { min-height: 0px; padding: 0px 3px; }
.ostrawen-dialog combobox button { padding: 0px 2px; min-height: 0px; }
.ostrawen-dialog combobox arrow { min-width: 12px; min-height: 12px; -gtk-icon-transform: scale(0.75); }
.ostrawen-dialog scale { padding: 0px; min-height: 0px; }
.ostrawen-dialog scale trough { margin: 0px 6px; min-height: 4px; }
.ostrawen-dialog scale slider { min-width: 11px; min-height: 11px; margin: -5px; }
.ostrawen-dialog notebook > header > tabs > tab { padding: 1px 8px; min-height: 0px; min-width: 0px; }
.ostrawen-dialog notebook > header > tabs { margin: 0px; }
.ostrawen-dialog frame > label { padding: 0px 2px; }
.ostrawen-dialog progressbar trough, .ostrawen-dialog progressbar progress { min-height: 4px; }
.ostrawen-dialog scrollbar slider { min-width: 6px; min-height: 6px; }
.ostrawen-dialog .updown button { padding: 0px; min-height: 0px; min-width: 0px; }
)css";

void InstallCompactStyle() {
  // The rules belong to the screen, so one provider serves all dialogs; adding it again for each
  // dialog would stack copies.
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen holds its own reference; this drops the one from creation.
  g_object_unref(provider);
}

// The template's font on a dialog's container; its controls inherit it.
void ApplyDialogFont(dialog_t* dialog, GtkWidget* container) {
  // Without a template there is no font to apply, and the compact rules are not switched on
  // either.
  if (dialog->source == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  const std::string face = FaceName(dialog->source->font_face);
  // The quotes let a name with spaces count as one family. A nine-point font at 96 dpi ends up as
  // "font-size: 12px".
  const std::string family = face.empty() ? std::string("sans-serif") : "\"" + face + "\", sans-serif";
  const std::string css = "* { font-family: " + family +
                          "; font-size: " + std::to_string(FontPixels(dialog->source->point_size)) + "px; }";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(container), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  gtk_style_context_add_class(gtk_widget_get_style_context(container), kDialogClass);
}

// A button's own label: clipped with an ellipsis (wrapped for multi-line
// buttons), so a long text never widens the button past its rectangle.
void FitButtonLabel(control_t* control, GtkWidget* button) {
  // Setting a button's label can replace the label widget, so SyncControl calls this after each
  // gtk_button_set_label. A child that is not a label is left alone.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
  if (child == nullptr || !GTK_IS_LABEL(child)) return;
  GtkLabel* label = GTK_LABEL(child);
  if ((control->style & BS_MULTILINE) != 0) {
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
  } else {
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  }
}

// Hands over the dialog's handle and the control's id rather than the record. The flag test keeps
// a click caused by a sync from being reported.
void OnClicked(GtkWidget*, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (!g_syncing) UserClick(control->dialog->handle(), control->id);
}

void OnSpinUp(GtkWidget*, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (!g_syncing) UserSpin(control->dialog->handle(), control->id, true);
}

void OnSpinDown(GtkWidget*, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (!g_syncing) UserSpin(control->dialog->handle(), control->id, false);
}

// GTK has already changed the button when this runs; the record still holds the former state until
// UserClick is handled.
void OnToggled(GtkToggleButton* button, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (g_syncing) return;
  // A radio button reacts only to becoming the checked one.
  if (control->control_kind == control_kind_t::radio_button && !gtk_toggle_button_get_active(button)) {
    ControlChanged(control);
    return;
  }
  UserClick(control->dialog->handle(), control->id);
}

// Sends the whole text on each edit, not the difference. GTK returns a copy that has to be freed
// here.
void OnEntryChanged(GtkEditable* editable, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (g_syncing) return;
  gchar* text = gtk_editable_get_chars(editable, 0, -1);
  UserType(control->dialog->handle(), control->id, platform::utf8_to_cp932(text).c_str());
  g_free(text);
}

// The multi-line counterpart of OnEntryChanged: the signal comes from the text buffer, which has
// no rows or widget of its own.
void OnBufferChanged(GtkTextBuffer* buffer, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (g_syncing) return;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  UserType(control->dialog->handle(), control->id, platform::utf8_to_cp932(text).c_str());
  g_free(text);
}

// GTK's index is -1 when no item is active, and it is passed on as it is.
void OnComboChanged(GtkComboBox* combo, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (!g_syncing) UserSelect(control->dialog->handle(), control->id, gtk_combo_box_get_active(combo));
}

void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // A null row means the selection was cleared, as happens when rows go away; that is not reported
  // as a choice.
  if (!g_syncing && row != nullptr)
    UserSelect(control->dialog->handle(), control->id, gtk_list_box_row_get_index(row));
}

// A track bar speaks as the system's does: GTK's own value changes count
// only while the thumb is held (a drag); keys, the wheel and clicks on the
// channel are turned into the system's codes here and GTK never sees them.
constexpr const char* kThumbHeld = "ostrawen-thumb-held";

// The mark is kept on the widget, so it disappears with it and each track bar has its own.
// Presence of a pointer stands for true.
bool ThumbHeld(GtkWidget* widget) { return g_object_get_data(G_OBJECT(widget), kThumbHeld) != nullptr; }
void SetThumbHeld(GtkWidget* widget, bool held) {
  g_object_set_data(G_OBJECT(widget), kThumbHeld, held ? GINT_TO_POINTER(1) : nullptr);
}

void OnScaleChanged(GtkRange* range, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (g_syncing) return;
  const int position = static_cast<int>(gtk_range_get_value(range) + 0.5);
  // A held thumb reports the position while it moves, and its release is reported separately by
  // OnScaleRelease.
  if (ThumbHeld(GTK_WIDGET(range)))
    UserThumbTrack(control->dialog->handle(), control->id, position);
  else
    UserSlide(control->dialog->handle(), control->id, position);  // a change from elsewhere: a whole drag
}

gboolean OnScalePress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // Returning TRUE keeps the event from GTK, so other buttons and the extra events of a double
  // click have no effect.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
  // GTK's own press handling is skipped for channel clicks, so the focus is taken here.
  gtk_widget_grab_focus(widget);
  // The slider's extent is in the coordinates of the widget's window.
  gint start = 0, end = 0;
  gtk_range_get_slider_range(GTK_RANGE(widget), &start, &end);
  gint origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &origin_x, &origin_y);
  // Screen coordinates minus the window's origin give the same base as the slider's range. With a
  // slider from 40 to 51, a press at 45 starts a drag and one at 80 is a page click with true as
  // its direction.
  const double x = event->x_root - origin_x;
  if (x >= start && x <= end) {
    SetThumbHeld(widget, true);
    return FALSE;  // GTK drags the slider
  }
  UserTrackPageClick(control->dialog->handle(), control->id, x > end);
  return TRUE;
}

gboolean OnScaleRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // A release that did not start on the thumb has nothing to finish.
  if (event->button != GDK_BUTTON_PRIMARY || !ThumbHeld(widget)) return FALSE;
  // Cleared before the call, so a value change made during it is no longer taken for part of the
  // drag.
  SetThumbHeld(widget, false);
  UserThumbRelease(control->dialog->handle(), control->id);
  // GTK still gets the release and ends its own drag.
  return FALSE;
}

// Left and Up share one code, as do Right and Down, and the keypad keys count the same. Returning
// TRUE for a handled key keeps GTK's bindings from moving the slider a second time.
gboolean OnScaleKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  WORD code = 0;
  switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      code = TB_LINEUP;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      code = TB_LINEDOWN;
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      code = TB_PAGEUP;
      break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      code = TB_PAGEDOWN;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      code = TB_TOP;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      code = TB_BOTTOM;
      break;
    default:
      return FALSE;  // Tab, Enter, Esc ... go on to the dialog
  }
  UserTrackKey(control->dialog->handle(), control->id, code);
  return TRUE;
}

gboolean OnScaleWheel(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  double dx = 0.0, dy = 0.0;
  bool toward_min = false;
  switch (event->direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_LEFT:
      toward_min = true;
      break;
    case GDK_SCROLL_DOWN:
    case GDK_SCROLL_RIGHT:
      break;
    case GDK_SCROLL_SMOOTH:
      gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
      // A smooth event without movement is swallowed: there is no direction to report.
      if (dx == 0.0 && dy == 0.0) return TRUE;
      // The vertical movement decides when there is one, the horizontal one otherwise: dy = -1
      // goes toward the minimum even with dx = 3.
      toward_min = (dy != 0.0 ? dy : dx) < 0.0;
      break;
  }
  // The wheel moves a line as the arrow keys do.
  UserTrackKey(control->dialog->handle(), control->id, toward_min ? TB_LINEUP : TB_LINEDOWN);
  return TRUE;
}

// The keyboard focus as the controls' focus (buttons with BS_NOTIFY tell
// their dialog).
gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // FocusChanged grabs the focus with the flag set, so a move made by the program does not come
  // back here as the user's.
  if (!g_syncing && !control->dialog->destroyed) platform::dialog::SetFocus(control->handle());
  return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // Cleared only while the record still names this control. If the focus has already gone to
  // another control, clearing it here would take it away from that one.
  if (!g_syncing && platform::dialog::GetFocus() == control->handle()) platform::dialog::SetFocus(nullptr);
  return FALSE;
}

// The notebook is inside its own page switch here: the dialog hears of it
// only once the signal is over, since its procedure makes and destroys
// pages and may refuse the change (the idle sync then puts the notebook
// back on the recorded tab).
void OnSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  if (g_syncing) return;
  // Carries a handle rather than the record, since the control may be destroyed before the main
  // loop gets to this source.
  struct switch_t {
    HWND control;
    int page;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        const auto* wanted = static_cast<const switch_t*>(data);
        control_t* c = FindControl(wanted->control);
        // The lookup answers null for a control that has gone in the meantime; the request is then
        // dropped.
        if (c == nullptr || c->dialog->destroyed) return G_SOURCE_REMOVE;
        const HWND handle = c->handle();
        // Selecting the tab already recorded is not reported. The handle was copied beforehand
        // because this call may destroy the control, hence the second lookup after it.
        if (wanted->page != c->selection) UserSelectTab(c->dialog->handle(), c->id, wanted->page);
        if (control_t* still = FindControl(handle)) ControlChanged(still);
        return G_SOURCE_REMOVE;
      },
      new switch_t{control->handle(), static_cast<int>(page)},
      +[](gpointer data) { delete static_cast<switch_t*>(data); });
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  UserClose(static_cast<dialog_t*>(data)->handle());
  // Returning TRUE keeps GTK from destroying the window, to which the record's view still points.
  return TRUE;  // the dialog procedure decides
}

// Connected to the window, so it sees keys before the focused widget does. Escape is taken
// whatever has the focus, while Enter depends on it.
gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
  auto* dialog = static_cast<dialog_t*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    UserEscape(dialog->handle());
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // Buttons take Enter themselves; a multi-line edit keeps it as text.
    if (focus != nullptr && (GTK_IS_BUTTON(focus) || GTK_IS_TEXT_VIEW(focus))) return FALSE;
    UserEnter(dialog->handle());
    return TRUE;
  }
  return FALSE;
}

gboolean OnQueryTip(GtkWidget*, gint, gint, gboolean, GtkTooltip* tooltip, gpointer data) {
  auto* control = static_cast<control_t*>(data);
  // The callback is asked each time the tip is about to show, so a tip can come and go without
  // another SetTip.
  if (control->tip.empty() || (control->tip_shown != nullptr && !control->tip_shown())) return FALSE;
  gtk_tooltip_set_text(tooltip, platform::cp932_to_utf8(control->tip).c_str());
  return TRUE;
}

// The inner widget of scrolled ones (multi-line edits, list boxes).
GtkWidget* Inner(GtkWidget* widget) {
  if (GTK_IS_SCROLLED_WINDOW(widget)) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    // A scrolled window wraps a child that cannot scroll by itself, such as a list box, in a
    // viewport. Text and tree views sit in it directly.
    if (GTK_IS_VIEWPORT(child)) child = gtk_bin_get_child(GTK_BIN(child));
    return child;
  }
  return widget;
}

// Makes the bare widget and connects its signals; text, state and size come from SyncControl. The
// caller must store the result in the record and place it before syncing, because SyncControl
// finds the widget through the record.
GtkWidget* MakeWidget(control_t* control) {
  GtkWidget* widget = nullptr;
  switch (control->control_kind) {
    case control_kind_t::static_text: {
      widget = gtk_label_new(nullptr);
      // Left is the absence of both bits, so it is the fallback.
      const float align = (control->style & SS_CENTER) != 0  ? 0.5f
                          : (control->style & SS_RIGHT) != 0 ? 1.0f
                                                             : 0.0f;
      gtk_label_set_xalign(GTK_LABEL(widget), align);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
      gtk_label_set_justify(GTK_LABEL(widget), align == 0.5f ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
      gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
      break;
    }
    case control_kind_t::icon:
      // The icon size given here is provisional; SyncControl scales it to the rectangle.
      widget = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
      break;
    case control_kind_t::picture:
      widget = gtk_image_new();  // what the dialog draws, once drawn
      break;
    case control_kind_t::push_button:
    case control_kind_t::default_button:
      widget = gtk_button_new_with_mnemonic("");
      g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), control);
      break;
    case control_kind_t::check_box:
      // A push-like check box looks like a button that stays down. Both kinds are toggle buttons
      // to GTK, so they share the signal and the sync code.
      widget = (control->style & BS_PUSHLIKE) != 0 ? gtk_toggle_button_new_with_mnemonic("")
                                                   : gtk_check_button_new_with_mnemonic("");
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), control);
      break;
    case control_kind_t::radio_button:
      widget = gtk_radio_button_new_with_mnemonic(nullptr, "");
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), control);
      break;
    case control_kind_t::group_box:
      widget = gtk_frame_new(nullptr);
      break;
    case control_kind_t::edit:
      if ((control->style & ES_MULTILINE) != 0) {
        GtkWidget* text = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_CHAR);
        // The "changed" signal belongs to the buffer, not to the view.
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "changed",
                         G_CALLBACK(OnBufferChanged), control);
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_container_add(GTK_CONTAINER(widget), text);
      } else {
        widget = gtk_entry_new();
        // No minimum width of its own: the rectangle decides.
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 0);
        // ES_CENTER and ES_RIGHT have the same values as the static styles tested here.
        const float align = (control->style & SS_CENTER) != 0  ? 0.5f
                            : (control->style & SS_RIGHT) != 0 ? 1.0f
                                                               : 0.0f;
        gtk_entry_set_alignment(GTK_ENTRY(widget), align);
        g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), control);
      }
      break;
    case control_kind_t::combo_box: {
      widget = gtk_combo_box_text_new();
      // Long items are clipped in the closed box instead of widening it.
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
      for (GList* cell = cells; cell != nullptr; cell = cell->next)
        if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
          g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
      g_list_free(cells);
      g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), control);
      break;
    }
    case control_kind_t::list_box: {
      GtkWidget* list = gtk_list_box_new();
      g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), control);
      widget = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(widget), list);
      break;
    }
    case control_kind_t::track_bar:
      // The range is a placeholder that the first sync replaces with the record's.
      widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
      gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
      gtk_widget_add_events(widget, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
      g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleChanged), control);
      // Connected handlers run before the widget's own, which is why those that return TRUE keep
      // GTK's handling out.
      g_signal_connect(widget, "button-press-event", G_CALLBACK(OnScalePress), control);
      g_signal_connect(widget, "button-release-event", G_CALLBACK(OnScaleRelease), control);
      g_signal_connect(widget, "key-press-event", G_CALLBACK(OnScaleKey), control);
      g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScaleWheel), control);
      break;
    case control_kind_t::progress_bar:
      widget = gtk_progress_bar_new();
      break;
    case control_kind_t::tab:
      widget = gtk_notebook_new();
      g_signal_connect(widget, "switch-page", G_CALLBACK(OnSwitchPage), control);
      break;
    case control_kind_t::list_view: {
      GtkWidget* tree = gtk_tree_view_new();
      // Headers are not clickable: the view has no sorting to offer.
      gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(tree), FALSE);
      widget = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(widget), tree);
      gtk_widget_show(tree);
      break;
    }
    case control_kind_t::up_down: {
      widget = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      // Gives both arrows the same height. The class added next is the one the compact rules use
      // to strip the buttons' padding.
      gtk_box_set_homogeneous(GTK_BOX(widget), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(widget), "updown");
      GtkWidget* up = gtk_button_new_from_icon_name("pan-up-symbolic", GTK_ICON_SIZE_MENU);
      GtkWidget* down = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
      g_signal_connect(up, "clicked", G_CALLBACK(OnSpinUp), control);
      g_signal_connect(down, "clicked", G_CALLBACK(OnSpinDown), control);
      gtk_container_add(GTK_CONTAINER(widget), up);
      gtk_container_add(GTK_CONTAINER(widget), down);
      gtk_widget_show(up);
      gtk_widget_show(down);
      break;
    }
  }
  // The keyboard focus goes to the text, list or tree inside a scrolled window, not to the window
  // around it, so the signals are connected there.
  GtkWidget* focusable = Inner(widget);
  g_signal_connect(focusable, "focus-in-event", G_CALLBACK(OnFocusIn), control);
  g_signal_connect(focusable, "focus-out-event", G_CALLBACK(OnFocusOut), control);
  return widget;
}

// The item texts a widget shows, kept on the widget: a sync that finds them
// unchanged leaves the rows (and the notebook's pages) alone, so a change
// of selection never destroys a row or page GTK is still working with.
constexpr const char* kShownItems = "ostrawen-shown-items";

// False before the first sync, when nothing is stored yet. The texts are compared in code page
// 932, as the records hold them, so no conversion is needed for the check.
bool ShowsItems(GtkWidget* widget, const std::vector<list_item_t>& items) {
  const auto* shown =
      static_cast<const std::vector<std::string>*>(g_object_get_data(G_OBJECT(widget), kShownItems));
  if (shown == nullptr || shown->size() != items.size()) return false;
  for (size_t i = 0; i < items.size(); ++i)
    if ((*shown)[i] != items[i].text) return false;
  return true;
}

void KeepShownItems(GtkWidget* widget, const std::vector<list_item_t>& items) {
  auto* shown = new std::vector<std::string>();
  for (const list_item_t& item : items) shown->push_back(item.text);
  // Storing a new list under the same key deletes the former one, and destroying the widget
  // deletes the last.
  g_object_set_data_full(
      G_OBJECT(widget), kShownItems, shown,
      +[](gpointer data) { delete static_cast<std::vector<std::string>*>(data); });
}

void SyncItems(control_t* control, GtkWidget* widget) {
  // Taken before the rows are rebuilt, since KeepShownItems makes the two equal again; the
  // selection code below still needs to know that a rebuild happened.
  const bool same = ShowsItems(widget, control->items);
  if (control->control_kind == control_kind_t::combo_box) {
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
    if (!same) {
      gtk_combo_box_text_remove_all(combo);
      for (const list_item_t& item : control->items)
        gtk_combo_box_text_append_text(combo, platform::cp932_to_utf8(item.text).c_str());
      KeepShownItems(widget, control->items);
    }
    // Emptying the list loses its selection, so it is set again after a rebuild. Otherwise it is
    // set only when it differs. An index of -1 selects nothing.
    if (!same || gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != control->selection)
      gtk_combo_box_set_active(GTK_COMBO_BOX(combo), control->selection);
  } else if (control->control_kind == control_kind_t::list_box) {
    GtkListBox* list = GTK_LIST_BOX(Inner(widget));
    if (!same) {
      // This returns a separate list of the rows, so destroying them does not disturb the loop.
      GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
      for (GList* row = rows; row != nullptr; row = row->next) gtk_widget_destroy(GTK_WIDGET(row->data));
      g_list_free(rows);
      for (const list_item_t& item : control->items) {
        GtkWidget* label = gtk_label_new(platform::cp932_to_utf8(item.text).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_widget_show(label);
        // The list box wraps the label in a row of its own; -1 appends.
        gtk_list_box_insert(list, label, -1);
      }
      KeepShownItems(widget, control->items);
    }
    // Null stands for no selection, and also for an index past the last row; selecting null clears
    // the selection.
    GtkListBoxRow* row =
        control->selection >= 0 ? gtk_list_box_get_row_at_index(list, control->selection) : nullptr;
    if (!same || gtk_list_box_get_selected_row(list) != row) gtk_list_box_select_row(list, row);
  } else if (control->control_kind == control_kind_t::tab) {
    GtkNotebook* notebook = GTK_NOTEBOOK(widget);
    if (!same) {
      while (gtk_notebook_get_n_pages(notebook) > 0) gtk_notebook_remove_page(notebook, -1);
      for (const list_item_t& item : control->items) {
        // The pages stay empty and exist for their tabs. Page dialogs are placed by PlacePage in
        // the top dialog's container instead.
        GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // A notebook does not switch to a hidden page, so each is shown before the selection is
        // set.
        gtk_widget_show(page);
        GtkWidget* label = gtk_label_new_with_mnemonic(MnemonicLabel(item.text).c_str());
        gtk_notebook_append_page(notebook, page, label);
      }
      KeepShownItems(widget, control->items);
    }
    // A notebook with pages has one of them current, so a recorded selection of -1 cannot be shown
    // and is skipped.
    if (control->selection >= 0 && gtk_notebook_get_current_page(notebook) != control->selection)
      gtk_notebook_set_current_page(notebook, control->selection);
  }
}

// A list view as a tree view over a store of texts: the columns are made
// again only when the headers change; a refresh touches changed cells only.
void SyncListView(control_t* control, GtkWidget* widget) {
  GtkTreeView* tree = GTK_TREE_VIEW(Inner(widget));
  const gint n = static_cast<gint>(control->columns.size());
  GtkTreeModel* model = gtk_tree_view_get_model(tree);
  // The store and the view are both checked: the store's column count is fixed when it is made, so
  // another number of columns needs another store.
  bool same = model != nullptr && gtk_tree_model_get_n_columns(model) == n &&
              static_cast<gint>(gtk_tree_view_get_n_columns(tree)) == n;
  for (gint i = 0; same && i < n; ++i) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, i);
    const char* title = gtk_tree_view_column_get_title(column);
    // Compared with the same lower bound of 1 that is used when the width is set below.
    same = title != nullptr && platform::cp932_to_utf8(control->columns[i].text) == title &&
           gtk_tree_view_column_get_fixed_width(column) == std::max(1, control->columns[i].width);
  }
  if (!same) {
    // Removes the first column until there is none left.
    while (GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, 0))
      gtk_tree_view_remove_column(tree, column);
    gtk_tree_view_set_model(tree, nullptr);
    // A list store needs at least one column, so a view without columns is left without a model.
    if (n == 0) return;
    std::vector<GType> types(static_cast<size_t>(n), G_TYPE_STRING);
    GtkListStore* store = gtk_list_store_newv(n, types.data());
    gtk_tree_view_set_model(tree, GTK_TREE_MODEL(store));
    // The view keeps the store alive from here on.
    g_object_unref(store);
    for (gint i = 0; i < n; ++i) {
      const list_view_column_t& c = control->columns[static_cast<size_t>(i)];
      GtkCellRenderer* cell = gtk_cell_renderer_text_new();
      if (c.format == LVCFMT_RIGHT) g_object_set(cell, "xalign", 1.0, nullptr);
      GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
          platform::cp932_to_utf8(c.text).c_str(), cell, "text", i, nullptr);
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, std::max(1, c.width));
      gtk_tree_view_column_set_resizable(column, TRUE);
      gtk_tree_view_column_set_visible(column, c.width > 0);
      gtk_tree_view_append_column(tree, column);
    }
    // Read again, because the pointer from the top still means the former store.
    model = gtk_tree_view_get_model(tree);
  }
  if (n == 0 || model == nullptr) return;
  GtkListStore* store = GTK_LIST_STORE(model);
  const gint wanted = static_cast<gint>(control->rows.size());
  gint have = gtk_tree_model_iter_n_children(model, nullptr);
  GtkTreeIter iter;
  // Surplus rows go from the end and new ones are appended, so the rows before them keep their
  // place. With 5 rows shown and 3 wanted, rows 4 and 3 are removed.
  while (have > wanted && gtk_tree_model_iter_nth_child(model, &iter, nullptr, have - 1)) {
    gtk_list_store_remove(store, &iter);
    --have;
  }
  for (; have < wanted; ++have) gtk_list_store_append(store, &iter);
  // Fails when the store is empty, and then there are no cells to fill.
  if (!gtk_tree_model_get_iter_first(model, &iter)) return;
  for (const auto& row : control->rows) {
    for (gint i = 0; i < n; ++i) {
      // A row may hold fewer texts than there are columns; the rest show as empty.
      const std::string text =
          static_cast<size_t>(i) < row.size() ? platform::cp932_to_utf8(row[static_cast<size_t>(i)]) : "";
      gchar* shown = nullptr;
      // The text comes back as a copy, freed below. It is null in a cell that has not been set, as
      // in a row just appended.
      gtk_tree_model_get(model, &iter, i, &shown, -1);
      if (shown == nullptr || text != shown) gtk_list_store_set(store, &iter, i, text.c_str(), -1);
      g_free(shown);
    }
    if (!gtk_tree_model_iter_next(model, &iter)) break;
  }
}

// The colours a dialog answers for a static text or a read-only edit, as
// the widget's own style.
void ApplyControlColors(control_t* control, GtkWidget* widget) {
  // A disabled edit asks for its colours as a read-only one does, following the system, where both
  // take the colours of static text.
  const bool edit_shown_read_only =
      control->control_kind == control_kind_t::edit && (control->read_only || !control->enabled);
  const bool asks = control->control_kind == control_kind_t::static_text || edit_shown_read_only;
  if (!asks || control->dialog->destroyed) return;
  const control_colors_t colors = QueryControlColors(control->handle());
  GtkWidget* target = Inner(widget);
  // One provider per widget is kept and reloaded, so new colours replace the former rules instead
  // of piling up on them.
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(target), "control-colors"));
  if (!colors.answered) {
    // Loading an empty sheet takes back colours set earlier and returns the widget to the theme.
    if (provider != nullptr) gtk_css_provider_load_from_data(provider, "", -1, nullptr);
    return;
  }
  if (provider == nullptr) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(target), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The widget's data takes over the reference from creation and drops it when the widget goes.
    g_object_set_data_full(G_OBJECT(target), "control-colors", provider, g_object_unref);
  }
  // COLORREF is 0x00BBGGRR.
  auto hex = [](uint32_t c) {
    // Room for '#', six digits and the ending null. The lowest byte is red: 0x00FF8000 gives
    // "#0080ff".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return std::string(text);
  };
  // The text background counts only in opaque mode; in transparent mode the brush behind the text
  // is what shows.
  const std::string background = hex(colors.mode == OPAQUE ? colors.background : colors.brush);
  const std::string css =
      "*, text { color: " + hex(colors.text) + "; background-color: " + background + "; }";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

// The font WM_SETFONT gave a control, as the widget's own style: its face
// and character height as the font layer reports them.
void ApplyControlFont(control_t* control, GtkWidget* widget) {
  GtkWidget* target = Inner(widget);
  const gpointer shown = g_object_get_data(G_OBJECT(target), "control-font-handle");
  // The handle is compared, not the font behind it, so measuring is skipped while it stays the
  // same. Unset data is null and equals font 0, so a control that was not given a font ends here.
  if (shown == reinterpret_cast<gpointer>(control->font)) return;
  g_object_set_data(G_OBJECT(target), "control-font-handle", reinterpret_cast<gpointer>(control->font));
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(target), "control-font"));
  std::string css;
  if (control->font != 0) {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, reinterpret_cast<HFONT>(control->font));
    // The first call asks for the size needed. A failure gives 0 and an empty buffer, and the size
    // test that follows then stops before the metrics are read.
    std::vector<char> buffer(GetOutlineTextMetricsA(dc, 0, nullptr));
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    if (buffer.size() >= sizeof(OUTLINETEXTMETRICA) &&
        GetOutlineTextMetricsA(dc, static_cast<UINT>(buffer.size()), metrics) != 0 &&
        metrics->otmpFamilyName < buffer.size()) {
      // The family name's member holds an offset from the start of the buffer rather than a usable
      // pointer, hence the addition and the bounds test above.
      const std::string face = platform::cp932_to_utf8(buffer.data() + metrics->otmpFamilyName);
      const TEXTMETRICA& tm = metrics->otmTextMetrics;
      // The character height is the cell height less the internal leading: 16 less 4 gives 12
      // pixels.
      const LONG height = std::max<LONG>(tm.tmHeight - tm.tmInternalLeading, 1);
      css = "*, text { font-family: \"" + face + "\"; font-size: " + std::to_string(height) + "px; }";
    }
    ReleaseDC(nullptr, dc);
  }
  if (provider == nullptr) {
    // With no font to set and none set before there is nothing to undo. With a provider, the empty
    // sheet goes on to the load below and the dialog's font applies again.
    if (css.empty()) return;
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(target), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(target), "control-font", provider, g_object_unref);
  }
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

// What an owner-drawn static's dialog drew (0xAARRGGBB) as the image's pixels.
void ShowDrawnPixels(control_t* control, GtkWidget* widget) {
  // The pixels must fit the present rectangle exactly. After a change of size the former drawing
  // is ignored until a matching one arrives.
  const int width = control->rect.right - control->rect.left;
  const int height = control->rect.bottom - control->rect.top;
  if (!GTK_IS_IMAGE(widget) || width <= 0 || height <= 0 ||
      control->drawn.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  if (pixbuf == nullptr) return;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows in the buffer may be padded, so they are addressed by this and not by width times 4.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const uint32_t* drawn = control->drawn.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The pixbuf wants red, green, blue, alpha in this byte order: 0xFF336699 is stored as 33,
      // 66, 99, FF.
      const uint32_t argb = *drawn++;
      guchar* out = pixels + y * stride + x * 4;
      out[0] = static_cast<guchar>(argb >> 16);
      out[1] = static_cast<guchar>(argb >> 8);
      out[2] = static_cast<guchar>(argb);
      out[3] = static_cast<guchar>(argb >> 24);
    }
  }
  gtk_image_set_from_pixbuf(GTK_IMAGE(widget), pixbuf);
  // The image widget holds its own reference.
  g_object_unref(pixbuf);
}

// Writes the whole record into the widget: first the parts of its kind, then colours, font, state,
// size, place and visibility. Without a widget it does nothing, so callers need not know whether
// the dialog is shown.
void SyncControl(control_t* control) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr) return;
  sync_scope_t sync;
  switch (control->control_kind) {
    case control_kind_t::static_text:
      // "&" marks a mnemonic as in the system's statics, unless told not to.
      if ((control->style & SS_NOPREFIX) != 0)
        gtk_label_set_text(GTK_LABEL(widget), platform::cp932_to_utf8(control->text).c_str());
      else
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), MnemonicLabel(control->text).c_str());
      {
        // Text that does not fit is cut at the lines the rectangle holds,
        // as the system's statics clip it, and never makes the label taller.
        const int height = control->rect.bottom - control->rect.top;
        // The dialog's vertical base unit serves as the line height: a rectangle 40 pixels high at
        // 13 a line holds 3 lines. At least one line is kept.
        const int line = std::max(1, static_cast<int>(control->dialog->base_y));
        gtk_label_set_lines(GTK_LABEL(widget), std::max(1, height / line));
        gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
      }
      break;
    case control_kind_t::push_button:
    case control_kind_t::default_button:
      // The button was made with a mnemonic label, so the underscores are still read as marks
      // here.
      gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(control->text).c_str());
      FitButtonLabel(control, widget);
      break;
    case control_kind_t::check_box:
    case control_kind_t::radio_button:
      gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(control->text).c_str());
      FitButtonLabel(control, widget);
      // The third state is neither on nor off: the button is set inactive and then drawn as
      // inconsistent.
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control->check == BST_CHECKED);
      gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(widget), control->check == BST_INDETERMINATE);
      break;
    case control_kind_t::group_box:
      if (control->text.empty()) {
        // Without a label widget the frame's line runs through unbroken.
        gtk_frame_set_label_widget(GTK_FRAME(widget), nullptr);
      } else {
        GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(widget));
        // The label is made on the first text and reused afterwards.
        if (label == nullptr || !GTK_IS_LABEL(label)) {
          label = gtk_label_new(nullptr);
          gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
          gtk_widget_show(label);
          gtk_frame_set_label_widget(GTK_FRAME(widget), label);
        }
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label), MnemonicLabel(control->text).c_str());
      }
      break;
    case control_kind_t::edit:
      if (GTK_IS_ENTRY(widget)) {
        gtk_entry_set_text(GTK_ENTRY(widget), platform::cp932_to_utf8(control->text).c_str());
        gtk_editable_set_editable(GTK_EDITABLE(widget), !control->read_only);
      } else {
        // A multi-line edit's widget is the scrolled window, so the text view has to be taken from
        // inside it.
        GtkTextView* view = GTK_TEXT_VIEW(Inner(widget));
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(view),
                                 platform::cp932_to_utf8(control->text).c_str(), -1);
        gtk_text_view_set_editable(view, !control->read_only);
      }
      break;
    case control_kind_t::combo_box:
    case control_kind_t::list_box:
    case control_kind_t::tab:
      SyncItems(control, widget);
      break;
    case control_kind_t::list_view:
      SyncListView(control, widget);
      break;
    case control_kind_t::track_bar: {
      const double low = control->range_min;
      // Keeps the range at least one wide: 5 to 5 is shown as 5 to 6.
      const double high = std::max(control->range_min + 1, control->range_max);
      gtk_range_set_range(GTK_RANGE(widget), low, high);
      // Set after the range, because GTK confines the value to the range in force at that moment.
      gtk_range_set_value(GTK_RANGE(widget), control->position);
      break;
    }
    case control_kind_t::progress_bar: {
      // An empty or reversed range shows an empty bar and avoids the division. For 0 to 200,
      // position 50 gives 0.25.
      const int span = control->range_max - control->range_min;
      const double fraction =
          span > 0 ? static_cast<double>(control->position - control->range_min) / span : 0.0;
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget), fraction);
      break;
    }
    case control_kind_t::picture:
      if (!control->drawn.empty()) ShowDrawnPixels(control, widget);
      break;
    case control_kind_t::icon: {
      // The icon at the size of its rectangle.
      const int side =
          std::min(control->rect.right - control->rect.left, control->rect.bottom - control->rect.top);
      gtk_image_set_pixel_size(GTK_IMAGE(widget), std::max(1, side));
      break;
    }
    case control_kind_t::up_down: {
      // Two arrows, each half the rectangle's height with the button's frame.
      const int half = (control->rect.bottom - control->rect.top) / 2;
      GList* buttons = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* button = buttons; button != nullptr; button = button->next) {
        GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button->data));
        if (image != nullptr && GTK_IS_IMAGE(image))
          gtk_image_set_pixel_size(GTK_IMAGE(image), std::max(4, half - 4));
      }
      g_list_free(buttons);
      break;
    }
  }
  ApplyControlColors(control, widget);
  ApplyControlFont(control, widget);
  gtk_widget_set_sensitive(widget, control->enabled);
  // A combo box's rectangle includes its open list; the closed box keeps
  // its natural height.
  const bool combo = control->control_kind == control_kind_t::combo_box;
  gtk_widget_set_size_request(
      widget, std::max(1, static_cast<int>(control->rect.right - control->rect.left)),
      combo ? -1 : std::max(1, static_cast<int>(control->rect.bottom - control->rect.top)));
  // A widget not yet in a fixed container cannot be moved there, so its parent is tested first.
  if (GtkWidget* fixed = gtk_widget_get_parent(widget); fixed != nullptr && GTK_IS_FIXED(fixed))
    gtk_fixed_move(GTK_FIXED(fixed), widget, control->rect.left, control->rect.top);
  // Comes last and also undoes gtk_widget_show_all for a control that the record has hidden.
  gtk_widget_set_visible(widget, control->visible);
}

// The fraction below a millisecond is not lost: after 25700 microseconds the timers advance by 25
// ms and the other 700 count toward the next tick.
gboolean OnClock(gpointer) {
  const gint64 now = g_get_monotonic_time();
  const gint64 elapsed_ms = (now - g_clock_last_us) / 1000;
  if (elapsed_ms > 0) {
    g_clock_last_us += elapsed_ms * 1000;
    AdvanceDialogTimers(static_cast<uint32_t>(std::min<gint64>(elapsed_ms, UINT32_MAX)));
  }
  // Asked after the timers ran, since a dialog procedure may have set or ended some. Clearing the
  // id lets TimersChanged start a new source later.
  if (TimeToNextDialogTimer() == UINT32_MAX) {
    g_clock_source = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

// GTK is started on the first question that needs it. A refusal through SetWanted is tested first,
// so a program that refuses early does not start GTK at all.
bool Available() {
  if (!g_wanted) return false;
  if (g_started < 0) {
    // An empty variable counts as unset.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool display = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
    // Dialog text needs a face before GTK measures anything.
    if (display) platform::gdiplus::ensure_usable_fonts();
    // Unlike gtk_init, this reports a failure instead of ending the program.
    g_started = display && gtk_init_check(nullptr, nullptr) ? 1 : 0;
  }
  return g_started == 1;
}

void SetWanted(bool wanted) { g_wanted = wanted; }

void Pump() {
  // Looks at the start state rather than calling Available: pumping must not start GTK, and
  // windows already open still need their events after a refusal.
  if (g_started != 1) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// A second call for a dialog with a view does nothing.
void ShowDialog(dialog_t* dialog) {
  if (!Available() || dialog->view != nullptr) return;
  GtkWidget* fixed = NewClipFixed();
  const int width = dialog->rect.right - dialog->rect.left;
  const int height = dialog->rect.bottom - dialog->rect.top;
  dialog_t* top = TopOf(dialog);
  InstallCompactStyle();
  ApplyDialogFont(dialog, fixed);
  // A page goes into its parent's window when that one is shown; otherwise it gets a window of its
  // own.
  if (top != dialog && top->view != nullptr) {
    // Set before PlacePage, which reads the view from the record.
    dialog->view = fixed;
    PlacePage(dialog);
  } else {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), platform::cp932_to_utf8(dialog->text).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // The container asks for no size by itself, so this request gives the window, which the user
    // cannot resize, its size.
    gtk_widget_set_size_request(fixed, width, height);
    gtk_container_add(GTK_CONTAINER(window), fixed);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), dialog);
    dialog->view = window;
  }
  // The order matters: the record must know its widget before SyncControl, the widget must be in
  // the container to be moved, and showing comes before the sync because the sync may hide it
  // again.
  for (auto& control : dialog->controls) {
    GtkWidget* widget = MakeWidget(control.get());
    control->widget = widget;
    gtk_fixed_put(GTK_FIXED(fixed), widget, control->rect.left, control->rect.top);
    gtk_widget_show_all(widget);
    SyncControl(control.get());
    SetTip(control.get());
  }
  gtk_widget_show(fixed);
  // Decides whether the view itself is visible, now that its contents are complete.
  DialogChanged(dialog);
}

void DestroyDialog(dialog_t* dialog) {
  if (dialog->view == nullptr) return;
  // Destroying the view takes its children along. The pointers are cleared first, so a call that
  // arrives meanwhile finds no widget.
  for (auto& control : dialog->controls) control->widget = nullptr;
  gtk_widget_destroy(static_cast<GtkWidget*>(dialog->view));
  // Cleared before events are handled below, for a handler may come back to this dialog.
  dialog->view = nullptr;
  // Let the display server see the window go before anything else runs.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// For a single control whose dialog stays. The handlers connected to the widget go with it, and
// they hold the record's pointer.
void DestroyControl(control_t* control) {
  if (control->widget == nullptr) return;
  gtk_widget_destroy(Widget(control));
  control->widget = nullptr;
}

// A window takes the new title, while its place on the screen is left alone; a page has no title
// and is placed again.
void DialogChanged(dialog_t* dialog) {
  if (dialog->view == nullptr) return;
  GtkWidget* view = static_cast<GtkWidget*>(dialog->view);
  if (GTK_IS_WINDOW(view)) {
    gtk_window_set_title(GTK_WINDOW(view), platform::cp932_to_utf8(dialog->text).c_str());
  } else {
    PlacePage(dialog);
  }
  gtk_widget_set_sensitive(view, dialog->enabled);
  gtk_widget_set_visible(view, dialog->visible);
}

void ControlChanged(control_t* control) { SyncControl(control); }

// While the dialog is not shown nothing is made here, since ShowDialog covers every control it
// finds in the record. The steps keep the same order as there.
void ControlAdded(control_t* control) {
  GtkWidget* fixed = control->dialog->view != nullptr ? FixedOf(control->dialog) : nullptr;
  if (fixed == nullptr || control->widget != nullptr) return;
  GtkWidget* widget = MakeWidget(control);
  control->widget = widget;
  gtk_fixed_put(GTK_FIXED(fixed), widget, control->rect.left, control->rect.top);
  gtk_widget_show_all(widget);
  SyncControl(control);
  SetTip(control);
}

// With null or an unshown control GTK's focus stays where it is. The flag is set so that OnFocusIn
// does not report the move back to the records.
void FocusChanged(control_t* control) {
  GtkWidget* widget = control != nullptr ? Widget(control) : nullptr;
  if (widget == nullptr) return;
  sync_scope_t sync;
  gtk_widget_grab_focus(Inner(widget));
}

void ActivateDialog(dialog_t* dialog) {
  // A page is no window and cannot be presented.
  if (dialog->view == nullptr || !GTK_IS_WINDOW(static_cast<GtkWidget*>(dialog->view))) return;
  sync_scope_t sync;
  gtk_window_present(GTK_WINDOW(static_cast<GtkWidget*>(dialog->view)));
}

void TimersChanged() {
  if (!Available() || g_clock_source != 0) return;
  // Time starts now; an older mark would charge the new timer with the time during which no clock
  // ran.
  g_clock_last_us = g_get_monotonic_time();
  // The tick is 10 ms, so a dialog timer is noticed up to about that much late.
  g_clock_source = g_timeout_add(10, OnClock, nullptr);
}

// A modal run wakes this often to see whether Ctrl+C or SIGTERM asked the
// program to end: the box then ends as its close box would, and the
// program's loop takes the request.
namespace {
constexpr guint kQuitWatchMs = 100;

// Does nothing itself. Its firing makes the blocking loop step in RunModal return, so the quit
// test there runs again.
gboolean WakeForQuit(gpointer) { return G_SOURCE_CONTINUE; }

// Ends gtk_dialog_run with a negative response, which MessageBox turns into the close box's
// answer.
gboolean AnswerMessageBoxOnQuit(gpointer box) {
  if (platform::win32::QuitSignalPending()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
  return G_SOURCE_CONTINUE;
}
}  // namespace

void RunModal(dialog_t* dialog) {
  if (dialog->view == nullptr) return;
  GtkWidget* view = static_cast<GtkWidget*>(dialog->view);
  if (GTK_IS_WINDOW(view)) gtk_window_set_modal(GTK_WINDOW(view), TRUE);
  // Kept so that each round can ask whether the record still exists before touching it.
  HWND handle = dialog->handle();
  const guint watch = g_timeout_add(kQuitWatchMs, WakeForQuit, nullptr);
  // The record stays until this run returns (DialogBoxParamA destroys it).
  while (FindDialog(handle) != nullptr && !dialog->ended && !dialog->destroyed) {
    if (platform::win32::QuitSignalPending()) {
      EndDialog(handle, IDCANCEL);
      break;
    }
    // Blocks until something happens. EndModal, the watch or any input wakes it.
    gtk_main_iteration_do(TRUE);
  }
  g_source_remove(watch);
}

// The end may be set while the loop sleeps; waking the default context makes RunModal look at the
// flag at once.
void EndModal(dialog_t* dialog) {
  if (dialog->view != nullptr) g_main_context_wakeup(nullptr);
}

// The window does not matter: one resolution holds for the whole screen, with 96 as the answer
// when there is no display or no setting.
float Dpi(HWND) {
  if (!Available()) return 96.0f;
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  return resolution > 0 ? static_cast<float>(resolution) : 96.0f;
}

bool FontBaseUnits(const std::string& face, int point_size, float* base_x, float* base_y) {
  if (!Available()) return false;
  PangoContext* context = gdk_pango_context_get();
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, FamilyList(face).c_str());
  const int pixels = FontPixels(point_size);
  // Pango counts in units of PANGO_SCALE to the pixel. The absolute size is used because the
  // points have already been turned into pixels.
  pango_font_description_set_absolute_size(description, static_cast<double>(pixels) * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  // The system's measure: the width of the Latin letters over 52, rounded.
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  // Logical extents are taken rather than ink. The width over 52 is rounded by halves in whole
  // numbers: 338 gives 13 over 26, and (13 + 1) / 2 = 7 for an average of 6.5.
  PangoRectangle letters{};
  pango_layout_get_pixel_extents(layout, nullptr, &letters);
  // The line as tall as the taller of the face and the Japanese one that
  // draws what it lacks.
  pango_layout_set_text(layout, "Agあ漢", -1);
  PangoRectangle line{};
  pango_layout_get_pixel_extents(layout, nullptr, &line);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
  // The metrics may be missing; 0 then leaves the measured line to decide the height.
  const int face_height =
      metrics != nullptr
          ? PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics))
          : 0;
  if (metrics != nullptr) pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  pango_font_description_free(description);
  g_object_unref(context);
  const int height = std::max(line.height, face_height);
  // No face at all draws nothing (or boxes of no size); a broken one may
  // claim any size. Either way the estimate serves better.
  if (letters.width <= 0 || height <= 0 || letters.width > 52 * 4 * pixels || height > 4 * pixels) {
    // Reported once per process, since each dialog laid out with such a font would repeat it. The
    // limits at 12 pixels are a letter width of 2496 and a height of 48.
    static bool told = false;
    if (!told) {
      told = true;
      platform::Report(
          "dialog: no usable font for \"%s\" at %d px (measured %d x %d); the layout is estimated\n",
          FamilyList(face).c_str(), pixels, letters.width, height);
    }
    return false;
  }
  *base_x = static_cast<float>((letters.width / 26 + 1) / 2);
  *base_y = static_cast<float>(height);
  return true;
}

// The layout takes the widget's own font, so the width matches what that control draws. For
// several lines it is the width of the widest.
int MeasureText(control_t* control, const std::string& text) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr) return -1;
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, platform::cp932_to_utf8(text).c_str());
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return width;
}

void SetTip(control_t* control) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr) return;
  if (control->tip.empty()) {
    gtk_widget_set_has_tooltip(widget, FALSE);
    return;
  }
  // Changing a tip must not connect the handler twice. The text itself is read from the record
  // when the tip shows, so a new text needs nothing more here.
  if (!g_signal_handler_find(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                             reinterpret_cast<gpointer>(&OnQueryTip), nullptr))
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(OnQueryTip), control);
  gtk_widget_set_has_tooltip(widget, TRUE);
}

// Reads what the widget shows and not the record, so that the two can be compared. A control
// without a widget, or of a kind without text, gives an empty string.
std::string WidgetText(control_t* control) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr) return {};
  if (GTK_IS_LABEL(widget)) {
    // The label with its underscores is needed to restore the "&" marks; the plain text has
    // already lost them.
    if (gtk_label_get_use_underline(GTK_LABEL(widget)))
      return FromMnemonicLabel(gtk_label_get_label(GTK_LABEL(widget)));
    return platform::utf8_to_cp932(gtk_label_get_text(GTK_LABEL(widget)));
  }
  // Check boxes and radio buttons are buttons to GTK and are covered here.
  if (GTK_IS_BUTTON(widget)) return FromMnemonicLabel(gtk_button_get_label(GTK_BUTTON(widget)));
  if (GTK_IS_ENTRY(widget)) return platform::utf8_to_cp932(gtk_entry_get_text(GTK_ENTRY(widget)));
  if (GTK_IS_FRAME(widget)) {
    GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(widget));
    return label != nullptr && GTK_IS_LABEL(label) ? FromMnemonicLabel(gtk_label_get_label(GTK_LABEL(label)))
                                                   : std::string();
  }
  GtkWidget* inner = Inner(widget);
  if (GTK_IS_TEXT_VIEW(inner)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string out = platform::utf8_to_cp932(text);
    g_free(text);
    return out;
  }
  if (GTK_IS_COMBO_BOX_TEXT(widget)) {
    // Null when no item is active, which becomes an empty text.
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
    std::string out = platform::utf8_to_cp932(text != nullptr ? text : "");
    g_free(text);
    return out;
  }
  if (GTK_IS_TREE_VIEW(inner)) {
    // A list view: the headers of the shown columns, then each row's cells,
    // tab-separated, one line each.
    GtkTreeView* tree = GTK_TREE_VIEW(inner);
    GtkTreeModel* model = gtk_tree_view_get_model(tree);
    std::string out;
    const gint columns = static_cast<gint>(gtk_tree_view_get_n_columns(tree));
    // A column of width 0 is kept hidden by SyncListView and is left out of headers and rows
    // alike.
    auto shown = [&](gint i) { return gtk_tree_view_column_get_visible(gtk_tree_view_get_column(tree, i)); };
    for (gint i = 0; i < columns; ++i) {
      if (!shown(i)) continue;
      if (!out.empty()) out += '\t';
      out += gtk_tree_view_column_get_title(gtk_tree_view_get_column(tree, i));
    }
    GtkTreeIter iter;
    // A view without columns has no model, and the loop then does not start. Two columns and one
    // row read "Name\tSize\na\t1".
    for (bool more = model && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      out += '\n';
      bool first = true;
      for (gint i = 0; i < columns; ++i) {
        if (!shown(i)) continue;
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, i, &text, -1);
        if (!first) out += '\t';
        first = false;
        out += text != nullptr ? text : "";
        g_free(text);
      }
    }
    // GTK's texts are gathered in UTF-8 and converted once.
    return platform::utf8_to_cp932(out);
  }
  return {};
}

bool PostClick(control_t* control) {
  // The type test also fails for a missing widget. Toggles and radio buttons pass it.
  if (!GTK_IS_BUTTON(Widget(control))) return false;
  struct target_t {
    HWND dialog;
    int id;
  };
  // The control is named by handle and id and found again when the source runs, because the dialog
  // may close before that.
  auto* target = new target_t{control->dialog->handle(), control->id};
  // Idle priority lets events already waiting go first. The last argument frees the target even if
  // the source is removed without running.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* t = static_cast<target_t*>(data);
        control_t* c = FindControl(FindDialog(t->dialog), t->id);
        if (c != nullptr && GTK_IS_BUTTON(Widget(c))) gtk_button_clicked(GTK_BUTTON(Widget(c)));
        return G_SOURCE_REMOVE;
      },
      target, +[](gpointer data) { delete static_cast<target_t*>(data); });
  return true;
}

// The key goes straight to the control's inner widget, past the window and its OnKey handler;
// PressKey takes the way through the window. True means queued, not delivered.
bool PostKey(control_t* control, unsigned key) {
  if (Widget(control) == nullptr) return false;
  struct target_t {
    HWND dialog;
    int id;
    unsigned key;
  };
  auto* target = new target_t{control->dialog->handle(), control->id, key};
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* t = static_cast<target_t*>(data);
        control_t* c = FindControl(FindDialog(t->dialog), t->id);
        // Inner hands a null widget through, and the chain then ends at the window test.
        GtkWidget* widget = c != nullptr ? Inner(Widget(c)) : nullptr;
        GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
        if (window == nullptr) return G_SOURCE_REMOVE;
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // The event owns a reference to its window, which gdk_event_free drops.
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = t->key;
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
        if (seat != nullptr) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
        gtk_widget_event(widget, event);
        gdk_event_free(event);
        return G_SOURCE_REMOVE;
      },
      target, +[](gpointer data) { delete static_cast<target_t*>(data); });
  return true;
}

namespace {

// A widget's allocation in the client coordinates of its top-level window.
RECT DrawnRect(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // The window's child is the dialog's container, so the coordinates do not include what the
  // window draws around it.
  GtkWidget* client = GTK_IS_BIN(top) ? gtk_bin_get_child(GTK_BIN(top)) : top;
  int x = 0, y = 0;
  // Fails for widgets that are not realized or share no top-level window; an empty rectangle then
  // says so.
  if (client == nullptr || !gtk_widget_translate_coordinates(widget, client, 0, 0, &x, &y)) return RECT{};
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  return RECT{x, y, x + allocation.width, y + allocation.height};
}

// The middle of a widget on the screen.
bool CentreOnScreen(GtkWidget* widget, int* x, int* y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // Without a realized widget in a real window there is no place on the screen to report.
  if (!gtk_widget_get_realized(widget) || !gtk_widget_is_toplevel(top) ||
      gtk_widget_get_window(top) == nullptr)
    return false;
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  int in_top_x = 0, in_top_y = 0;
  if (!gtk_widget_translate_coordinates(widget, top, allocation.width / 2, allocation.height / 2, &in_top_x,
                                        &in_top_y))
    return false;
  int origin_x = 0, origin_y = 0;
  // The window's origin turns the place within the window into one on the screen: origin 200 plus
  // 35 gives 235.
  gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
  *x = origin_x + in_top_x;
  *y = origin_y + in_top_y;
  return true;
}

// The innermost shown GDK window of `window` under a screen point (GTK's
// input-only windows included), as the display would deliver input there.
GdkWindow* WindowAt(GdkWindow* window, int x, int y) {
  // The first visible child that holds the point is searched in turn. Right and bottom edges are
  // exclusive: a child at 10 with width 20 covers 10 to 29. Without such a child the window itself
  // is the answer.
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
    auto* inner = static_cast<GdkWindow*>(child->data);
    if (!gdk_window_is_visible(inner)) continue;
    int left = 0, top = 0;
    gdk_window_get_origin(inner, &left, &top);
    if (x >= left && y >= top && x < left + gdk_window_get_width(inner) &&
        y < top + gdk_window_get_height(inner))
      return WindowAt(inner, x, y);
  }
  return window;
}

// Hands an input event to GTK as the main loop would on its arrival.
void Deliver(GdkEvent* event, GdkWindow* window, bool keyboard) {
  // Takes over the event and frees it, so the caller must not use it afterwards.
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  if (seat != nullptr)
    gdk_event_set_device(event, keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);  // also drops the window's reference
}

}  // namespace

// Lists both the place the record asks for and the place GTK gave, in the top-level window's
// coordinates. Controls without a widget are left out.
std::vector<shown_control_t> ShownControls(dialog_t* dialog) {
  std::vector<shown_control_t> shown;
  GtkWidget* fixed = FixedOf(dialog);
  if (fixed == nullptr) return shown;
  // The dialog's own origin in the top-level window.
  const RECT origin = DrawnRect(fixed);
  for (auto& control : dialog->controls) {
    GtkWidget* widget = Widget(control.get());
    if (widget == nullptr) continue;
    const RECT& r = control->rect;
    int natural = 0;
    gtk_widget_get_preferred_width(widget, nullptr, &natural);
    shown.push_back(shown_control_t{
        dialog->handle(), control->id, control->control_kind, -1, gtk_widget_is_visible(widget) != FALSE,
        RECT{origin.left + r.left, origin.top + r.top, origin.left + r.right, origin.top + r.bottom},
        DrawnRect(widget), natural});
    // A tab control is followed by one entry per tab, told apart by the index, which is -1 for the
    // control itself. The tabs have no rectangle in the record, so that field stays empty.
    if (control->control_kind != control_kind_t::tab) continue;
    GtkNotebook* notebook = GTK_NOTEBOOK(widget);
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); ++i) {
      GtkWidget* label = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, i));
      if (label == nullptr) continue;
      // The tab is the label's parent gadget; the label's own box with the
      // tab's padding is what a click hits.
      shown.push_back(shown_control_t{dialog->handle(), control->id, control_kind_t::tab, i,
                                      gtk_widget_is_visible(label) != FALSE, RECT{}, DrawnRect(label)});
    }
  }
  return shown;
}

// Clicks the middle of the tab's label through GTK's normal event path, so OnSwitchPage runs as
// for the user. False if the tab does not exist or is not yet on the screen.
bool ClickTab(control_t* control, int index) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr || !GTK_IS_NOTEBOOK(widget)) return false;
  GtkNotebook* notebook = GTK_NOTEBOOK(widget);
  GtkWidget* page = gtk_notebook_get_nth_page(notebook, index);
  GtkWidget* label = page != nullptr ? gtk_notebook_get_tab_label(notebook, page) : nullptr;
  int x = 0, y = 0;
  if (label == nullptr || !CentreOnScreen(label, &x, &y)) return false;
  // The event must name the innermost window under the pointer, as one from the display would.
  GdkWindow* window = WindowAt(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), x, y);
  int left = 0, top = 0;
  gdk_window_get_origin(window, &left, &top);
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    // Relative to the event's window, while the root fields below keep the screen position.
    event->button.x = x - left;
    event->button.y = y - top;
    event->button.x_root = x;
    event->button.y_root = y;
    event->button.button = GDK_BUTTON_PRIMARY;
    // The state tells what was held before the event, so the button appears in it at the release
    // but not at the press.
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    Deliver(event, window, false);
  }
  return true;
}

bool PressKey(control_t* control, unsigned key, unsigned modifiers) {
  GtkWidget* widget = Widget(control);
  if (widget == nullptr) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_is_toplevel(top) ? gtk_widget_get_window(top) : nullptr;
  if (window == nullptr) return false;
  // Done without the sync flag, so the records take the focus change as the user's.
  gtk_widget_grab_focus(Inner(widget));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint16 code = 0;
  // Takes the first hardware key that produces the symbol; if there is none the code stays 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), key,
                                        &keys, &count) &&
      count > 0)
    code = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  // The window takes the key first, as from the display, and hands it to
  // its focus widget and the key bindings.
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = key;
    event->key.state = modifiers;
    event->key.hardware_keycode = code;
    Deliver(event, window, true);
  }
  return true;
}

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  // The mask isolates the icon bits, since buttons and default button share the same value. No
  // icon keeps the plain kind.
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      kind = GTK_MESSAGE_ERROR;
      break;
    case MB_ICONQUESTION:
      kind = GTK_MESSAGE_QUESTION;
      break;
    case MB_ICONWARNING:
      kind = GTK_MESSAGE_WARNING;
      break;
    case MB_ICONINFORMATION:
      kind = GTK_MESSAGE_INFO;
      break;
    default:
      break;
  }
  // The text goes in as an argument of "%s", so a percent sign in it is shown as written.
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                          platform::cp932_to_utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), platform::cp932_to_utf8(caption).c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  // The ID* value itself is the response code, so the result of gtk_dialog_run needs no
  // translation. The labels are in UTF-8 with GTK's own mnemonic marks.
  for (int answer : MessageBoxButtons(type)) {
    const char* label = "OK";
    switch (answer) {
      case IDCANCEL:
        label = "キャンセル";
        break;
      case IDABORT:
        label = "中止(_A)";
        break;
      case IDRETRY:
        label = "再試行(_R)";
        break;
      case IDIGNORE:
        label = "無視(_I)";
        break;
      case IDYES:
        label = "はい(_Y)";
        break;
      case IDNO:
        label = "いいえ(_N)";
        break;
      default:
        break;
    }
    gtk_dialog_add_button(GTK_DIALOG(box), label, answer);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(box), DefaultMessageBoxAnswer(type));
  const guint watch = g_timeout_add(kQuitWatchMs, AnswerMessageBoxOnQuit, box);
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  // Removed before the box is destroyed, because the watch holds a pointer to it.
  g_source_remove(watch);
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  // GTK's built-in responses are negative and the ID* values positive, so this tells a button from
  // a closed box.
  if (response > 0) return response;
  // Closed by the window manager: the answer the close box gives.
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    // The types that have a Cancel button.
    default:
      return IDCANCEL;
  }
}

}  // namespace platform::dialog::view
