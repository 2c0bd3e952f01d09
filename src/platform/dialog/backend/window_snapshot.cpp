/*
 * Reads back what a dialog really shows, by letting GTK draw for a while and then copying the
 * window's pixels. The snapshot relies on the pump, since a redraw is only queued until the main
 * loop runs.
 */
#include "platform/dialog/backend/window_snapshot.h"

#include <gtk/gtk.h>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"

namespace platform::dialog {

void PumpDisplayFor(uint32_t milliseconds) {
  if (!view::Available()) return;
  // The clock counts microseconds, so 50 ms becomes 50000; widening first keeps long waits from
  // overflowing 32 bits.
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(milliseconds) * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // Sleeps 5 ms between rounds so that waiting does not keep a processor busy.
    g_usleep(5000);
  }
}

bool SnapshotDialog(HWND dialog, window_snapshot_t* out) {
  dialog_t* record = FindDialog(dialog);
  if (out == nullptr || record == nullptr || record->view == nullptr || !view::Available()) return false;
  GtkWidget* widget = static_cast<GtkWidget*>(record->view);
  if (!GTK_IS_WINDOW(widget)) return false;
  gtk_widget_queue_draw(widget);
  PumpDisplayFor(50);
  // Waits until the display has handled the requests sent so far, so the read below sees their
  // effect.
  gdk_display_sync(gtk_widget_get_display(widget));
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !gtk_widget_get_mapped(widget)) return false;
  const int width = gdk_window_get_width(window);
  const int height = gdk_window_get_height(window);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  if (pixbuf == nullptr) return false;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
  out->width = gdk_pixbuf_get_width(pixbuf);
  out->height = gdk_pixbuf_get_height(pixbuf);
  out->pixels.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) {
      // Rows are `stride` bytes apart, which may be more than width times channels because of
      // padding.
      const guchar* p = bytes + y * stride + x * channels;
      // Without an alpha channel the pixel counts as opaque: bytes 12 34 56 (hex) become
      // 0xFF123456.
      const uint32_t alpha = channels == 4 ? p[3] : 255u;
      out->pixels[static_cast<size_t>(y) * out->width + x] =
          alpha << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  g_object_unref(pixbuf);
  return true;
}

}  // namespace platform::dialog
