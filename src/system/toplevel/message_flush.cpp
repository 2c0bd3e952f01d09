/*
 * Empties a message range from the queue through replaceable functions, so the same loop serves
 * the real queue and a test's.
 */
#include "system/toplevel/message_flush.h"

#include "app/window/main_window.h"
#include "platform/win32/messages.h"

namespace {

void flush(UINT first, UINT last) {
  const flush_queue_t& queue = FlushQueue();
  if (!queue.peek) return;
  const HWND window = queue.main_window ? queue.main_window() : nullptr;
  MSG message{};
  while (queue.peek(&message, window, first, last, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // A quit can arrive whatever range is asked for. The loop ends here so that it does not take
      // out the one just put back.
      if (queue.post) queue.post(message.hwnd, WM_QUIT, message.wParam, message.lParam);
      return;
    }
  }
}

}  // namespace

flush_queue_t DefaultFlushQueue() {
  flush_queue_t queue;
  queue.peek = PeekMessageA;
  queue.post = PostMessageA;
  queue.main_window = [] { return g_MainWindow; };
  return queue;
}

flush_queue_t& FlushQueue() {
  static flush_queue_t queue = DefaultFlushQueue();
  return queue;
}

void FlushKeyMessages() { flush(WM_KEYDOWN, WM_UNICHAR); }

// The wheel message lies inside this range and is dropped too; plain mouse movement lies just
// below it and stays.
void FlushMouseMessages() { flush(WM_LBUTTONDOWN, WM_XBUTTONDBLCLK); }
