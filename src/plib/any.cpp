#include "plib/any.h"

#include <cxxabi.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <string_view>

namespace any {

namespace {

using kind_t = CAny::kind_t;

// Truncation toward zero that stays defined for every input: values past the
// 64-bit range saturate and NaN gives 0.
template <class F>
int64_t truncate_to_int64(F value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable in every floating type.
  constexpr F kLimit = static_cast<F>(9223372036854775808.0L);
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// A decimal 64-bit integer: leading blanks, an optional sign, then digits up
// to the first other character; out-of-range values saturate as strtoll does.
// Written out so that the process locale cannot change what counts.
int64_t parse_int64(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < n && blank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate as a negative number: its range holds the most negative value.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  bool overflow = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (overflow) continue;
    if (acc < (kMin + digit) / 10) {
      overflow = true;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (overflow) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return acc;
  return acc == kMin ? std::numeric_limits<int64_t>::max() : -acc;
}

double parse_double(const std::string& text) { return std::atof(text.c_str()); }

const double* held_double(const CAny& value) { return value.get_if<double>(); }
const long double* held_long_double(const CAny& value) { return value.get_if<long double>(); }

// The text form was designed around a spelling of type names with "class" and
// "struct" before class names, no blank after a comma and a blank between
// nested closing angle brackets. The demangler gives none of the keywords and
// a blank after each comma, and shows the library's inline namespaces; bring
// its output to that spelling so the cleaning rules below give the same text.
std::string platform_type_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();

  static constexpr std::string_view kInlineNamespaces[] = {"std::__cxx11::", "std::__1::"};
  for (std::string_view inner : kInlineNamespaces) {
    for (size_t at = name.find(inner); at != std::string::npos; at = name.find(inner, at)) {
      name.erase(at + 5, inner.size() - 5);  // keep the leading "std::"
      at += 5;
    }
  }
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    out += name[i];
    if (name[i] == ',' && i + 1 < name.size() && name[i + 1] == ' ') ++i;
  }
  return out;
}

}  // namespace

CAny::CAny(double value) : kind_(kind_t::user) { payload_.body = new detail::any_body_t<double>(value); }

CAny::CAny(long double value) : kind_(kind_t::user) {
  payload_.body = new detail::any_body_t<long double>(value);
}

CAny::CAny(const char* text) : kind_(kind_t::string) {
  payload_.s = text ? new std::string(text) : new std::string();
}

CAny::CAny(std::string_view text) : kind_(kind_t::string) { payload_.s = new std::string(text); }

CAny::CAny(std::string text) : kind_(kind_t::string) { payload_.s = new std::string(std::move(text)); }

CAny::CAny(array_t values) : kind_(kind_t::array) { payload_.a = new array_t(std::move(values)); }

CAny::CAny(object_t values) : kind_(kind_t::object) { payload_.o = new object_t(std::move(values)); }

CAny::CAny(const CAny& other) : kind_(kind_t::empty) {
  payload_.bits = 0;
  switch (other.kind_) {
    case kind_t::string:
      payload_.s = new std::string(*other.payload_.s);
      break;
    case kind_t::array:
      payload_.a = new array_t(*other.payload_.a);
      break;
    case kind_t::object:
      payload_.o = new object_t(*other.payload_.o);
      break;
    case kind_t::user:
      payload_.body = other.payload_.body->clone();
      break;
    default:
      payload_.bits = other.payload_.bits;
      break;
  }
  // Set last: a throwing copy leaves this value empty for the unwinding.
  kind_ = other.kind_;
}

void CAny::release() noexcept {
  switch (kind_) {
    case kind_t::string:
      delete payload_.s;
      break;
    case kind_t::array:
      delete payload_.a;
      break;
    case kind_t::object:
      delete payload_.o;
      break;
    case kind_t::user:
      delete payload_.body;
      break;
    default:
      break;
  }
  kind_ = kind_t::empty;
  payload_.bits = 0;
}

CAny CAny::to_bool() const {
  switch (kind_) {
    case kind_t::int64:
    case kind_t::uint64:
      return CAny(payload_.u != 0);
    case kind_t::float32:
      return CAny(payload_.f >= 0.5f);
    case kind_t::string:
      return CAny(parse_double(*payload_.s) >= 0.5);
    case kind_t::user:
      if (const double* d = held_double(*this)) return CAny(*d >= 0.5);
      if (const long double* d = held_long_double(*this)) return CAny(*d >= 0.5L);
      return *this;
    default:
      return *this;
  }
}

CAny CAny::to_int64() const {
  switch (kind_) {
    case kind_t::boolean:
      return CAny(int64_t{payload_.b ? 1 : 0});
    case kind_t::uint64:
      return CAny(payload_.i);
    case kind_t::float32:
      return CAny(truncate_to_int64(payload_.f));
    case kind_t::string:
      return CAny(parse_int64(*payload_.s));
    case kind_t::user:
      if (const double* d = held_double(*this)) return CAny(truncate_to_int64(*d));
      if (const long double* d = held_long_double(*this)) return CAny(truncate_to_int64(*d));
      return *this;
    default:
      return *this;
  }
}

CAny CAny::to_float() const {
  switch (kind_) {
    case kind_t::boolean:
      return CAny(payload_.b ? 1.0f : 0.0f);
    case kind_t::int64:
      return CAny(static_cast<float>(payload_.i));
    case kind_t::uint64:
      return CAny(static_cast<float>(payload_.u));
    case kind_t::string:
      return CAny(static_cast<float>(parse_double(*payload_.s)));
    case kind_t::user:
      if (const double* d = held_double(*this)) return CAny(static_cast<float>(*d));
      if (const long double* d = held_long_double(*this)) return CAny(static_cast<float>(*d));
      return *this;
    default:
      return *this;
  }
}

CAny CAny::to_double() const {
  switch (kind_) {
    case kind_t::boolean:
      return CAny(payload_.b ? 1.0 : 0.0);
    case kind_t::int64:
      return CAny(static_cast<double>(payload_.i));
    case kind_t::uint64:
      return CAny(static_cast<double>(payload_.u));
    case kind_t::float32:
      return CAny(static_cast<double>(payload_.f));
    case kind_t::string:
      return CAny(parse_double(*payload_.s));
    case kind_t::user:
      if (const long double* d = held_long_double(*this)) return CAny(static_cast<double>(*d));
      return *this;
    default:
      return *this;
  }
}

const CAny& CAny::find(const std::string& key) const {
  static const CAny kEmpty;
  if (kind_ != kind_t::object) return kEmpty;
  auto it = payload_.o->find(key);
  return it == payload_.o->end() ? kEmpty : it->second;
}

namespace {

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Drops "class" and "struct" with the blanks after them where they start a
// word, keeping what stands before them.
std::string drop_keywords(const std::string& name) {
  std::string out;
  size_t i = 0, kept = 0;  // kept: the end of the last dropped keyword
  while (i < name.size()) {
    size_t length = 0;
    for (std::string_view keyword : {std::string_view("class"), std::string_view("struct")})
      if (name.compare(i, keyword.size(), keyword) == 0) length = keyword.size();
    const bool starts_word = i == 0 ? kept == 0 : i - 1 >= kept && !is_word(name[i - 1]);
    if (length && starts_word && i + length < name.size() && is_blank(name[i + length])) {
      size_t end = i + length;
      while (end < name.size() && is_blank(name[end])) ++end;
      out.append(name, kept, i - kept);
      i = kept = end;
      continue;
    }
    ++i;
  }
  return out.append(name, kept, std::string::npos);
}

// Steps over blanks and then `word` at `at`; false when the word is not there.
bool take(const std::string& name, size_t& at, std::string_view word) {
  while (at < name.size() && is_blank(name[at])) ++at;
  if (name.compare(at, word.size(), word) != 0) return false;
  at += word.size();
  return true;
}

// The held type of "any::detail::any_body_t< T >" (blanks allowed between the
// parts), or the whole name when it is not that.
std::string held_type(const std::string& name) {
  size_t at = 0;
  for (std::string_view part : {"any", "::", "detail", "::", "any_body_t", "<"})
    if (!take(name, at, part)) return name;
  size_t close = name.size();
  while (close > at && is_blank(name[close - 1])) --close;
  if (close == at || name[close - 1] != '>') return name;
  --close;
  size_t first = at;
  while (first < close && is_blank(name[first])) ++first;
  if (first == close) first = at;  // a held name of blanks only keeps one
  if (first == close) return name;
  return name.substr(first, close - first);
}

}  // namespace

std::string user_type_name(const detail::any_body_t<void>& body) {
  std::string name = held_type(drop_keywords(platform_type_name(typeid(body))));
  // No blanks before a closing bracket, none at the end.
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (is_blank(name[i])) {
      size_t end = i;
      while (end < name.size() && is_blank(name[end])) ++end;
      if (end == name.size() || name[end] == '>') {
        i = end - 1;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const CAny& value) {
  const CAny::payload_t& p = value.payload_;
  switch (value.kind_) {
    case kind_t::empty:
      return os << "unknown";
    case kind_t::boolean:
      return os << (p.b ? "true" : "false");
    case kind_t::int64:
      return os << p.i;
    case kind_t::uint64:
      return os << p.u;
    case kind_t::float32:
      return os << p.f;
    case kind_t::string:
      return os << *p.s;
    case kind_t::array: {
      os << '[';
      bool first = true;
      for (const CAny& element : *p.a) {
        if (!first) os << ',';
        first = false;
        os << element;
      }
      return os << ']';
    }
    case kind_t::object: {
      os << '{';
      bool first = true;
      for (const auto& [key, element] : *p.o) {
        if (!first) os << ',';
        first = false;
        os << key << ':' << element;
      }
      return os << '}';
    }
    case kind_t::user:
      if (const double* d = held_double(value)) return os << *d;
      if (const long double* d = held_long_double(value)) return os << *d;
      return os << '(' << user_type_name(*p.body) << ')';
  }
  return os << "(UNKNOWN)";
}

}  // namespace any
