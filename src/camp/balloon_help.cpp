// The balloon's plain pages: a title over a body, the help of a battle
// text, and the flattening of texts whose line layout the balloon redoes.
#include <optional>
#include <regex>
#include <string>

#include "camp/balloon_viewer.h"
#include "camp/support.h"
#include "data/battle/btText.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"

namespace plovik::camp {

namespace {

constexpr int32_t kTitleRow = 1;
constexpr int32_t kBodyRow = 5;
constexpr int32_t kLeft = -1;
constexpr int32_t kFlattenPattern = 230;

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
