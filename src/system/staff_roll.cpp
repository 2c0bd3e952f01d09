/*
 * Turns a roll file into timed lines and pictures and draws them frame by frame. Load splits the
 * file into records, makes the fonts and lets Layout give each entry a start and end in
 * milliseconds since the roll was created. Frame then moves entries from the pending queues to the
 * active ones as their start passes, and drops them from the front once their end has passed.
 * Layout needs the font heights and text widths, so the fonts must be made first.
 */
#include "system/staff_roll.h"

#include <algorithm>
#include <cmath>

#include "plib/file_load.h"
#include "plib/log.h"

namespace {

struct font_row_t {
  int height;  // at scale 1
  int glyph_page;
};
constexpr font_row_t kFonts[kStaffFontCount] = {{60, 256}, {48, 256}, {28, 256}, {20, 128}, {16, 128}};

bool is_text(int32_t kind) { return kind >= kStaffTextFirst && kind <= kStaffTextLast; }
bool is_fixed(int32_t kind) { return kind >= kStaffFixedCentre && kind <= kStaffFixedRight; }

}  // namespace

bool ParseStaffRollRecords(const uint8_t* data, size_t size, std::vector<StaffRollRecord>* records) {
  records->clear();
  // Two records make 530 bytes; a file of 531 is refused whole, and the list stays empty.
  if (!data || size == 0 || size % StaffRollRecord::kSize != 0) return false;
  records->reserve(size / StaffRollRecord::kSize);
  for (size_t at = 0; at < size; at += StaffRollRecord::kSize) {
    namespace L = staff_roll_layout;
    const uint8_t* r = data + at;
    StaffRollRecord record;
    record.kind = plovik::layout::read(r, L::kind);
    record.value = plovik::layout::read(r, L::value);
    record.alignment = static_cast<char>(plovik::layout::read(r, L::alignment));
    record.text = std::string(plovik::layout::read(r, L::text));
    records->push_back(std::move(record));
  }
  return true;
}

CStaffRoll::CStaffRoll(staff_roll_media_t& media, const staff_view_t& view, uint32_t music_time)
    : media_(media), view_(view), created_(music_time) {}

void CStaffRoll::MakeFonts() {
  for (int i = 0; i < kStaffFontCount; ++i) {
    const int height = static_cast<int>(kFonts[i].height * view_.scale);
    // The height is cut to whole pixels (28 at scale 1.5 gives 42) and kept even when the font
    // fails, so the spacing of the roll does not depend on the fonts.
    line_heights_[i] = height;
    font_ready_[i] = media_.MakeFont(i, height, kFonts[i].glyph_page);
  }
}

bool CStaffRoll::Load(const char* path) {
  // A null path ends as size 0, which the parser refuses.
  loaded_file_t file = path ? LoadFileOwned(path) : loaded_file_t();
  return Load(file.data(), file ? file.size() : 0);
}

bool CStaffRoll::Load(const uint8_t* data, size_t size) {
  std::vector<StaffRollRecord> records;
  if (!ParseStaffRollRecords(data, size, &records)) {
    LogPrintf("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(size),
              static_cast<unsigned long>(StaffRollRecord::kSize));
    return false;
  }
  MakeFonts();
  Layout(records);
  return true;
}

// Maps a height within the roll to a time, in proportion: with h 0, length 60000 and total 3000,
// position 1500 is reached at 30000. Positions past total give times after the length, which the
// ends of the last lines rely on.
double CStaffRoll::LineTime(double h, double length, double total, double position) const {
  // A roll of no height has every line at its start.
  return total > 0 ? h + length * position / total : h;
}

void CStaffRoll::Layout(const std::vector<StaffRollRecord>& records) {
  const double s = view_.scale;
  // An entry travels two screen heights, from y = height at its start to y = -height at its end,
  // so all of them move at the same speed.
  const double two_h = 2.0 * view_.height;
  const int32_t margin = static_cast<int32_t>(s * 10);
  const RECT& scene = view_.scene;

  // The first pass only adds up the height, because LineTime needs the total before the first line
  // can be placed.
  double total = 0;
  for (const StaffRollRecord& r : records) {
    if (is_text(r.kind)) total += line_heights_[r.kind - kStaffTextFirst];
    if (r.kind == kStaffSpace || r.kind == kStaffEndMark) total += r.value * s;
    if (r.kind == kStaffEndMark) break;
  }

  double h = 0, length = 0, g = 0;
  double last_end = 0, last_fade_out = 0;  // what a fixed picture keeps without an end record
  for (const StaffRollRecord& r : records) {
    if (r.kind == kStaffStart) {
      // The record's start is on the music's clock; h is counted from the roll's creation.
      h = static_cast<double>(r.value) - static_cast<double>(created_);
    } else if (r.kind == kStaffLength) {
      length = r.value;
      // The music is already past the start, so the lost time comes off the length and the end
      // stays where it was. With start 1000, creation at 3000 and length 60000, h is -2000 and
      // becomes 0, the length becomes 58000, and both reckonings end at music time 61000. This
      // needs the start record before the length record.
      if (h < 0) {
        length += h;
        h = 0;
      }
    } else if (is_text(r.kind)) {
      const int font = r.kind - kStaffTextFirst;
      StaffRollLine line;
      line.font = font;
      line.text = r.text;
      line.start = LineTime(h, length, total, g);
      line.end = LineTime(h, length, total, g + two_h);
      // Without its font a line keeps x 0 and Frame skips it, but it still takes up its height.
      if (font_ready_[font]) {
        const int32_t w = media_.TextWidth(font, r.text);
        switch (r.alignment) {
          case 'C':
            // A text 400 wide in a scene from 0 to 1280 starts at 440.
            line.x = (scene.right - scene.left - w) / 2 + scene.left;
            break;
          case 'L':
            line.x = scene.left + margin;
            break;
          case 'R':
            line.x = scene.right - w - margin;
            break;
          default:
            LogPrintf("font pos err(%c)", r.alignment);
            break;
        }
      }
      pending_lines_.push_back(std::move(line));
      g += line_heights_[font];
    } else if (r.kind >= kStaffScrollCentre && r.kind <= kStaffFixedRight) {
      // Pictures do not advance g: the text that follows starts level with them unless a space
      // record moves it down.
      std::shared_ptr<staff_picture_t> picture = media_.LoadPicture(r.text);
      if (!picture) {
        LogPrintf("staffroll visual load error(%s)", r.text.c_str());
        continue;
      }
      const int32_t w = static_cast<int32_t>(picture->width * s);
      StaffRollVisual v;
      v.kind = r.kind;
      v.picture = std::move(picture);
      switch (r.kind) {
        case kStaffScrollCentre:
        case kStaffFixedCentre:
          v.x = (scene.right - w - scene.left) / 2 + scene.left;
          break;
        case kStaffScrollLeft:
          v.x = scene.left + margin;
          break;
        case kStaffScrollRight:
          v.x = scene.right - w - margin;
          break;
        case kStaffFixedLeft:
          v.x = scene.left;
          break;
        default:
          v.x = scene.right - w;
          break;
      }
      v.start = LineTime(h, length, total, g);
      if (is_fixed(r.kind)) {
        v.fade_in = r.value;
        // Until an end record is met, a fixed picture ends with the last scrolling picture placed
        // before it, or at 0 if there was none.
        v.end = last_end;
        v.fade_out = last_fade_out;
      } else {
        v.end = LineTime(h, length, total, g + two_h);
        last_end = v.end;
        last_fade_out = 0;
      }
      pending_visuals_.push_back(std::move(v));
    } else if (r.kind == kStaffFixedEnd) {
      // An end record names its picture by file; the earliest fixed picture with the same path
      // takes the end time and the fade.
      const std::string path = media_.PicturePath(r.text);
      for (StaffRollVisual& v : pending_visuals_) {
        if (!is_fixed(v.kind) || v.picture->path != path) continue;
        v.end = LineTime(h, length, total, g);
        v.fade_out = r.value;
        break;
      }
    } else if (r.kind == kStaffSpace) {
      g += r.value * s;
    } else if (r.kind == kStaffEndMark) {
      g += r.value * s;
      // An exact comparison works here because both passes add the same values in the same order
      // up to the first end mark.
      if (g != total)
        LogPrintf("font time error(%d - %d)", static_cast<int>(g), static_cast<int>(total));
      else
        end_time_ = LineTime(h, length, total, g);
    } else {
      LogPrintf("%s", "EndingData Error!");
    }
  }
  // Without a usable end mark the roll would never end (and the first one
  // cannot be skipped): it ends when its length has passed.
  if (end_time_ == kNever) end_time_ = h + length;
}

bool CStaffRoll::Frame(uint32_t music_time) {
  // The clock stops at end_time_, so the last picture stands still while the process fades out.
  const double t = std::min(end_time_, static_cast<double>(music_time - created_) + extra_time);
  const double s = view_.scale;
  const double height = view_.height;

  // Only the front is tested, which relies on the queue being in order of start, as Layout filled
  // it.
  while (!pending_visuals_.empty() && pending_visuals_.front().start <= t) {
    active_visuals_.push_back(std::move(pending_visuals_.front()));
    pending_visuals_.pop_front();
  }
  while (!active_visuals_.empty() && active_visuals_.front().end <= t) active_visuals_.pop_front();
  for (const StaffRollVisual& v : active_visuals_) {
    const staff_picture_t& p = *v.picture;
    if (!is_fixed(v.kind)) {
      const double span = v.start - v.end;
      // For height 720, start 0 and end 2000, time 500 gives 0.75 * 1440 - 720 = 360, the middle
      // of the screen.
      const double y = std::trunc((span != 0 ? (t - v.end) / span : 0) * 2 * height - height);
      const float dest[4] = {static_cast<float>(v.x), static_cast<float>(y),
                             static_cast<float>(v.x + p.width * s), static_cast<float>(y + p.height * s)};
      media_.DrawPicture(p, dest, nullptr, 0xFFFFFFFFu);
      continue;
    }
    double alpha = 255;
    // With a fade-in of 1000, a picture 250 after its start has alpha 63.75, rounded to 64. The
    // fade-in is tested first and wins where both fades overlap.
    if (t - v.start < v.fade_in)
      alpha = (t - v.start) / v.fade_in * 255;
    else if (v.end - t < v.fade_out)
      alpha = (v.end - t) / v.fade_out * 255;
    const auto a = static_cast<uint32_t>(std::clamp(std::lround(alpha), 0L, 255L));
    const float top = static_cast<float>(view_.scene.top);
    const float dest[4] = {static_cast<float>(v.x + 1), top + 1, static_cast<float>(v.x + p.width * s - 1),
                           static_cast<float>(top + p.height * s - 1)};
    // The source leaves out the picture's outermost pixels, and the destination shrinks by one
    // pixel on each side to match.
    const float source[4] = {1, 1, static_cast<float>(p.width - 1), static_cast<float>(p.height - 1)};
    media_.DrawPicture(p, dest, source, a << 24 | 0x00FFFFFFu);
  }

  while (!pending_lines_.empty() && pending_lines_.front().start <= t) {
    active_lines_.push_back(std::move(pending_lines_.front()));
    pending_lines_.pop_front();
  }
  while (!active_lines_.empty() && active_lines_.front().end <= t) active_lines_.pop_front();
  for (const StaffRollLine& line : active_lines_) {
    if (!font_ready_[line.font]) continue;
    const double span = line.start - line.end;
    const double y = (span != 0 ? (t - line.end) / span : 0) * 2 * height - height;
    // The tallest line is 60 * s, so beyond -100 * s nothing of it can show.
    if (y < -100 * s) continue;
    const int iy = static_cast<int>(std::trunc(y));
    // The grey shadow goes first, one pixel right and down, so that the text covers it.
    media_.DrawText(line.font, line.x + 1, iy + 1, 0xFF808080u, line.text);
    media_.DrawText(line.font, line.x, iy, dark ? 0xFFFFFFFFu : 0xFF000000u, line.text);
  }
  return end_time_ <= t;
}
