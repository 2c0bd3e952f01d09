/*
 * Splits a cp932 text into tokens for a derived parser and reports errors with their line.
 * ParseText keeps one copy of the text whole and cuts tokens in place in a second; since both have
 * the same layout, a token's offset in the cut copy finds its line in the whole one. It fetches
 * the first token, then hands control to the virtual Parse, which pulls the rest through NextToken
 * and the typed Take and Optional readers. Comments are dropped on the way. Tokens point into the
 * cut copy and are valid only until Parse returns.
 */
#include "field/text_loader.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/mbcs.h"
#include "plib/file_load.h"
#include "plib/log.h"

namespace {

constexpr WORD kCodePage = 932;

// Moves by whole characters, so the second byte of a two-byte character, which can equal an ASCII
// character, is never tested as a separator or quote.
char* step(char* p) { return const_cast<char*>(CharNextExA(kCodePage, p, 0)); }

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Two-byte characters must match exactly: their second byte may look like a letter, and folding it
// would make different characters equal. The final test is true only if both strings end together.
bool EqualIgnoringCase(const char* a, const char* b) {
  while (*a && *b) {
    if (IsCp932LeadByte(static_cast<unsigned char>(*a)) && a[1]) {
      if (a[0] != b[0] || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (fold(*a) != fold(*b)) return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

namespace {

// Where the line holding `offset` ends: the offset of its break, or `length`
// when no break follows.
size_t line_break_after(const char* text, size_t length, size_t offset) {
  while (offset < length && text[offset] != '\r' && text[offset] != '\n') ++offset;
  return offset;
}

}  // namespace

// A word's position is the number LookupExtendKeyword returns, so inserting or moving an entry
// renumbers those after it.
const char* const ExtendKeywordTable[kExtendKeywordCount] = {
    "@texture",
    "@material",
    "@blend",
    "none",
    "copy",
    "alpha",
    "add",
    "sub",
    "anti",
    "alpha2",
    "alpha3",
    "mask",
    "copym",
    "copya",
    "multi",
    "step",
    "alpha0",
    "add0",
    "@layer",
    "@zenable",
    "true",
    "false",
    "usew",
    "@zwrite",
    "only",
    "@cull",
    "cw",
    "ccw",
    "cw_ccw",
    "ccw_cw",
    "@poket",
    "@clip",
    "@trans",
    "@water",
    "@reflect",
    "@reflect_caster",
    "@bump",
    "@bumpmap",
    "@cubemap",
    "@normalmap",
    "@multi",
    "@scroll",
    "@anime",
    "@caster",
    "@receiver",
    "@zbias",
    "@trace",
    "@effect_only",
    "@normal_light",
    "@fog_disable",
    "@light_disable",
    "@title",
    "@bg_image",
    "@bg_color",
    "@bg_form",
    "flat",
    "pipe",
    "sphere",
    "landscape",
    "@sky",
    "@camera",
    "@camera_pos",
    "@camera_axis",
    "@camera_angle",
    "@camera_zoom",
    "@camera_speed",
    "@camera_offset",
    "@perspective",
    "@light",
    "@light_diffuse",
    "@light_specular",
    "@light_ambient",
    "@light_dir",
    "@ambient",
    "@specular",
    "@fog",
    "@shadow",
    "@shadowmap",
    "@glare",
};

int LookupExtendKeyword(const char* token) {
  if (!token) return kKwNoKeyword;
  for (int i = 0; i < kExtendKeywordCount; ++i)
    if (EqualIgnoringCase(token, ExtendKeywordTable[i])) return i;
  return kKwNoKeyword;
}

CTextLoader::CTextLoader(const char* loader_name) : loader_name_(loader_name ? loader_name : "") {}

CTextLoader::~CTextLoader() = default;

void CTextLoader::Report(const char* text) { LogPrintf("%s", text); }

const char* CTextLoader::Separators() const { return ", \t\r\n"; }

bool CTextLoader::IsComment(const char* token) const { return token && token[0] == '/' && token[1] == '/'; }

bool CTextLoader::IsDirective(const char* token) const { return token && token[0] == '@'; }

// Only the first character is judged: "12ab" counts as a number and ToInt reads 12 from it.
bool CTextLoader::IsNumber(const char* token) const {
  return token && ((token[0] >= '0' && token[0] <= '9') || token[0] == '+' || token[0] == '-');
}

bool CTextLoader::IsDecimal(const char* token) const { return IsNumber(token) || (token && token[0] == '.'); }

bool CTextLoader::LoadFile(const char* path) {
  loaded_file_t file = LoadFileOwned(path);
  if (!file || file.size() == 0) return false;
  // Stored before parsing because Error prints it.
  path_ = path;
  return ParseText(file.data(), file.size());
}

bool CTextLoader::ParseText(const void* bytes, size_t size) {
  const char* source = static_cast<const char*>(bytes);
  text_.assign(source, source + size);
  text_.push_back('\0');
  text_.push_back('\0');
  // A zero byte inside the file ends the text for the tokenizer and the
  // line counts alike.
  length_ = std::strlen(text_.data());
  // Cut writes terminators into this copy; text_ must stay unchanged for the comment and line
  // searches.
  work_ = text_;
  pushed_back_ = false;
  position_ = nullptr;
  // The first token is already current when Parse starts and is passed as its argument, so the
  // first NextToken call returns the second token.
  current_ = Cut(work_.data());
  SkipComments();
  const bool result = Parse(current_);
  current_ = nullptr;
  position_ = nullptr;
  // Swapping with an empty vector frees the memory, so Parse has to copy any token text it wants
  // to keep.
  std::vector<char>().swap(work_);
  return result;
}

// A null start continues after the last token; any other start moves the scan there. Null is
// returned once no token is left.
char* CTextLoader::Cut(char* start) {
  char* p = start ? start : position_;
  if (!p) return nullptr;
  const char* separators = Separators();
  auto separator = [separators](char c) { return c != '\0' && std::strchr(separators, c) != nullptr; };
  while (separator(*p)) p = step(p);
  if (*p == '\0') {
    position_ = nullptr;
    return nullptr;
  }
  char* token = p;
  // Quotes keep separators inside a token: "a b",c gives a b and then c. An empty pair gives an
  // empty token, not null, and a missing closing quote takes the rest of the text.
  if (*p == '"') {
    token = p + 1;
    char* q = token;
    while (*q != '\0' && *q != '"') q = step(q);
    if (*q == '\0') {
      position_ = q;
    } else {
      *q = '\0';
      position_ = q + 1;
    }
    return token;
  }
  char* q = p;
  while (*q != '\0' && !separator(*q)) q = step(q);
  if (*q == '\0') {
    // Staying on the terminator makes the next call return null instead of running past the end.
    position_ = q;
  } else {
    *q = '\0';
    position_ = q + 1;
  }
  return token;
}

void CTextLoader::SkipComments() {
  while (current_ && IsComment(current_)) {
    const size_t offset = static_cast<size_t>(current_ - work_.data());
    // The break is looked up in text_ because Cut may have overwritten it in work_. For "//x"
    // followed by a newline and "foo", the token starts at 0, the break is at 3 and scanning
    // resumes at 4.
    const size_t end = line_break_after(text_.data(), length_, offset);
    if (end >= length_) {
      current_ = nullptr;
      position_ = nullptr;
      return;
    }
    const size_t next = end + (text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
    current_ = Cut(work_.data() + next);
  }
}

// Push-back is a single flag, so only the latest token can be returned again.
const char* CTextLoader::NextToken() {
  if (pushed_back_) {
    pushed_back_ = false;
    return current_;
  }
  current_ = Cut(nullptr);
  SkipComments();
  return current_;
}

int CTextLoader::CurrentLine() const {
  // A break ends the line it closes; "\r\n" counts once. Without a current
  // token the last line of the text is meant, a closing break opening none.
  size_t limit = length_;
  if (current_ && !work_.empty()) {
    limit = static_cast<size_t>(current_ - work_.data());
  } else if (limit > 0 && (text_[limit - 1] == '\n' || text_[limit - 1] == '\r')) {
    // For two lines that both end in a break, dropping the last break leaves one to count, and the
    // answer is 2.
    limit -= (limit >= 2 && text_[limit - 2] == '\r' && text_[limit - 1] == '\n') ? 2 : 1;
  }
  int line = 1;
  for (size_t i = 0; i < limit; ++i) {
    if (text_[i] == '\n') {
      ++line;
    } else if (text_[i] == '\r') {
      ++line;
      if (i + 1 < limit && text_[i + 1] == '\n') ++i;
    }
  }
  return line;
}

// The line is that of the current token, so report before reading on. An overlong message is cut
// to fit the buffers.
void CTextLoader::Error(const char* format, ...) {
  char line[8192];
  const int prefix = std::snprintf(line, sizeof line, "%s: error: file(%s): line(%d): ", loader_name_.c_str(),
                                   path_.c_str(), CurrentLine());
  char message[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (prefix >= 0 && static_cast<size_t>(prefix) < sizeof line)
    std::snprintf(line + prefix, sizeof line - static_cast<size_t>(prefix), "%s", message);
  Report(line);
}

// Values beyond int are clamped, so 3000000000 gives INT_MAX.
int CTextLoader::ToInt(const char* token) {
  const long value = std::strtol(token, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float CTextLoader::ToFloat(const char* token) { return static_cast<float>(std::strtod(token, nullptr)); }

// On failure the token is used up and *out is left unchanged; the token stays current, so an Error
// call names its line.
bool CTextLoader::TakeInt(int* out) {
  const char* token = NextToken();
  if (!IsNumber(token)) return false;
  *out = ToInt(token);
  return true;
}

bool CTextLoader::TakeFloat(float* out) {
  const char* token = NextToken();
  if (!IsDecimal(token)) return false;
  *out = ToFloat(token);
  return true;
}

const char* CTextLoader::TakeName() {
  const char* token = NextToken();
  return token && !IsDirective(token) ? token : nullptr;
}

// A directive means the value was left out; it is pushed back for the caller's next read. A token
// that is neither directive nor number is bad and is not pushed back. *out changes only on taken.
CTextLoader::optional_t CTextLoader::OptionalInt(int* out) {
  const char* token = NextToken();
  if (!token) return optional_t::absent;
  if (IsDirective(token)) {
    PushBack();
    return optional_t::absent;
  }
  if (!IsNumber(token)) return optional_t::bad;
  *out = ToInt(token);
  return optional_t::taken;
}

CTextLoader::optional_t CTextLoader::OptionalFloat(float* out) {
  const char* token = NextToken();
  if (!token) return optional_t::absent;
  if (IsDirective(token)) {
    PushBack();
    return optional_t::absent;
  }
  // Unlike OptionalInt, this accepts a leading point, as in ".5".
  if (!IsDecimal(token)) return optional_t::bad;
  *out = ToFloat(token);
  return optional_t::taken;
}
