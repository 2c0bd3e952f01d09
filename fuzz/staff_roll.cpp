// Staff-roll record files: parsed, laid out with media that make some
// fonts and pictures and not others, and run to their end; every text stays
// inside its record and the roll always ends.
#include "system/staff_roll.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class media_t : public staff_roll_media_t {
 public:
  bool MakeFont(int font, int, int) override { return font != 3; }
  int TextWidth(int, const std::string& text) override {
    if (text.size() > StaffRollRecord::kTextSize) std::abort();
    return static_cast<int>(text.size()) * 7;
  }
  std::string PicturePath(const std::string& name) override { return "bmp\\" + name; }
  std::shared_ptr<staff_picture_t> LoadPicture(const std::string& name) override {
    if (name.empty() || name[0] == 'x') return nullptr;
    auto p = std::make_shared<staff_picture_t>();
    p->path = PicturePath(name);
    p->width = static_cast<int32_t>(name.size()) * 3;
    p->height = static_cast<int32_t>(name.size());
    return p;
  }
  void DrawText(int font, int, int, D3DCOLOR, const std::string& text) override {
    if (font < 0 || font >= kStaffFontCount || text.size() > StaffRollRecord::kTextSize) std::abort();
  }
  void DrawPicture(const staff_picture_t&, const float*, const float*, D3DCOLOR) override {}
  void BeginFrame(D3DCOLOR) override {}
  void FillScene(D3DCOLOR) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  media_t media;
  staff_view_t view;
  view.scale = size ? 0.5 + (data[0] & 3) * 0.25 : 1.0;
  CStaffRoll roll(media, view, size > 1 ? data[1] * 1000u : 0u);
  if (!roll.Load(data, size)) return 0;
  uint32_t music = 0;
  for (int frame = 0; frame < 64; ++frame) {
    music += 250;
    roll.Frame(music);
  }
  // Past its end time the roll has ended, whatever the records said.
  if (roll.end_time() != CStaffRoll::kNever && roll.end_time() < 4e9 && roll.end_time() >= 0 &&
      !roll.Frame(static_cast<uint32_t>(roll.end_time()) + (size > 1 ? data[1] * 1000u : 0u) + 1))
    std::abort();
  return 0;
}
