// The substitution list that rewrites key names: regular expressions with
// their replacements, applied in order to every match. The battle texts give
// the process's list (group 6 the patterns, group 7 the replacements).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plovik::Interface {

class key_substitution_t {
 public:
  static constexpr size_t kMaxPairs = 10;
  // The standard regular-expression engine recurses over the pattern and
  // the text: longer ones are refused, with a log line, so that a damaged
  // text cannot exhaust the stack. Patterns and replacements are key names.
  static constexpr size_t kMaxPatternLength = 256;
  static constexpr size_t kMaxTextLength = 4096;

  key_substitution_t();
  ~key_substitution_t();
  key_substitution_t(key_substitution_t&&) noexcept;
  key_substitution_t& operator=(key_substitution_t&&) noexcept;

  // Adds a pair unless the list is full; a pair that is too long or a
  // pattern that does not compile is skipped with a log line (false).
  bool add(const std::wstring& pattern, const std::wstring& replacement);
  // Every pair in order; a text that is, or would grow, too long stays as
  // it is (logged).
  void apply(std::wstring& text) const;
  size_t size() const;

 private:
  struct pair_t;
  std::vector<pair_t> pairs_;
};

// The process's list: built once, on first use, from the battle texts.
const key_substitution_t& key_substitutions();
// Forgets the list so that the next use builds it again (tests).
void reset_key_substitutions();

}  // namespace plovik::Interface
