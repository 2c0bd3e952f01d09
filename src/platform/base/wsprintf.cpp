/*
 * Formats text by Windows rules, parsing wide formats by hand because the C library disagrees on
 * what %s, %c and the length prefixes mean. vformat_wide walks the format once, rebuilds a C
 * library directive for a number and pads text itself; both paths append to a sink_t that cuts at
 * the capacity. The wide wrappers end in vformat_wide, while the byte wrappers hand their format
 * unchanged to vsnprintf.
 */
#include "platform/base/wsprintf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/base/text_codec.h"

namespace {

// Counts characters without the terminator, so an output buffer may need room for 1,025.
constexpr size_t kWsprintfLimit = 1024;

// Appends to a fixed buffer, dropping what does not fit.
class sink_t {
 public:
  sink_t(wchar_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
  void put(const wchar_t* text, size_t n) {
    if (capacity_ == 0) return;
    // One place stays reserved for the terminator, and used_ never passes capacity_ - 1, so this
    // cannot wrap. With capacity 8 and 5 used, room is 2 and a 4-character text loses its last 2.
    size_t room = capacity_ - 1 - used_;
    size_t take = std::min(room, n);
    std::wmemcpy(out_ + used_, text, take);
    used_ += take;
  }
  void put(wchar_t c) { put(&c, 1); }
  // Must come last, as put leaves the text unterminated. The result is what was stored, not the
  // length the uncut text would have had.
  size_t finish() {
    if (capacity_ != 0) out_[used_] = 0;
    return used_;
  }

 private:
  wchar_t* out_;
  size_t capacity_;
  size_t used_ = 0;
};

// One conversion, formatted by the C library with a directive rebuilt for its rules.
template <class T>
void put_converted(sink_t& sink, const std::wstring& directive, T value) {
  wchar_t buffer[512];
  // swprintf returns a negative value when the result does not fit, where snprintf would cut it,
  // so %600d yields nothing at all.
  int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], directive.c_str(), value);
  if (n < 0) {
    // Only an enormous width or precision gets here; the value is dropped.
    return;
  }
  sink.put(buffer, static_cast<size_t>(n));
}

// Text with a width and precision: padded by hand, as the text may be long.
void put_text(sink_t& sink, const wchar_t* text, size_t length, bool left, int width, int precision) {
  // The precision cuts before the width pads: 10 characters with width 8 and precision 3 become 5
  // blanks and 3 characters. A negative precision means no limit.
  if (precision >= 0) length = std::min(length, static_cast<size_t>(precision));
  size_t pad = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
  if (!left)
    for (size_t i = 0; i < pad; ++i) sink.put(L' ');
  sink.put(text, length);
  if (left)
    for (size_t i = 0; i < pad; ++i) sink.put(L' ');
}

}  // namespace

namespace platform {

size_t vformat_wide(wchar_t* out, size_t capacity, const wchar_t* format, va_list args) {
  sink_t sink(out, capacity);
  if (!format) return sink.finish();
  va_list ap;
  // Arguments are taken from a copy, so the caller's list is not advanced.
  va_copy(ap, args);
  const wchar_t* p = format;
  while (*p) {
    if (*p != L'%') {
      const wchar_t* start = p;
      while (*p && *p != L'%') ++p;
      sink.put(start, static_cast<size_t>(p - start));
      continue;
    }
    ++p;
    if (*p == L'%') {
      sink.put(L'%');
      ++p;
      continue;
    }
    std::wstring flags;
    while (*p && std::wcschr(L"-+ #0", *p)) flags.push_back(*p++);
    int width = -1;
    if (*p == L'*') {
      width = va_arg(ap, int);
      // A negative * width means left-aligned with the absolute value: -6 acts as flag - and width
      // 6. INT32_MIN has no positive counterpart, hence the clamp.
      if (width < 0) {
        flags.push_back(L'-');
        width = width == INT32_MIN ? INT32_MAX : -width;
      }
      ++p;
    } else if (*p >= L'0' && *p <= L'9') {
      // The cap at 100000 keeps width * 10 + 9 within an int however many digits the format holds.
      width = 0;
      while (*p >= L'0' && *p <= L'9') width = std::min(width * 10 + (*p++ - L'0'), 100000);
    }
    int precision = -1;
    if (*p == L'.') {
      ++p;
      // A dot without digits means zero, so %.s prints no characters.
      precision = 0;
      if (*p == L'*') {
        // A negative argument counts as no precision, since the later tests ask for precision >=
        // 0.
        precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= L'0' && *p <= L'9') precision = std::min(precision * 10 + (*p++ - L'0'), 100000);
      }
    }
    // Length: 0 plain, 'h' short/byte text, 'l' 32-bit long/wide text,
    // 'q' 64-bit, 'z' pointer-sized, 'L' long double.
    char length = 0;
    if (*p == L'h') {
      length = 'h';
      ++p;
      if (*p == L'h') ++p;
    } else if (*p == L'l') {
      length = 'l';
      ++p;
      if (*p == L'l') {
        length = 'q';
        ++p;
      }
    } else if (*p == L'w') {
      length = 'l';
      ++p;
    } else if (*p == L'L') {
      length = 'L';
      ++p;
    } else if (*p == L'j' || *p == L'q') {
      length = 'q';
      ++p;
    } else if (*p == L'z' || *p == L't') {
      length = 'z';
      ++p;
    } else if (*p == L'I') {
      if (p[1] == L'6' && p[2] == L'4') {
        length = 'q';
        p += 3;
      } else if (p[1] == L'3' && p[2] == L'2') {
        length = 0;
        p += 3;
      } else {
        length = 'z';
        ++p;
      }
    }
    wchar_t conv = *p;
    // A format that ends inside a directive stops here: "50%" prints 50.
    if (!conv) break;
    ++p;
    bool left = flags.find(L'-') != std::wstring::npos;
    // A * is replaced by its number, so the C library call takes one value: %-08I64x becomes
    // %-08llx.
    std::wstring directive = L"%" + flags;
    if (width >= 0) directive += std::to_wstring(width);
    if (precision >= 0) directive += L"." + std::to_wstring(precision);
    switch (conv) {
      case L'd':
      case L'i':
      case L'o':
      case L'u':
      case L'x':
      case L'X': {
        bool is_signed = conv == L'd' || conv == L'i';
        if (length == 'q') {
          directive += L"ll";
          directive.push_back(conv);
          if (is_signed)
            put_converted(sink, directive, va_arg(ap, long long));
          else
            put_converted(sink, directive, va_arg(ap, unsigned long long));
        } else if (length == 'z') {
          directive += L"z";
          directive.push_back(conv);
          put_converted(sink, directive, va_arg(ap, size_t));
        } else {
          // The l prefix is dropped rather than passed on, because the C library's %ld would
          // expect 64 bits here.
          if (length == 'h') directive += L"h";
          directive.push_back(conv);
          if (is_signed)
            put_converted(sink, directive, va_arg(ap, int));
          else
            put_converted(sink, directive, va_arg(ap, unsigned int));
        }
        break;
      }
      case L'e':
      case L'E':
      case L'f':
      case L'F':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        if (length == 'L') {
          directive += L"L";
          directive.push_back(conv);
          put_converted(sink, directive, va_arg(ap, long double));
        } else {
          directive.push_back(conv);
          put_converted(sink, directive, va_arg(ap, double));
        }
        break;
      case L'p':
        directive += L"p";
        put_converted(sink, directive, va_arg(ap, void*));
        break;
      case L'c':
      case L'C': {
        // Lower case is wide unless h says otherwise, and upper case is bytes unless l does: %hc
        // takes a byte and %lC a wide character.
        bool wide = length == 'l' || (length != 'h' && conv == L'c');
        wchar_t c;
        if (wide) {
          c = static_cast<wchar_t>(va_arg(ap, int));
        } else {
          char b = static_cast<char>(va_arg(ap, int));
          std::wstring w = cp932_to_wide(std::string_view(&b, 1));
          c = w.empty() ? L'?' : w[0];
        }
        put_text(sink, &c, 1, left, width, -1);
        break;
      }
      case L's':
      case L'S': {
        bool wide = length == 'l' || (length != 'h' && conv == L's');
        if (wide) {
          const wchar_t* text = va_arg(ap, const wchar_t*);
          if (!text) text = L"(null)";
          // With a precision the scan stops after that many characters, so the text need not be
          // terminated within them.
          size_t n = precision >= 0 ? wcsnlen(text, static_cast<size_t>(precision)) : std::wcslen(text);
          put_text(sink, text, n, left, width, precision);
        } else {
          const char* text = va_arg(ap, const char*);
          if (!text) text = "(null)";
          // Decoding comes first so that width and precision count characters, not bytes.
          std::wstring w = cp932_to_wide(text);
          put_text(sink, w.data(), w.size(), left, width, precision);
        }
        break;
      }
      case L'n':
        // Writing through a caller's pointer is never wanted; the argument is
        // consumed and nothing is stored.
        (void)va_arg(ap, void*);
        break;
      default:
        // An unknown conversion is shown as written.
        sink.put(L'%');
        sink.put(conv);
        break;
    }
  }
  va_end(ap);
  return sink.finish();
}

size_t format_wide(wchar_t* out, size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = vformat_wide(out, capacity, format, args);
  va_end(args);
  return n;
}

}  // namespace platform

int wvsprintfA(char* out, const char* format, va_list args) {
  if (!out || !format) return 0;
  int n = std::vsnprintf(out, kWsprintfLimit + 1, format, args);
  // A failed conversion leaves an empty string instead of a partial one.
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  // vsnprintf returns the uncut length; a 1,500-character result is reported as the 1,024 written.
  return std::min(n, static_cast<int>(kWsprintfLimit));
}

int wvsprintfW(wchar_t* out, const wchar_t* format, va_list args) {
  // A null format gives an empty string here, while wvsprintfA leaves the buffer untouched.
  if (!out) return 0;
  return static_cast<int>(platform::vformat_wide(out, kWsprintfLimit + 1, format, args));
}

int wsprintfA(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(out, format, args);
  va_end(args);
  return n;
}

int wsprintfW(wchar_t* out, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(out, format, args);
  va_end(args);
  return n;
}
