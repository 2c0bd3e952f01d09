// Tokens of a DirectX .x file in any of its encodings: text, binary and the
// zlib-compressed forms of both. The text and binary forms come out as one
// token stream, so a single parser reads templates and data objects; binary
// integer and float lists are handed out one value at a time, or in bulk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/guid.h"

namespace platform::d3dx9::xfile {

enum class token_kind_t : uint8_t {
  end,
  name,
  string,
  integer,
  real,
  guid,
  lbrace,
  rbrace,
  lbracket,
  rbracket,
  comma,
  semicolon,
  dot,
  bad,
};

struct token_t {
  token_kind_t kind = token_kind_t::end;
  uint32_t where = 0;     // line (text) or byte offset (binary)
  std::string_view text;  // name and string tokens
  int64_t integer = 0;    // integer tokens
  double real = 0.0;      // real tokens (integers too, for convenience)
  GUID guid{};
};

// The 16-byte header: "xof ", version, format ("txt ", "bin ", "tzip",
// "bzip") and float size ("0032" or "0064").
struct header_t {
  bool binary = false;
  bool compressed = false;
  bool doubles = false;
};

// Checks the header; false with `error` set for anything unsupported.
bool ReadHeader(const uint8_t* data, size_t size, header_t* header, std::string* error);

// Inflates the body of a compressed file (after the header): a DWORD total
// size, then chunks of {WORD unpacked size, WORD packed size, "CK", raw
// deflate data}, each chunk primed with the previous output as dictionary.
bool InflateBody(const uint8_t* body, size_t size, std::vector<uint8_t>* out, std::string* error);

class lexer_t {
 public:
  // `data` is the token stream after the header (text or binary).
  lexer_t(const uint8_t* data, size_t size, bool binary, bool doubles);

  token_t next();
  const token_t& peek();
  bool binary() const { return binary_; }
  // Bytes not yet read: an upper bound on the values still to come.
  size_t remaining() const { return size_ - pos_; }
  // Where the next token starts: a line or a byte offset.
  uint32_t where() const;
  // Binary integer (or, with `real`, float) lists: how many values of the
  // list being read can be taken in bulk right now (none while a token waits
  // in peek or another kind of list is open), where they start, and taking
  // them. Values are 4 bytes, or 8 for floats of a "0064" file.
  size_t list_run(bool real) const {
    return !has_peek_ && list_left_ > 0 && list_real_ == real ? list_left_ : 0;
  }
  const uint8_t* list_data() const { return data_ + pos_; }
  void list_take(size_t count) {
    pos_ += count * (list_real_ && doubles_ ? 8 : 4);
    list_left_ -= static_cast<uint32_t>(count);
  }
  bool doubles() const { return doubles_; }
  const std::string& error() const { return error_; }
  // Where the bad token starts (line or byte offset), once error() is set.
  uint32_t error_where() const { return error_where_; }

 private:
  token_t lex();
  token_t lex_text();
  token_t lex_binary();
  token_t fail(const char* message);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t line_ = 1;
  uint32_t start_ = 0;  // where the token being read starts
  uint32_t error_where_ = 0;
  bool binary_;
  bool doubles_;
  // Binary lists still being handed out.
  uint32_t list_left_ = 0;
  bool list_real_ = false;
  bool has_peek_ = false;
  token_t peeked_;
  std::string error_;
};

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces).
bool ParseGuid(std::string_view text, GUID* guid);

}  // namespace platform::d3dx9::xfile
