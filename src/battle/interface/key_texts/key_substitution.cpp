#include "battle/interface/key_texts/key_substitution.h"

#include <regex>
#include <utility>

#include "plib/log.h"

namespace plovik::Interface {

namespace {

// Matching without back-references in time polynomial in the text: the
// default backtracking matcher can take exponential time, and recurses once
// per character, on patterns a damaged text may hold.
constexpr std::regex_constants::syntax_option_type kGrammar =
    std::regex_constants::ECMAScript | std::regex_constants::__polynomial;

// The regular-expression compiler reads the numbers of back-references and
// repeat counts into a long without an overflow check: longer numbers are
// refused before it sees them (no key name needs one).
constexpr size_t kMaxNumberDigits = 9;

bool has_long_number(const std::wstring& pattern) {
  size_t run = 0;
  bool counted = false;
  wchar_t before = 0;
  for (const wchar_t c : pattern) {
    if (c >= L'0' && c <= L'9') {
      if (run++ == 0) counted = before == L'\\' || before == L'{' || before == L',';
      if (counted && run > kMaxNumberDigits) return true;
    } else {
      run = 0;
    }
    before = c;
  }
  return false;
}

}  // namespace

struct key_substitution_t::pair_t {
  std::wregex pattern;
  std::wstring replacement;
};

key_substitution_t::key_substitution_t() = default;
key_substitution_t::~key_substitution_t() = default;
key_substitution_t::key_substitution_t(key_substitution_t&&) noexcept = default;
key_substitution_t& key_substitution_t::operator=(key_substitution_t&&) noexcept = default;

size_t key_substitution_t::size() const { return pairs_.size(); }

bool key_substitution_t::add(const std::wstring& pattern, const std::wstring& replacement) {
  if (pairs_.size() >= kMaxPairs) return false;
  if (pattern.size() > kMaxPatternLength || replacement.size() > kMaxPatternLength) {
    LogPrintf("Key names: a substitution pair of %zu and %zu characters is longer than %zu; it is skipped",
              pattern.size(), replacement.size(), kMaxPatternLength);
    return false;
  }
  if (has_long_number(pattern)) {
    LogPrintf("Key names: a substitution pattern holds a number of more than %zu digits; it is skipped",
              kMaxNumberDigits);
    return false;
  }
  try {
    pairs_.push_back({std::wregex(pattern, kGrammar), replacement});
  } catch (const std::regex_error& error) {
    LogPrintf("Key names: a substitution pattern does not compile (%s); it is skipped", error.what());
    return false;
  }
  return true;
}

void key_substitution_t::apply(std::wstring& text) const {
  if (pairs_.empty()) return;
  if (text.size() > kMaxTextLength) {
    LogPrintf("Key names: a text of %zu characters is longer than %zu; its key names stay", text.size(),
              kMaxTextLength);
    return;
  }
  std::wstring result = text;
  for (const pair_t& pair : pairs_) {
    try {
      result = std::regex_replace(result, pair.pattern, pair.replacement);
    } catch (const std::regex_error& error) {
      LogPrintf("Key names: a substitution failed (%s); the text stays", error.what());
      return;
    }
    // A replacement can make the text grow past the bound for the next pair.
    if (result.size() > kMaxTextLength) {
      LogPrintf("Key names: a substituted text grew past %zu characters; the text stays", kMaxTextLength);
      return;
    }
  }
  text = std::move(result);
}

}  // namespace plovik::Interface
