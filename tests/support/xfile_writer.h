// Writes binary .x token streams for tests: the same objects a text fixture
// holds, token by token, optionally in the compressed "bzip" form.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace xfile_test {

class binary_writer_t {
 public:
  // Token numbers of the binary encoding.
  enum : uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOBrace = 10,
    kCBrace = 11,
    kOBracket = 14,
    kCBracket = 15,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kWord = 40,
    kDword = 41,
    kFloat = 42,
    kLpstr = 49,
    kArray = 52,
  };

  // How a string's closing separator is stored: the two-byte token most
  // exporters write, or the token widened to four bytes (high bytes zero).
  enum class string_end_t { two_bytes, four_bytes };
  explicit binary_writer_t(string_end_t string_end = string_end_t::four_bytes) : string_end_(string_end) {}

  binary_writer_t& token(uint16_t t);
  binary_writer_t& name(std::string_view text);
  binary_writer_t& string(std::string_view text);
  binary_writer_t& integer(uint32_t value);
  // A GUID as its 16 stored bytes.
  binary_writer_t& guid(const uint8_t (&bytes)[16]);
  binary_writer_t& integers(const std::vector<uint32_t>& values);
  binary_writer_t& floats(const std::vector<float>& values);
  binary_writer_t& open() { return token(kOBrace); }
  binary_writer_t& close() { return token(kCBrace); }

  // The file: "xof 0303bin 0032" and the tokens.
  std::vector<uint8_t> file() const;
  // The "bzip" file: the tokens deflated in chunks of at most `chunk` bytes.
  std::vector<uint8_t> compressed(size_t chunk = 32768) const;

 private:
  void u16(uint16_t v);
  void u32(uint32_t v);
  string_end_t string_end_;
  std::vector<uint8_t> body_;
};

}  // namespace xfile_test
