/*
 * Compares the Base64, URL and SHA-256 helpers with fixed results, including their limits: line
 * breaks, small buffers, damaged escapes and input fed in pieces. The encoders that also write to
 * a caller's buffer are checked in both forms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/base64.h"
#include "plib/sha256.h"
#include "plib/url_encode.h"

namespace online_encoding_test {

struct base64_case_t {
  std::string input;
  bool url_escape;
  std::string expected;
};

TEST(Base64EncodeTest, Vectors) {
  // The byte FB splits into the six-bit values 62 and 48, giving "+w" and two pads. With
  // url_escape on, + and / become %2b and %2f in lower case, while the = padding stays.
  const std::vector<base64_case_t> cases = {
      {"", false, ""},          {"a", false, "YQ=="},           {"ab", false, "YWI="},
      {"abc", false, "YWJj"},   {"foobar", false, "Zm9vYmFy"},  {"\xFB", false, "+w=="},
      {"\xFB", true, "%2bw=="}, {"\xFF\xFF", true, "%2f%2f8="}, {"\xFB\xFF", false, "+/8="},
  };
  for (const base64_case_t& c : cases) {
    EXPECT_EQ(Base64Encode(c.input.data(), c.input.size(), c.url_escape), c.expected) << c.input;
    // The size is asked for with the same escape flag and has to include the terminator, since the
    // result is read as a C string.
    std::vector<char> buffer(Base64EncodedSize(c.input.size(), c.url_escape));
    EXPECT_STREQ(Base64Encode(c.input.data(), c.input.size(), buffer.data(), c.url_escape),
                 c.expected.c_str());
  }
}

TEST(Base64EncodeTest, BreaksLinesAfterSeventySixCharacters) {
  // 60 zero bytes make 80 symbols, each an A: 76 before the break and 4 after it.
  const std::string sixty(60, '\0');
  const std::string encoded = Base64Encode(sixty.data(), sixty.size(), false);
  EXPECT_EQ(encoded, std::string(76, 'A') + "\r\n" + std::string(4, 'A'));

  // 114 bytes: 152 symbols. The second break comes when 152 characters have
  // been written counting the first CR LF, so after 74 more symbols.
  const std::string more(114, '\0');
  EXPECT_EQ(Base64Encode(more.data(), more.size(), false),
            std::string(76, 'A') + "\r\n" + std::string(74, 'A') + "\r\n" + std::string(2, 'A'));

  // Escapes count as written characters; the buffer size always suffices.
  const std::string plus(300, '\xFB');
  const std::string escaped = Base64Encode(plus.data(), plus.size(), true);
  std::vector<char> buffer(Base64EncodedSize(plus.size(), true));
  // Strictly less, which leaves room for the terminator.
  EXPECT_LT(escaped.size(), buffer.size());
  EXPECT_EQ(escaped.find('+'), std::string::npos);
}

TEST(UrlEncodeTest, Vectors) {
  // Escapes are written in upper-case hex. Both bytes of a double-byte character are escaped, even
  // when the second is a plain ASCII code, while 7F passes unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" ", "%20"},
      {"&", "%26"},
      {"~", "~"},
      {"a=b;c/d?e:f@g+h,i$j#k%l<m>n\"", "a%3Db%3Bc%2Fd%3Fe%3Af%40g%2Bh%2Ci%24j%23k%25l%3Cm%3En%22"},
      {"\t\x7F", "%09\x7F"},
      {"\xB1", "%B1"},           // a half-width katakana byte
      {"\x82\xA0x", "%82%A0x"},  // a double-byte character
      {"\x81\x40", "%81%40"},    // its second byte would stand as "@"
      {"\x82", "%82"},           // a lone lead byte at the end
      {"Abc-_.!*'()", "Abc-_.!*'()"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(UrlEncode(input.c_str()), expected) << input;
    EXPECT_EQ(UrlDecode(expected.c_str()), input) << expected;
  }
  char small[4];
  // The full result would be "a%20b". The cut comes after three characters and the terminator,
  // even in the middle of an escape.
  EXPECT_STREQ(UrlEncode("a b", small, sizeof small), "a%2");
  EXPECT_EQ(UrlEncode(nullptr), "");
}

TEST(UrlDecodeTest, StopsAtTheEndOfDamagedText) {
  // A percent sign without two hex digits after it is copied as it stands, and decoding resumes
  // behind it: in "%zz%41" the second escape still becomes A.
  EXPECT_EQ(UrlDecode("100%"), "100%");
  EXPECT_EQ(UrlDecode("100%4"), "100%4");
  EXPECT_EQ(UrlDecode("%zz%41"), "%zzA");
  EXPECT_EQ(UrlDecode("%2b%2F"), "+/");
  const std::string long_text(2000, 'a');
  char output[1024];
  // 1023 characters and the terminator fill the buffer; the rest of the 2000 is dropped.
  EXPECT_EQ(std::string(UrlDecode(long_text.c_str(), output)).size(), 1023u);
}

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes long: the padding byte and the 8-byte length no longer fit into the first 64-byte
  // block, so a second one is needed.
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Sha256Hex(two_blocks.data(), two_blocks.size()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Fed in uneven pieces, the digest is the same.
  const std::string million(1000000, 'a');
  sha256_t hash;
  // 7777 is 121 * 64 + 33, so pieces end inside a block and the hash must carry the rest over to
  // the next update. The last piece is shorter, hence the min.
  for (size_t at = 0; at < million.size(); at += 7777)
    hash.update(million.data() + at, std::min<size_t>(7777, million.size() - at));
  EXPECT_EQ(DigestHex(hash.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
