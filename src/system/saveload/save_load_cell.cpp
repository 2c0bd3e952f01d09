/*
 * Builds the contents of one menu cell from a slot's header and thumbnail, then positions its text
 * lines. BuildSaveLoadCell asks the callbacks of its source for the header, picture, text sizes
 * and enabled state, and copes with missing ones. Texts are settled before placement, because a
 * line's position can depend on its measured size.
 */
#include "system/saveload/save_load_cell.h"

#include <cstdio>
#include <ctime>

#include "framework/graphics/d3d_texture.h"
#include "platform/base/files.h"
#include "platform/base/mbcs.h"
#include "system/save/save_slots.h"
#include "system/save/slot_thumbnail.h"

namespace {

constexpr const char* kNoData = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";   // "データ無し"
constexpr const char* kDamaged = "\x83\x66\x81\x5B\x83\x5E\x94\x6A\x91\xB9";  // "データ破損"
// FILETIME ticks (100 ns) between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

// Takes over the caller's reference without adding one; the last shared_ptr to go releases the
// texture.
std::shared_ptr<D3DTexture> adopt(D3DTexture* texture) {
  if (!texture) return nullptr;
  return std::shared_ptr<D3DTexture>(texture, [](D3DTexture* t) { t->Release(); });
}

}  // namespace

std::string FormatSaveTime(const FILETIME& time) {
  const uint64_t ticks = platform::filetime_value(time);
  // Times before 1970 become 0, since the unsigned subtraction would wrap. Ten million ticks make
  // one second.
  const time_t seconds =
      ticks >= kUnixEpochTicks ? static_cast<time_t>((ticks - kUnixEpochTicks) / 10000000ull) : 0;
  std::tm local{};
  localtime_r(&seconds, &local);
  // The Japanese user defaults: short date "yyyy/MM/dd", time "H:mm:ss".
  char date[32], clock[32], joined[72];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::snprintf(clock, sizeof clock, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::snprintf(joined, sizeof joined, "%s %s", date, clock);
  return joined;
}

std::string FitCaption(std::string_view caption, float max_width,
                       const std::function<float(std::string_view)>& measure) {
  std::string_view text = caption;
  while (!text.empty() && measure(text) > max_width) {
    // The last character's start: walk from the front, a lead byte takes two.
    size_t last = 0;
    // A CP932 trail byte can look like a lead or single byte, so the last character is found from
    // the front on each round. With three characters of 10 pixels and a limit of 25, one is cut;
    // if not even one fits, the result is empty.
    for (size_t i = 0; i < text.size();) {
      last = i;
      const bool lead = IsDBCSLeadByteEx(932, static_cast<BYTE>(text[i])) && i + 1 < text.size();
      i += lead ? 2 : 1;
    }
    text = text.substr(0, last);
  }
  return std::string(text);
}

void PlaceCellLine(const save_load_layout_t& l, int32_t line, SIZE measured, save_load_cell_t::line_t& out) {
  const double u = l.unit, m = l.thumbnail_margin, w = measured.cx, h = measured.cy;
  const double cell_w = l.cell_width, cell_h = l.cell_height;
  const double f15 = l.font15, f12 = l.font12;
  double x = 0.0, y = 0.0;
  switch (line) {
    case kLineNumber:
      x = m;
      y = 2.0 * m - (f15 - f12) + 1.5 * u;
      break;
    case kLineTitle:
      x = 30.0 * u + m;
      y = 2.0 * m;
      break;
    case kLineCaption:
      x = 12.0 * u + m;
      y = 2.75 * u + (cell_h - 3.0 * m) / 2.0;
      break;
    case kLineTime:
      x = cell_w - l.thumbnail_width - 2.0 * m - w;
      y = cell_h - m - h + 7.0 * u;
      break;
    case kLineStyle:
      x = f15 / 2.0 + m;
      y = cell_h - m - h + (f15 - f12) + 2.5 * (u - 1.0);
      break;
    default:
      break;
  }
  out.x = static_cast<float>(x);
  out.y = static_cast<float>(y);
}

save_load_cell_t BuildSaveLoadCell(const save_load_layout_t& layout, int32_t slot, int32_t style,
                                   const save_load_cell_source_t& source) {
  save_load_cell_t cell;
  cell.slot = slot;
  cell.style = style;
  if (slot > kInterruptSlot) return cell;  // a blank filler of the interrupt page

  SaveSlotHeader header;
  // Reset before reading, because the header is used below even when no reader is set or the read
  // fails.
  ResetSlotEntry(header);
  cell.valid = source.read_header && source.read_header(slot, header);
  auto& lines = cell.lines;
  if (cell.valid) {
    D3DTexture* texture = nullptr;
    bool small = false;
    std::string caption;
    // The conditional yields a temporary std::function, which this reference keeps alive to the
    // end of the block.
    const auto& load = source.load_thumbnail ? source.load_thumbnail : LoadSlotThumbnail;
    if (load(slot, &texture, &small, &caption) == 0) {
      cell.thumbnail = adopt(texture);
      cell.point_filter = small;
    } else {
      if (texture) texture->Release();
      caption.clear();
    }
    lines[kLineTitle].text = std::string(FieldText(header.header.title));
    // The room matches the caption's start in PlaceCellLine: for the cell above, 450 - 15 - 166 -
    // 16 = 253, and from x = 23 it ends at 276.
    const float room = static_cast<float>(layout.cell_width - 12.0 * layout.unit - layout.thumbnail_width -
                                          2.0 * layout.thumbnail_margin);
    lines[kLineCaption].text = FitCaption(caption, room, [&](std::string_view t) {
      return source.measure ? static_cast<float>(source.measure(kLineCaption, t).cx) : 0.0f;
    });
    lines[kLineTime].text = FormatSaveTime(header.time);
  } else {
    // A file that holds no readable save is not shown as an empty slot.
    lines[kLineTitle].text = IsDamagedSlot(header) ? kDamaged : kNoData;
  }
  cell.enabled = source.enabled && source.enabled(slot, header, cell.valid);

  const std::shared_ptr<D3DTexture>& image = style == kCellQuick ? source.quick_image
                                             : style == kCellNew ? source.new_image
                                                                 : nullptr;
  // A missing image falls back to a word, so the style stays visible.
  if (image)
    cell.style_image = image;
  else if (style == kCellQuick)
    lines[kLineStyle].text = "Quick";
  else if (style == kCellNew)
    lines[kLineStyle].text = "New";

  char number[16];
  std::snprintf(number, sizeof number, "%03d", slot + 1);
  lines[kLineNumber].text = number;

  // Also serves a valid slot whose own thumbnail failed to load.
  if (!cell.thumbnail && source.empty_thumbnail) {
    cell.thumbnail = source.empty_thumbnail();
    cell.point_filter = false;
  }
  for (int32_t i = 0; i < kLineCount; ++i) {
    // Empty lines are placed with size 0 x 0 and never reach the measure callback.
    const SIZE size =
        source.measure && !lines[i].text.empty() ? source.measure(i, lines[i].text) : SIZE{0, 0};
    PlaceCellLine(layout, i, size, lines[i]);
  }
  return cell;
}
