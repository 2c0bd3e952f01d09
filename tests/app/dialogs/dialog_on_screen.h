// What the GTK tests of the launcher and the settings dialog share: screen
// images kept for a person to look at, and the layout checks that every
// control is drawn inside the rectangle its template gives it, clear of
// its neighbours and of the tab labels, and that no label is cut.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "support/backend/dialog_snapshot.h"

namespace dialog_on_screen {

namespace dlg = platform::dialog;

// GDK key values the tests press.
constexpr unsigned kKeyPageUp = 0xff55;
constexpr unsigned kKeyPageDown = 0xff56;

// With OSTRAWEN_SCREENSHOT_DIR set, a screen image is kept there as a PNG
// file.
inline void KeepScreenshot(const test_support::window_snapshot_t& shot, const std::string& name) {
  const char* folder = std::getenv("OSTRAWEN_SCREENSHOT_DIR");
  if (folder == nullptr || shot.pixels.empty()) return;
  std::vector<uint8_t> raw;
  for (int y = 0; y < shot.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
      raw.insert(raw.end(),
                 {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);
  std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.write(b, 4);
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    u32(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    u32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  const auto w = static_cast<uint32_t>(shot.width);
  const auto h = static_cast<uint32_t>(shot.height);
  chunk("IHDR", {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                 static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                 static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), 8, 2, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
}

inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool Intersect(const RECT& a, const RECT& b) {
  return !Empty(a) && !Empty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}
inline std::string Describe(const dlg::shown_control_t& c) {
  std::string text = (c.tab >= 0 ? "tab label " + std::to_string(c.tab) + " of " : "control ") +
                     std::to_string(c.id) + " at (" + std::to_string(c.drawn.left) + "," +
                     std::to_string(c.drawn.top) + ")-(" + std::to_string(c.drawn.right) + "," +
                     std::to_string(c.drawn.bottom) + ")";
  if (c.tab < 0)
    text += " placed (" + std::to_string(c.placed.left) + "," + std::to_string(c.placed.top) + ")-(" +
            std::to_string(c.placed.right) + "," + std::to_string(c.placed.bottom) + ")";
  return text;
}

// Every visible control of a shown dialog (and of its pages) drawn inside
// its own rectangle (a combo box's includes its open list) and inside the
// window; no two drawn over each other where their rectangles are apart;
// no tab label under a page's control. One line per fault.
inline std::vector<std::string> LayoutFaults(HWND dialog) {
  std::vector<std::string> faults;
  const std::vector<dlg::shown_control_t> shown = dlg::ShownControls(dialog);
  if (shown.empty()) return {"nothing shown"};
  RECT client{};
  dlg::GetClientRect(dialog, &client);
  constexpr int kSlack = 1;  // rounding of the widgets' own borders
  std::vector<const dlg::shown_control_t*> visible;
  for (const dlg::shown_control_t& c : shown)
    if (c.visible && !Empty(c.drawn)) visible.push_back(&c);
  for (const dlg::shown_control_t* c : visible) {
    if (c->drawn.left < client.left || c->drawn.top < client.top || c->drawn.right > client.right ||
        c->drawn.bottom > client.bottom)
      faults.push_back(Describe(*c) + " leaves the window");
    if (c->tab >= 0) continue;
    if (c->drawn.left < c->placed.left - kSlack || c->drawn.top < c->placed.top - kSlack ||
        c->drawn.right > c->placed.right + kSlack || c->drawn.bottom > c->placed.bottom + kSlack)
      faults.push_back(Describe(*c) + " is drawn outside its rectangle");
  }
  for (size_t i = 0; i < visible.size(); ++i) {
    for (size_t j = i + 1; j < visible.size(); ++j) {
      const dlg::shown_control_t& a = *visible[i];
      const dlg::shown_control_t& b = *visible[j];
      if (!Intersect(a.drawn, b.drawn)) continue;
      if (a.tab >= 0 || b.tab >= 0) {
        // A tab label may sit on its own tab control, never under a page.
        const dlg::shown_control_t& label = a.tab >= 0 ? a : b;
        const dlg::shown_control_t& other = a.tab >= 0 ? b : a;
        if (other.dialog == label.dialog) continue;
        faults.push_back(Describe(label) + " lies under " + Describe(other));
      } else if (!Intersect(a.placed, b.placed)) {
        faults.push_back(Describe(a) + " overlaps " + Describe(b));
      }
    }
  }
  return faults;
}

// Check boxes and radio buttons whose box and label need more width than
// their rectangle gives: the end of the label is cut off.
inline std::vector<std::string> CutLabels(HWND dialog) {
  std::vector<std::string> faults;
  constexpr int kSlack = 1;
  for (const dlg::shown_control_t& c : dlg::ShownControls(dialog)) {
    if (!c.visible || c.tab >= 0) continue;
    if (c.kind != dlg::control_kind_t::check_box && c.kind != dlg::control_kind_t::radio_button) continue;
    const int width = c.placed.right - c.placed.left;
    if (c.natural_width > width + kSlack)
      faults.push_back(Describe(c) + " needs " + std::to_string(c.natural_width) + " pixels for its label");
  }
  return faults;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

}  // namespace dialog_on_screen
