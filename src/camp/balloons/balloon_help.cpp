// The balloon's plain pages: a title over a body, the help of a battle
// text and of a command with the item it applies to, the flattening of texts
// whose line layout the balloon redoes, and the party check.
#include <optional>
#include <regex>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/support.h"
#include "data/battle/btText.h"
#include "data/item.h"
#include "data/tables.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"

namespace plovik::camp {

namespace {

using namespace balloon_layout;

constexpr int32_t kFlattenPattern = 230;
constexpr int32_t kDetailRow = 13;
constexpr double kDetailIndent = 2.0;
constexpr int32_t kEmptyPlace = 25;
constexpr int32_t kPartyPlaces = 3;
constexpr const char* kGreen = "[3f7f3f]";

// A party-check column: its label and where label and value stand.
struct party_column_t {
  int32_t label;
  double label_indent;
  double value_indent;
};
constexpr party_column_t kPartyColumns[] = {
    {321, 18.0, 23.5}, {327, 28.0, 37.0}, {328, 40.0, 49.0},
    {329, 53.0, 62.0}, {330, 66.0, 75.0}, {219, 79.0, 88.0},
};

// The flattening pattern, compiled from its data text on first use. A text
// that is not a valid expression leaves texts as they are and is logged once.
struct flatten_pattern_t {
  string_t source;
  std::optional<std::wregex> expression;
  bool compiled = false;
};

const flatten_pattern_t& flatten_pattern() {
  static flatten_pattern_t pattern;
  const string_t& source = battle::text(0, kFlattenPattern);
  // The battle texts may be read again (a reset); the pattern follows them.
  if (pattern.compiled && pattern.source == source) return pattern;
  pattern.source = source;
  pattern.expression.reset();
  pattern.compiled = true;
  if (source.empty()) return pattern;
  try {
    pattern.expression.emplace(platform::cp932_to_wide(source.c_str()), std::regex_constants::ECMAScript);
  } catch (const std::regex_error& error) {
    LogPrintf("Camp: the flattening pattern of the balloon does not compile (%s); texts stay as they are.",
              error.what());
  }
  return pattern;
}

}  // namespace

std::shared_ptr<void> balloon_viewer_t::text(const string_t& title, const string_t& body, bool emphasis) {
  page_t page = begin_page();
  page.add_text(kTitleRow, kLeft, title, false, emphasis, 0.0);
  page.add_text(kBodyRow, kLeft, body, true, false, 0.0);
  return page.handle;
}

std::shared_ptr<void> balloon_viewer_t::help(int32_t id) {
  return text(battle::text(0, id), battle::text_item(0, id, 1), false);
}

string_t balloon_viewer_t::flatten_text(const string_t& text) {
  const flatten_pattern_t& pattern = flatten_pattern();
  if (!pattern.expression) return text;
  try {
    const std::wstring wide = platform::cp932_to_wide(text.c_str());
    return narrow_basic_string(std::regex_replace(wide, *pattern.expression, L" "));
  } catch (const std::exception&) {
    // A pattern too complex for the text: the text as it is.
    return text;
  }
}

}  // namespace plovik::camp

namespace plovik::camp {

namespace {

constexpr int32_t kSkillItems = 0x21000063;
constexpr int32_t kConditionCure = 0x24000014;
constexpr int32_t kConditionSkill = 4;

// The text of the item detail of a command; nothing for items without one.
string_t command_detail(const data::item_t& item, int32_t& row) {
  row = kDetailRow;
  switch (item.unit.type()) {
    case 9:
      return balloon_viewer_t::flatten_text(battle::text(0, 137));
    case 10:
      break;
    default:
      return {};
  }
  switch (item.unit.category()) {
    case kSkillItems: {
      const int32_t id = (item.id & 0xFFBF) | 0x10000040;
      const data::skill_record_t skill = data::find_skill_record(id);
      if (!skill || skill.type() != kConditionSkill) return {};
      const int32_t condition = skill.param(0);
      if (condition == kConditionCure) return balloon_viewer_t::flatten_text(battle::text(0, 140));
      return balloon_viewer_t::flatten_text(
          battle::format_text(battle::text(0, 139), "s", battle::text(1, condition).c_str()));
    }
    case 0x21000062:
      return balloon_viewer_t::flatten_text(battle::text(0, 138));
    case 0x21000060:
    case 0x21000061:
      // The item's description, the second text of its name.
      return balloon_viewer_t::flatten_text(battle::text_item(1, item.id, 1));
    default:
      return {};
  }
}

}  // namespace

std::shared_ptr<void> balloon_viewer_t::command(int32_t id, const data::item_t& item) {
  page_t page = begin_page();
  page.add_text(kTitleRow, kLeft, battle::text(0, id), true, false, 0.0);
  page.add_text(kBodyRow, kLeft, battle::text_item(0, id, 1), true, false, 0.0);
  data::item_t subject = item;
  if (subject.id == 0 || !subject.unit || !subject.is_identified()) return page.handle;
  if (id < 99 || id > 101) return page.handle;
  int32_t row = kDetailRow;
  const int32_t type = subject.unit.type();
  if (type >= 6 && type <= 8) add_item_stats(page, subject, 0);
  string_t detail = command_detail(subject, row);
  if (type == 8) {
    detail = flatten_text(battle::text(0, 136));
    row = 17;
  }
  if (!detail.empty()) page.add_left_text(row, detail, true, false, kDetailIndent);
  return page.handle;
}

std::shared_ptr<void> balloon_viewer_t::party_check(int32_t title,
                                                    const std::vector<gameid::RACE_ID>& valets) {
  page_t page = begin_page();
  page.add_text(kTitleRow, kLeft, battle::text(0, title), true, false, 0.0);
  int32_t place = 0;
  for (const gameid::RACE_ID race : valets) {
    const int32_t id = static_cast<int32_t>(race);
    const int32_t row = 6 + 4 * place++;
    page.add_left_text(row, battle::text(1, id), true, false, kDetailIndent);
    const data::valet_t* valet = data::find_valet(id);
    if (!valet) continue;
    const int32_t level = valet->level;
    int32_t values[6] = {level, 0, 0, 0, 0, data::get_valet_youriki(id)};
    if (const data::unit_record_t unit = data::find_unit_record(id)) {
      const auto stats = valet_stats(id, unit, level, data::get_valet_youriki_rank(id));
      for (int i = 0; i < 4; ++i) values[1 + i] = static_cast<int32_t>(stats[i]);
    }
    for (size_t c = 0; c < std::size(kPartyColumns); ++c) {
      const party_column_t& column = kPartyColumns[c];
      page.add_text(row, kLeft, string_t(std::string(kGreen) + battle::text(0, column.label).to_std_string()),
                    false, false, column.label_indent);
      page.add_text(row, kRight, string_t(std::to_string(values[c])), false, false, column.value_indent);
    }
  }
  for (; place < kPartyPlaces; ++place)
    page.add_left_text(6 + 4 * place, battle::text(0, kEmptyPlace), true, false, kDetailIndent);
  return page.handle;
}

}  // namespace plovik::camp
