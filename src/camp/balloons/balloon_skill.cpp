// The balloon's skill page, the one-line effect summary skills and
// skill-like items share, and the shortcut suffix of item and skill titles.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "plib/rounding.h"

namespace plovik::camp {

namespace {

using namespace balloon_layout;

constexpr double kBodyIndent = 2.0;
constexpr double kSummaryIndent = 89.0;

constexpr int32_t kShortcutFormat = 181;
constexpr int32_t kReadingFormat = 182;

constexpr int32_t kAttackRow = 2;
constexpr int32_t kRecoveryRow = 3;

constexpr const char* kGreen = "[3f7f3f]";
constexpr const char* kOrange = "[ff4020]";
constexpr const char* kBlue = "[4020ff]";
constexpr const char* kPrefixColour = "[037251]";
constexpr const char* kPlainColour = "[]";

// Bytes of a skill record's parameter words, as the effect rows mark them.
uint8_t byte_of(const data::skill_record_t& record, int offset) {
  // Offsets count from the start of the record, and the parameter words begin at 32. Offset 34 is
  // bits 16 to 23 of param(0). Offsets below 32 are not valid here.
  const auto word = static_cast<uint32_t>(record.param((offset - 32) / 4));
  return static_cast<uint8_t>(word >> (8 * (offset % 4)));
}

// How a row is introduced: the text id of its label, the label's colour, and whether the factor is
// written even where it would be left out as 1.
struct summary_row_t {
  int32_t label = 0;
  const char* colour = kGreen;
  bool force = false;
};

// The label of the first row that qualifies for the summary; false when none does.
bool summary_label(const data::skill_record_t& row, summary_row_t& out) {
  if (row.type() == kAttackRow) {
    const uint8_t b32 = byte_of(row, 32);
    const uint8_t b33 = byte_of(row, 33);
    // These bits rule the row out, so the caller goes on to the next one.
    if ((b33 & 0x08) || (b32 & 0x30)) return false;
    // The first matching bit wins, so the order of the tests matters: a first byte of 0x0C holds
    // both 0x04 and 0x08 and gets label 326, not 327.
    if (b33 & 0x10)
      out = {321, kGreen, false};
    else if (b32 & 0x04)
      out = {326, kGreen, false};
    else if (b32 & 0x08)
      out = {327, kGreen, false};
    else if (b32 & 0x02)
      out = {330, kBlue, true};
    else
      out = {328, kOrange, false};
    return true;
  }
  // Here the second parameter names the target directly; values outside 1 to 4 disqualify the row.
  if (row.type() == kRecoveryRow) {
    switch (row.param(1)) {
      case 1:
        out = {327, kGreen, false};
        return true;
      case 2:
        out = {328, kOrange, false};
        return true;
      case 3:
        out = {329, kGreen, false};
        return true;
      case 4:
        out = {330, kBlue, true};
        return true;
      default:
        return false;
    }
  }
  return false;
}

void put(std::ostringstream& out, const string_t& text) {
  out.write(text.c_str(), static_cast<std::streamsize>(text.size()));
}

// x × 100 rounded to an integer (ties to even), over 100, in single precision.
float hundredths(float x) { return round_half_even(x * 100.0f) / 100.0f; }

// Builds the line from p, q and m. With 1.5, 20 and 2 it reads: bracket, label, text 11, 1.5, text
// 9, 20, bracket, text 11, 2. The prefix bit is read from the record, while label and amounts come
// from the row the caller chose.
void write_summary_row(std::ostringstream& out, const data::skill_record_t& record,
                       const summary_row_t& label, float p, float q, float m, bool flag) {
  // Not-a-number makes the first amount print as 1 and drops m, and a q of 0 drops the middle
  // part, so only the label with a factor of 1 remains.
  if (flag) {
    p = std::numeric_limits<float>::quiet_NaN();
    m = std::numeric_limits<float>::quiet_NaN();
    q = 0.0f;
  }
  // Not-a-number also means absent. A q of 0 and an m of 1 change nothing and are left out, the
  // brackets with the latter.
  const bool has_q = !std::isnan(q) && q != 0.0f;
  const bool has_m = !std::isnan(m) && m != 1.0f;
  if (has_m) out << "(";
  if (byte_of(record, 34) & 0x04) {
    out << kPrefixColour;
    put(out, battle::text(0, 325));
    out << kPlainColour;
    put(out, battle::text(0, 11));
  }
  if (p != 0.0f) {  // not-a-number counts as not 0
    out << label.colour;
    put(out, battle::text(0, label.label));
    out << kPlainColour;
    // A factor of 1 is left out only when a q follows and the label does not force it: p 1 with q
    // 30 shows the label and 30, p 1 alone shows the label and 1.
    if (label.force || p != 1.0f || !has_q) {
      put(out, battle::text(0, 11));
      out << hundredths(std::isnan(p) ? 1.0f : p);
    }
  }
  if (has_q) {
    put(out, battle::text(0, q > 0 ? 9 : 10));
    // The sign is already given by text 9 or 10. Unlike p and m, q is not rounded to hundredths.
    out << std::fabs(q);
  }
  if (has_m) {
    out << ")";
    put(out, battle::text(0, 11));
    out << hundredths(m);
  }
}

}  // namespace

// The first slot equal in both parts of the key decides; without one the suffix is empty.
string_t balloon_viewer_t::shortcut_text(const shortcut_key_t& key) {
  const data::shortcuts_t& slots = data::shortcuts();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i][0] != key[0] || slots[i][1] != key[1]) continue;
    // Slots are numbered like the digit keys: index 0 shows 1, index 9 shows 0.
    return battle::format_text(battle::text(0, kShortcutFormat), "i", static_cast<int>((i + 1) % 10));
  }
  return string_t();
}

// Shows one row at most, the first that summary_label accepts, and stops there even if its text
// came out empty. It is drawn on the title row, aligned right.
void balloon_viewer_t::add_skill_summary(page_t& page, data::skill_record_t record, bool flag) {
  if (!record) return;
  for (const data::skill_record_t row : data::skill_rows(record.id())) {
    summary_row_t label;
    if (!summary_label(row, label)) continue;
    std::ostringstream out;
    write_summary_row(out, record, label, row.amount(0), row.amount(1), row.amount(2), flag);
    const std::string text = out.str();
    if (!text.empty()) page.add_text(kTitleRow, kRight, string_t(text), false, false, kSummaryIndent);
    return;
  }
}

std::shared_ptr<void> balloon_viewer_t::skill(int32_t id, const shortcut_key_t* key,
                                              data::skill_record_t record) {
  page_t page = begin_page();
  string_t reading = battle::text_item(1, id, 2);
  // The format is applied only to a reading that exists, so its surrounding characters do not
  // appear alone.
  if (!reading.empty()) reading = battle::format_text(battle::text(0, kReadingFormat), "s", reading.c_str());
  string_t title = battle::text(1, id) + reading;
  if (key) title = title + shortcut_text(*key);
  page.add_text(kTitleRow, kLeft, title, true, false, 0.0);
  // The returned row is where the text from io goes, below a description of varying height.
  int32_t row = page.add_text(kBodyRow, kLeft, battle::text_item(1, id, 1), true, false, kBodyIndent);
  if (record) add_skill_summary(page, record, record.type() == 2 && (byte_of(record, 32) & 0x40));
  if (system && system->io) {
    string_t text;
    // The id of a given record takes precedence over the id the title was made from.
    system->io->skill_text(text, record ? record.id() : id);
    if (!text.empty()) page.add_left_text(row, text, true, false, kBodyIndent);
  }
  return page.handle;
}

}  // namespace plovik::camp
