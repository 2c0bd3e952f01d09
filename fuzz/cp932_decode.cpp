// Code page 932 text from any file: decoding by table must agree with the
// system's converter, count what it writes, and never write past the room
// it is given.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/cp932_decoder.h"
#include "platform/base/mbcs.h"
#include "platform/base/text_codec.h"

namespace {

// The system converter with the same replacement rule.
std::wstring reference(const char* text, size_t n) {
  static iconv_t cd = iconv_open("WCHAR_T", "CP932");
  std::wstring out(n + 1, L'\0');
  char* in = const_cast<char*>(text);
  size_t in_left = n;
  char* dst = reinterpret_cast<char*>(out.data());
  size_t out_left = out.size() * sizeof(wchar_t);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) != static_cast<size_t>(-1) || errno == E2BIG) break;
    const auto b = static_cast<unsigned char>(in[0]);
    size_t skip = 1;
    if (IsCp932LeadByte(b) && in_left > 1) {
      const auto t = static_cast<unsigned char>(in[1]);
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) skip = 2;
    }
    *reinterpret_cast<wchar_t*>(dst) = platform::kCp932Replacement;
    dst += sizeof(wchar_t);
    out_left -= sizeof(wchar_t);
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - out_left / sizeof(wchar_t));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> exact(data, data + size);
  const std::wstring wide = platform::cp932_to_wide(std::string_view(exact.data(), size));
  if (wide != reference(exact.data(), size)) __builtin_trap();
  if (platform::cp932_count(exact.data(), size) != wide.size()) __builtin_trap();
  // A buffer one character short stops at a character boundary.
  if (!wide.empty()) {
    std::vector<wchar_t> out(wide.size() - 1);
    size_t read = 0;
    const size_t made = platform::cp932_decode(exact.data(), size, out.data(), out.size(), &read);
    if (made != out.size() || read >= size || std::wstring(out.data(), made) != wide.substr(0, made))
      __builtin_trap();
  }
  return 0;
}
