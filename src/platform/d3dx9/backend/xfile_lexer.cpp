/*
 * Checks the header of an .x file, unpacks a compressed body and splits the result into tokens.
 * Callers read the 16-byte header first, inflate the rest if the header says so, and then build a
 * lexer over the plain bytes with the binary and doubles flags found there. The lexer moves a
 * single position forward through that buffer, with room for one token of lookahead. Text and
 * binary input go through separate routines that fill the same token type. The first error is kept
 * and stops further reading.
 */
#include "platform/d3dx9/backend/xfile_lexer.h"

#include <zlib.h>

#include <charconv>
#include <cstring>

namespace platform::d3dx9::xfile {
namespace {

// Token numbers of the binary encoding.
enum : uint16_t {
  kTokName = 1,
  kTokString = 2,
  kTokInteger = 3,
  kTokGuid = 5,
  kTokIntegerList = 6,
  kTokFloatList = 7,
  kTokOBrace = 10,
  kTokCBrace = 11,
  kTokOParen = 12,
  kTokCParen = 13,
  kTokOBracket = 14,
  kTokCBracket = 15,
  kTokOAngle = 16,
  kTokCAngle = 17,
  kTokDot = 18,
  kTokComma = 19,
  kTokSemicolon = 20,
  // This token and those from 40 to 52 become names through binary_keyword; the lower numbers are
  // handled one by one in lex_binary.
  kTokTemplate = 31,
  kTokWord = 40,
  kTokDword = 41,
  kTokFloat = 42,
  kTokDouble = 43,
  kTokChar = 44,
  kTokUchar = 45,
  kTokSword = 46,
  kTokSdword = 47,
  kTokVoid = 48,
  kTokLpstr = 49,
  kTokUnicode = 50,
  kTokCstring = 51,
  kTokArray = 52,
};

// Keywords of the binary encoding come out as the names the text form uses.
const char* binary_keyword(uint16_t token) {
  switch (token) {
    case kTokTemplate:
      return "template";
    case kTokWord:
      return "WORD";
    case kTokDword:
      return "DWORD";
    case kTokFloat:
      return "FLOAT";
    case kTokDouble:
      return "DOUBLE";
    case kTokChar:
      return "CHAR";
    case kTokUchar:
      return "UCHAR";
    case kTokSword:
      return "SWORD";
    case kTokSdword:
      return "SDWORD";
    case kTokVoid:
      return "VOID";
    case kTokLpstr:
      return "STRING";
    case kTokUnicode:
      return "UNICODE";
    case kTokCstring:
      return "CSTRING";
    case kTokArray:
      return "array";
    // Null tells lex_binary that the number is no known token, which ends the read with an error.
    default:
      return nullptr;
  }
}

// Puts the value together byte by byte, low byte first, so neither alignment nor the host's byte
// order matters: 1F 00 gives 31. Callers check that enough bytes are left.
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t read_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes an unsigned byte so that the test for 0x80 and above works even where char is signed. Such
// bytes count as letters, which lets names hold non-ASCII text.
bool name_start(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
// Digits, dashes and dots may continue a name but not begin one, so "Arm-1.L" is a single name
// token.
bool name_char(uint8_t c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

// Collects the 32 hex digits as nibbles, then cuts them into fields of 8, 4 and 4 digits and eight
// bytes of 2 digits. The output is written only after the whole text has passed, so a failure
// leaves *guid untouched.
bool ParseGuid(std::string_view text, GUID* guid) {
  // Dashes exactly at 8, 13, 18 and 23, hex digits everywhere else.
  if (text.size() != 36) return false;
  uint8_t nibbles[32];
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place) {
      if (text[i] != '-') return false;
      continue;
    }
    const int v = hex_value(text[i]);
    if (v < 0) return false;
    nibbles[n++] = static_cast<uint8_t>(v);
  }
  auto number = [&](int first, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 4 | nibbles[first + i];
    return value;
  };
  guid->Data1 = number(0, 8);
  guid->Data2 = static_cast<WORD>(number(8, 4));
  guid->Data3 = static_cast<WORD>(number(12, 4));
  // Byte 0 comes from nibbles 16 and 17, byte 7 from nibbles 30 and 31.
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(number(16 + 2 * i, 2));
  return true;
}

bool ReadHeader(const uint8_t* data, size_t size, header_t* header, std::string* error) {
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
    *error = "not an .x file";
    return false;
  }
  // Bytes 4 to 7, the version, are skipped without a check.
  const std::string_view format(reinterpret_cast<const char*>(data + 8), 4);
  const std::string_view floats(reinterpret_cast<const char*>(data + 12), 4);
  *header = {};
  if (format == "txt ") {
  } else if (format == "bin ") {
    header->binary = true;
  } else if (format == "tzip") {
    header->compressed = true;
  } else if (format == "bzip") {
    // Despite its name this format is deflate data like "tzip"; the first letter only tells binary
    // from text.
    header->binary = header->compressed = true;
  } else {
    *error = "unknown .x format";
    return false;
  }
  if (floats == "0064") {
    header->doubles = true;
  } else if (floats != "0032") {
    *error = "unknown float size";
    return false;
  }
  return true;
}

bool InflateBody(const uint8_t* body, size_t size, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  if (size < 4) {
    *error = "compressed data cut short";
    return false;
  }
  // The total is checked against the input size before memory is reserved for it. Deflate cannot
  // expand data by more than about 1032 to 1, so a 100-byte body may claim at most 168736 bytes of
  // output. A total of exactly 16 means an empty body.
  const uint32_t total = read_u32(body);
  // The stated size counts the 16-byte header as well.
  if (total < 16 || total - 16 > size * 1032 + 65536) {
    *error = "bad compressed size";
    return false;
  }
  const size_t expected = total - 16;
  out->reserve(expected);
  size_t pos = 4;
  while (out->size() < expected) {
    // Six bytes are the two sizes plus the "CK" mark, the least a chunk can hold.
    if (size - pos < 6) {
      *error = "compressed chunk cut short";
      return false;
    }
    const uint16_t unpacked = read_u16(body + pos);
    const uint16_t packed = read_u16(body + pos + 2);
    pos += 4;
    // The packed size includes the two "CK" bytes, hence the minimum of 2. The limits on the
    // unpacked size make every chunk add output without passing the stated total, so the loop must
    // end.
    if (packed < 2 || packed > size - pos || body[pos] != 'C' || body[pos + 1] != 'K' || unpacked == 0 ||
        unpacked > expected - out->size()) {
      *error = "bad compressed chunk";
      return false;
    }
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      *error = "inflate failed";
      return false;
    }
    // Every chunk has a fresh stream but may refer back to earlier output, so up to 32768 bytes of
    // it, deflate's largest window, are supplied as the dictionary.
    if (!out->empty()) {
      const size_t dict = out->size() < 32768 ? out->size() : 32768;
      inflateSetDictionary(&z, out->data() + out->size() - dict, static_cast<uInt>(dict));
    }
    const size_t start = out->size();
    out->resize(start + unpacked);
    z.next_in = const_cast<Bytef*>(body + pos + 2);
    z.avail_in = packed - 2u;
    z.next_out = out->data() + start;
    z.avail_out = unpacked;
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // What counts is that the chunk filled its stated size exactly. Z_OK and Z_BUF_ERROR are
    // accepted because inflate may run out of output space before it sees the end of the stream.
    if ((rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) || z.avail_out != 0) {
      *error = "bad compressed data";
      return false;
    }
    pos += packed;
  }
  return true;
}

// The buffer is not copied. It must outlive the lexer and also the tokens, whose text usually
// points into it.
lexer_t::lexer_t(const uint8_t* data, size_t size, bool binary, bool doubles)
    : data_(data), size_(size), binary_(binary), doubles_(doubles) {}

uint32_t lexer_t::where() const {
  // pos_ and line_ have already moved past a peeked token, so its own recorded position is used.
  if (has_peek_) return peeked_.where;
  return binary_ ? static_cast<uint32_t>(pos_) : line_;
}

// The reference is to the single lookahead slot, which the next fresh peek overwrites; copy the
// token to keep it longer.
const token_t& lexer_t::peek() {
  if (!has_peek_) {
    peeked_ = lex();
    has_peek_ = true;
  }
  return peeked_;
}

token_t lexer_t::next() {
  if (has_peek_) {
    has_peek_ = false;
    return peeked_;
  }
  return lex();
}

token_t lexer_t::lex() { return binary_ ? lex_binary() : lex_text(); }

// Keeps only the first message and its position, since later ones would just be consequences.
// Reads after that give an end token, or another bad one if a binary list was open, so callers
// should look at error() before taking an end as a normal finish.
token_t lexer_t::fail(const char* message) {
  if (error_.empty()) {
    error_ = message;
    error_where_ = start_;
  }
  token_t t;
  t.kind = token_kind_t::bad;
  t.where = start_;
  pos_ = size_;  // nothing more is read after a bad token
  return t;
}

token_t lexer_t::lex_text() {
  // Whitespace and comments ("#" or "//" to the end of the line).
  while (pos_ < size_) {
    const uint8_t c = data_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0) {
      ++pos_;
    } else if (c == '#' || (c == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/')) {
      while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
    } else {
      break;
    }
  }
  token_t t;
  // Set after the skipping above, so the line is the one the token starts on, even for a string
  // that runs over several lines.
  t.where = start_ = line_;
  // A default token has kind end, so running out of input needs no further setup.
  if (pos_ >= size_) return t;
  const uint8_t c = data_[pos_];
  const char* base = reinterpret_cast<const char*>(data_);
  auto single = [&](token_kind_t kind) {
    ++pos_;
    t.kind = kind;
    return t;
  };
  switch (c) {
    case '{':
      return single(token_kind_t::lbrace);
    case '}':
      return single(token_kind_t::rbrace);
    case '[':
      return single(token_kind_t::lbracket);
    case ']':
      return single(token_kind_t::rbracket);
    case ',':
      return single(token_kind_t::comma);
    case ';':
      return single(token_kind_t::semicolon);
    default:
      break;
  }
  if (c == '<') {
    // The search stops at a line break, so a missing '>' is reported here instead of swallowing
    // the following lines.
    const size_t start = ++pos_;
    while (pos_ < size_ && data_[pos_] != '>' && data_[pos_] != '\n') ++pos_;
    if (pos_ >= size_ || data_[pos_] != '>') return fail("unterminated GUID");
    std::string_view text(base + start, pos_ - start);
    ++pos_;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!ParseGuid(text, &t.guid)) return fail("bad GUID");
    t.kind = token_kind_t::guid;
    return t;
  }
  if (c == '"') {
    const size_t start = ++pos_;
    // There are no escape sequences: the next quote ends the string. Line breaks are allowed
    // inside and must be counted to keep later positions right.
    while (pos_ < size_ && data_[pos_] != '"') {
      if (data_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ >= size_) return fail("unterminated string");
    t.text = std::string_view(base + start, pos_ - start);
    ++pos_;
    t.kind = token_kind_t::string;
    return t;
  }
  const bool digit = c >= '0' && c <= '9';
  // Tells a number from a lone sign or dot. "-5", "-.5" and ".5" count as numbers, while in "..."
  // each dot falls through to become a token of its own.
  const bool next_digit = pos_ + 1 < size_ && ((data_[pos_ + 1] >= '0' && data_[pos_ + 1] <= '9') ||
                                               (c != '.' && data_[pos_ + 1] == '.'));
  if (digit || ((c == '-' || c == '+' || c == '.') && next_digit)) {
    size_t start = pos_;
    // std::from_chars does not accept a leading plus, so the number starts after it.
    if (c == '+') start = ++pos_;
    bool real = false;
    ++pos_;
    // A sign belongs to the number only right after an exponent letter: "1e-3" is one token, but
    // "1-2" gives 1 and then -2.
    while (pos_ < size_) {
      const uint8_t d = data_[pos_];
      if (d >= '0' && d <= '9') {
      } else if (d == '.' || d == 'e' || d == 'E') {
        real = true;
      } else if ((d == '-' || d == '+') && (data_[pos_ - 1] == 'e' || data_[pos_ - 1] == 'E')) {
      } else {
        break;
      }
      ++pos_;
    }
    const char* first = base + start;
    const char* last = base + pos_;
    if (!real) {
      // Whole numbers too large for 64 bits are not an error here; they fall through and are read
      // as reals.
      const auto r = std::from_chars(first, last, t.integer);
      if (r.ec == std::errc() && r.ptr == last) {
        t.kind = token_kind_t::integer;
        t.real = static_cast<double>(t.integer);
        return t;
      }
    }
    const auto r = std::from_chars(first, last, t.real);
    // The whole run has to be used up, so "1.2.3", where conversion stops at the second dot, is
    // rejected.
    if (r.ec != std::errc() || r.ptr != last) return fail("bad number");
    t.kind = token_kind_t::real;
    return t;
  }
  if (c == '.') return single(token_kind_t::dot);
  if (name_start(c)) {
    const size_t start = pos_++;
    while (pos_ < size_ && name_char(data_[pos_])) ++pos_;
    t.text = std::string_view(base + start, pos_ - start);
    t.kind = token_kind_t::name;
    return t;
  }
  return fail("unexpected character");
}

// Loops because some tokens produce nothing by themselves: list headers only set up the list
// state, and parentheses and angle brackets are dropped.
token_t lexer_t::lex_binary() {
  for (;;) {
    token_t t;
    t.where = start_ = static_cast<uint32_t>(pos_);
    // Values in a list follow each other without token numbers, so an open list must be finished
    // before the next two bytes can be read as a token.
    if (list_left_ > 0) {
      const size_t width = list_real_ && doubles_ ? 8 : 4;
      if (size_ - pos_ < width) return fail("list cut short");
      --list_left_;
      if (!list_real_) {
        t.kind = token_kind_t::integer;
        // Binary integers are read as unsigned, so FF FF FF FF gives 4294967295, not -1.
        t.integer = read_u32(data_ + pos_);
        t.real = static_cast<double>(t.integer);
      } else if (width == 8) {
        uint64_t bits = read_u32(data_ + pos_) | static_cast<uint64_t>(read_u32(data_ + pos_ + 4)) << 32;
        std::memcpy(&t.real, &bits, 8);
        t.kind = token_kind_t::real;
      } else {
        const uint32_t bits = read_u32(data_ + pos_);
        float f;
        std::memcpy(&f, &bits, 4);
        t.real = f;
        t.kind = token_kind_t::real;
      }
      pos_ += width;
      return t;
    }
    if (pos_ >= size_) return t;
    if (size_ - pos_ < 2) return fail("token cut short");
    const uint16_t token = read_u16(data_ + pos_);
    pos_ += 2;
    const char* base = reinterpret_cast<const char*>(data_);
    // Compares with what is left instead of adding to pos_, so a huge length from the file cannot
    // overflow the sum.
    auto need = [&](size_t n) { return size_ - pos_ >= n; };
    switch (token) {
      case kTokName:
      case kTokString: {
        if (!need(4)) return fail("name cut short");
        const uint32_t length = read_u32(data_ + pos_);
        pos_ += 4;
        if (!need(length)) return fail("name cut short");
        t.text = std::string_view(base + pos_, length);
        pos_ += length;
        if (token == kTokString) {
          // A string ends with a separator token (comma or semicolon) that
          // belongs to it. Some writers store that token in four bytes, its
          // two high bytes zero; most store the two-byte token alone.
          if (need(2) && (read_u16(data_ + pos_) == kTokSemicolon || read_u16(data_ + pos_) == kTokComma)) {
            pos_ += 2;
            // No token has the number 0, so two zero bytes here can only be the upper half of a
            // four-byte separator.
            if (need(2) && read_u16(data_ + pos_) == 0) pos_ += 2;
          }
        }
        t.kind = token == kTokName ? token_kind_t::name : token_kind_t::string;
        return t;
      }
      case kTokInteger:
        if (!need(4)) return fail("integer cut short");
        t.integer = read_u32(data_ + pos_);
        t.real = static_cast<double>(t.integer);
        pos_ += 4;
        t.kind = token_kind_t::integer;
        return t;
      case kTokGuid: {
        if (!need(16)) return fail("GUID cut short");
        t.guid = GuidFromBytes(data_ + pos_);
        pos_ += 16;
        t.kind = token_kind_t::guid;
        return t;
      }
      case kTokIntegerList:
      case kTokFloatList: {
        if (!need(4)) return fail("list cut short");
        list_left_ = read_u32(data_ + pos_);
        pos_ += 4;
        list_real_ = token == kTokFloatList;
        const size_t width = list_real_ && doubles_ ? 8 : 4;
        // Checks the whole list at once, dividing so that a large count cannot overflow. With 40
        // bytes left and 8-byte floats, a count of 5 passes and 6 fails.
        if (list_left_ > remaining() / width) return fail("list longer than the data");
        // Goes round again to hand out the first value. An empty list gives no token at all, and
        // the token after it is read instead.
        continue;
      }
      case kTokOBrace:
        t.kind = token_kind_t::lbrace;
        return t;
      case kTokCBrace:
        t.kind = token_kind_t::rbrace;
        return t;
      case kTokOBracket:
        t.kind = token_kind_t::lbracket;
        return t;
      case kTokCBracket:
        t.kind = token_kind_t::rbracket;
        return t;
      case kTokComma:
        t.kind = token_kind_t::comma;
        return t;
      case kTokSemicolon:
        t.kind = token_kind_t::semicolon;
        return t;
      case kTokDot:
        t.kind = token_kind_t::dot;
        return t;
      case kTokOParen:
      case kTokCParen:
      case kTokOAngle:
      case kTokCAngle:
        continue;  // carry nothing the reader needs
      default:
        if (const char* keyword = binary_keyword(token)) {
          t.text = keyword;
          t.kind = token_kind_t::name;
          return t;
        }
        return fail("unknown binary token");
    }
  }
}

}  // namespace platform::d3dx9::xfile
