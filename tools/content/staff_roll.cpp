// The "staff-roll" family: a staff-roll record file from its text source,
// one record per line, written through the game's record layout:
//
//   start MS                  the music time at which the roll starts
//   length MS                 how long the roll runs
//   text FONT ALIGN TEXT      a line in font 0 (largest) to 4; ALIGN C, L or R
//   space PIXELS              empty space
//   scroll ALIGN PICTURE      a picture that scrolls with the lines
//   fixed ALIGN FADE PICTURE  a picture held in place, fading in over FADE ms
//   unfix FADE PICTURE        the held picture fades out over FADE ms
//   end PIXELS                the end mark, with its space
//
// Texts are UTF-8 here and Shift-JIS in the file; '#' starts a comment.
//
//   make_content staff-roll SOURCE.txt OUTPUT.dat
#include "system/staff_roll.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"
#include "source_text.h"

namespace content {
namespace {

namespace L = staff_roll_layout;

bool alignment_kind(const std::string& align, int32_t base, int32_t* kind) {
  if (align == "C") return *kind = base, true;
  if (align == "L") return *kind = base + 1, true;
  if (align == "R") return *kind = base + 2, true;
  return false;
}

}  // namespace

int CompileStaffRoll(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<uint8_t> out;
  bool has_end = false;
  std::string line;
  while (source.next(line)) {
    std::istringstream in(line);
    std::string keyword, align;
    int32_t kind = 0, value = 0;
    char alignment = 'C';
    in >> keyword;
    if (keyword == "start" || keyword == "length" || keyword == "space" || keyword == "end") {
      kind = keyword == "start"    ? kStaffStart
             : keyword == "length" ? kStaffLength
             : keyword == "space"  ? kStaffSpace
                                   : kStaffEndMark;
      if (!(in >> value)) return source.fail(keyword + " needs a number"), 1;
      has_end = has_end || kind == kStaffEndMark;
    } else if (keyword == "text") {
      int32_t font = 0;
      if (!(in >> font >> align) || font < 0 || font > 4 || align.size() != 1 ||
          std::string("CLR").find(align) == std::string::npos)
        return source.fail("text needs a font 0 to 4 and an alignment C, L or R"), 1;
      kind = kStaffTextFirst + font;
      alignment = align[0];
    } else if (keyword == "scroll") {
      if (!(in >> align) || !alignment_kind(align, kStaffScrollCentre, &kind))
        return source.fail("scroll needs an alignment C, L or R"), 1;
    } else if (keyword == "fixed") {
      if (!(in >> align >> value) || !alignment_kind(align, kStaffFixedCentre, &kind))
        return source.fail("fixed needs an alignment C, L or R and a fade-in time"), 1;
    } else if (keyword == "unfix") {
      kind = kStaffFixedEnd;
      if (!(in >> value)) return source.fail("unfix needs a fade-out time"), 1;
    } else {
      return source.fail("unknown record '" + keyword + "'"), 1;
    }
    std::string text;
    std::getline(in, text);
    text = Trim(text);
    const std::string bytes = platform::utf8_to_cp932(text);
    if (platform::cp932_to_utf8(bytes) != text)
      return source.fail("'" + text + "' is not text Shift-JIS can hold"), 1;
    const size_t at = out.size();
    out.resize(at + L::kSize, 0);
    uint8_t* record = out.data() + at;
    plovik::layout::write(record, L::kind, kind);
    plovik::layout::write(record, L::value, value);
    plovik::layout::write(record, L::alignment, static_cast<uint8_t>(alignment));
    if (!plovik::layout::write(record, L::text, bytes))
      return source.fail("the text takes " + std::to_string(bytes.size()) + " bytes; at most 255 fit"), 1;
  }
  if (!has_end) return source.fail_at(source.line(), "the roll has no end mark"), 1;
  return WriteContentFile(output_path, out) ? 0 : 1;
}

}  // namespace content
