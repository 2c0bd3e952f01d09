// The staff roll: 265-byte records of text lines in five fonts, scrolling
// and fixed pictures and spacing, laid out against the music's clock, and
// the roll's frame that moves them up the screen until its end time.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"
#include "plib/record_layout.h"

// The record layout of the file, shared with the content compiler.
namespace staff_roll_layout {
constexpr size_t kSize = 265;
constexpr plovik::layout::field_t<int32_t> kind{"kind", 0};
constexpr plovik::layout::field_t<int32_t> value{"value", 4};
constexpr plovik::layout::field_t<uint8_t> alignment{"alignment", 8};
constexpr plovik::layout::text_field_t text{"text", 9, 256};
static_assert(plovik::layout::fits(kSize, kind, value, alignment, text));
}  // namespace staff_roll_layout

// One record of the file (little-endian, 265 bytes).
struct StaffRollRecord {
  static constexpr size_t kSize = staff_roll_layout::kSize;
  static constexpr size_t kTextSize = 256;
  int32_t kind = 0;
  int32_t value = 0;
  char alignment = 'C';
  std::string text;  // up to its zero, within its 256 bytes
};

// Record kinds.
constexpr int32_t kStaffStart = 0;
constexpr int32_t kStaffLength = 1;
constexpr int32_t kStaffTextFirst = 10;  // 10 to 14: a line in font kind - 10
constexpr int32_t kStaffTextLast = 14;
constexpr int32_t kStaffScrollCentre = 20;
constexpr int32_t kStaffScrollLeft = 21;
constexpr int32_t kStaffScrollRight = 22;
constexpr int32_t kStaffFixedCentre = 23;
constexpr int32_t kStaffFixedLeft = 24;
constexpr int32_t kStaffFixedRight = 25;
constexpr int32_t kStaffFixedEnd = 26;
constexpr int32_t kStaffSpace = 100;
constexpr int32_t kStaffEndMark = 101;

constexpr int kStaffFontCount = 5;

// Splits a file into records; false (nothing read) unless its size is a
// non-zero multiple of the record size.
bool ParseStaffRollRecords(const uint8_t* data, size_t size, std::vector<StaffRollRecord>* records);

// A picture of the roll, as the media loaded it.
struct staff_picture_t {
  std::string path;
  int32_t width = 0;
  int32_t height = 0;
  std::shared_ptr<void> texture;  // the media's own handle
};

// What the roll draws with: fonts, pictures and the device. The game's
// media draw with Direct3D; tests record.
class staff_roll_media_t {
 public:
  virtual ~staff_roll_media_t() = default;
  // Makes the five fonts; false for a font that cannot be made.
  virtual bool MakeFont(int font, int height, int glyph_page) = 0;
  virtual int TextWidth(int font, const std::string& text) = 0;
  // The picture folder's path of a name; null picture when it cannot load.
  virtual std::string PicturePath(const std::string& name) = 0;
  virtual std::shared_ptr<staff_picture_t> LoadPicture(const std::string& name) = 0;
  virtual void DrawText(int font, int x, int y, D3DCOLOR colour, const std::string& text) = 0;
  // destination and source are {left, top, right, bottom}; a null source is the whole picture.
  virtual void DrawPicture(const staff_picture_t& picture, const float* destination, const float* source,
                           D3DCOLOR colour) = 0;
  // The frame's device set-up: render states, the whole back buffer cleared
  // to black and the scene filled with the background.
  virtual void BeginFrame(D3DCOLOR background) = 0;
  // Fills the scene (the fade-out's veil).
  virtual void FillScene(D3DCOLOR colour) = 0;
};

// The screen the roll is laid out for.
struct staff_view_t {
  double scale = 1.0;           // the scene scale
  RECT scene{0, 0, 1280, 720};  // the scene rectangle
  int32_t height = 720;         // the back buffer's height in pixels
};

// The game's media: fonts from the current preset, pictures from the
// picture folder, drawing on the Direct3D device.
std::unique_ptr<staff_roll_media_t> MakeStaffRollMedia();
// The current back buffer's scene.
staff_view_t CurrentStaffView();

struct StaffRollLine {
  double start = 0, end = 0;
  int font = 0;
  int32_t x = 0;
  std::string text;
};

struct StaffRollVisual {
  double start = 0, end = 0, fade_in = 0, fade_out = 0;
  int32_t kind = 0;
  int32_t x = 0;
  std::shared_ptr<staff_picture_t> picture;
};

class CStaffRoll {
 public:
  static constexpr double kNever = std::numeric_limits<double>::max();

  CStaffRoll(staff_roll_media_t& media, const staff_view_t& view, uint32_t music_time);

  // Reads the records of a file ("data\<name>.dat") and lays them out.
  bool Load(const char* path);
  bool Load(const uint8_t* data, size_t size);
  // Draws the frame at a music time; true once the roll has ended.
  bool Frame(uint32_t music_time);

  double end_time() const { return end_time_; }
  bool dark = false;      // white text on black
  double extra_time = 0;  // ms added by skipping ahead and by frames without music
  const std::deque<StaffRollLine>& pending_lines() const { return pending_lines_; }
  const std::deque<StaffRollLine>& active_lines() const { return active_lines_; }
  const std::deque<StaffRollVisual>& pending_visuals() const { return pending_visuals_; }
  const std::deque<StaffRollVisual>& active_visuals() const { return active_visuals_; }
  double line_height(int font) const { return line_heights_[font]; }

 private:
  void MakeFonts();
  void Layout(const std::vector<StaffRollRecord>& records);
  double LineTime(double h, double length, double total, double position) const;

  staff_roll_media_t& media_;
  staff_view_t view_;
  uint32_t created_;
  double end_time_ = kNever;
  bool font_ready_[kStaffFontCount] = {};
  double line_heights_[kStaffFontCount] = {};
  std::deque<StaffRollLine> pending_lines_, active_lines_;
  std::deque<StaffRollVisual> pending_visuals_, active_visuals_;
};
