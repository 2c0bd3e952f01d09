/*
 * Turns the bytes of a .x file into templates and a tree of objects with packed member data, and
 * reads that data back in order. parse() checks the header, inflates a compressed body and hands a
 * lexer to parser_t, whose run() walks the top level: templates go into the caller's set, and data
 * objects are decoded against the template their type name finds there. Order matters, as a
 * template must precede its users and an object the references to it. Failures travel up as false
 * or null, while the parser keeps the message and position for run() to format.
 */
#include "platform/d3dx9/backend/xfile_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3dx9/backend/xfile_lexer.h"

namespace platform::d3dx9::xfile {
namespace {

// Limits nested objects and nested templates separately, as parse_object() starts its members at
// depth 0 again. Depths 0 to 64 pass and 65 fails, which bounds the recursion on the stack
// whatever the input holds.
constexpr int kMaxDepth = 64;

// Names match exactly, case included. A result of none tells parse_template() to look the name up
// as a template instead.
primitive_t primitive_named(std::string_view name) {
  if (name == "WORD") return primitive_t::word;
  if (name == "DWORD") return primitive_t::dword;
  if (name == "SWORD") return primitive_t::sword;
  if (name == "SDWORD") return primitive_t::sdword;
  if (name == "FLOAT") return primitive_t::float32;
  if (name == "DOUBLE") return primitive_t::float64;
  if (name == "CHAR") return primitive_t::char8;
  if (name == "UCHAR" || name == "BYTE") return primitive_t::uchar;
  if (name == "STRING" || name == "CSTRING" || name == "UNICODE" || name == "LPSTR")
    return primitive_t::string;
  return primitive_t::none;
}

// The types whose value may serve as an array size; parse_template() refuses reals, strings and
// nested templates there.
bool is_integer(primitive_t p) {
  return p == primitive_t::word || p == primitive_t::dword || p == primitive_t::sword ||
         p == primitive_t::sdword || p == primitive_t::char8 || p == primitive_t::uchar;
}

void put(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

class parser_t {
 public:
  // The step budget is fixed here, before anything is read: with remaining() at 1000 it is 16 *
  // 1000 + 4096 = 20096. A null `document` means that templates alone are accepted.
  parser_t(lexer_t& lexer, template_set_t& templates, document_t* document)
      : lex_(lexer),
        templates_(templates),
        doc_(document),
        step_budget_(16 * uint64_t{lexer.remaining()} + 4096) {}

  // Each break other than the one at the end of the data has left a message, so an empty message_
  // after the loop means success. Templates and objects taken in before a failure stay in the set
  // and the document.
  bool run(std::string* error) {
    for (;;) {
      skip_separators();
      const token_t& t = lex_.peek();
      if (t.kind == token_kind_t::end) break;
      if (t.kind == token_kind_t::name && t.text == "template") {
        lex_.next();
        if (!parse_template()) break;
      } else if (t.kind == token_kind_t::name) {
        if (!doc_) {
          fail("data object where only templates may stand");
          break;
        }
        auto object = parse_object(0);
        if (!object) break;
        doc_->objects.push_back(std::move(object));
      } else {
        fail("unexpected token");
        break;
      }
    }
    if (message_.empty()) return true;
    *error = (lex_.binary() ? "offset " : "line ") + std::to_string(where_) + ": " + message_;
    return false;
  }

 private:
  // Keeps the first message. fail_at() relies on this: it sets its own text and then calls here
  // for the lexer's errors and the false result.
  bool fail(const char* message) {
    if (message_.empty()) {
      // A lexer failure explains itself better than the parser's guess, and
      // names the bad token's place.
      message_ = lex_.error().empty() ? message : lex_.error();
      where_ = lex_.error().empty() ? lex_.where() : lex_.error_where();
    }
    return false;
  }

  // A failure at a token already read.
  bool fail_at(const token_t& t, const char* message) {
    // The token is already consumed, so its own position is used rather than the lexer's present
    // one. With message_ set, the fail() below changes nothing; with a lexer error pending, it
    // reports that instead.
    if (message_.empty() && lex_.error().empty()) {
      message_ = message;
      where_ = t.where;
    }
    return fail(message);
  }

  // Consumes one token whether or not it matches, so a caller can't try it as something else
  // afterwards. `out` is filled on success alone.
  bool expect(token_kind_t kind, const char* message, token_t* out = nullptr) {
    token_t t = lex_.next();
    if (t.kind != kind) {
      where_ = lex_.error().empty() ? t.where : lex_.error_where();
      message_ = lex_.error().empty() ? message : lex_.error();
      return false;
    }
    if (out) *out = t;
    return true;
  }

  // Between values, commas and semicolons are mere spacing, so "1;2;3;;" and "1,2,3" read alike.
  // parse_template() doesn't use this: there the semicolon after a member is required.
  void skip_separators() {
    for (;;) {
      const token_kind_t k = lex_.peek().kind;
      if (k != token_kind_t::comma && k != token_kind_t::semicolon) return;
      lex_.next();
    }
  }

  // Builds the template aside and adds it once its closing brace is read. Member types are looked
  // up among the templates already added, so a definition can't contain itself and the nesting of
  // types has no cycles.
  bool parse_template() {
    token_t name;
    if (!expect(token_kind_t::name, "template without a name", &name)) return false;
    auto t = std::make_shared<template_t>();
    t->name = std::string(name.text);
    if (!expect(token_kind_t::lbrace, "'{' expected after the template name")) return false;
    token_t guid;
    if (!expect(token_kind_t::guid, "template without a GUID", &guid)) return false;
    t->guid = guid.guid;
    for (;;) {
      token_t tok = lex_.next();
      if (tok.kind == token_kind_t::rbrace) break;
      if (tok.kind == token_kind_t::lbracket) {
        // Restrictions or "...": either way children are allowed.
        t->open = true;
        // What stands between the brackets is read past and not kept. The test for end and bad
        // tokens stops the loop on a file cut off here.
        for (;;) {
          const token_t r = lex_.next();
          if (r.kind == token_kind_t::rbracket) break;
          if (r.kind == token_kind_t::end || r.kind == token_kind_t::bad)
            return fail("unterminated template restriction");
        }
        continue;
      }
      if (tok.kind != token_kind_t::name) return fail_at(tok, "bad template member");
      member_t m;
      const bool array = tok.text == "array";
      if (array) {
        tok = lex_.next();
        if (tok.kind != token_kind_t::name) return fail("array without a type");
      }
      m.primitive = primitive_named(tok.text);
      if (m.primitive == primitive_t::none) {
        m.type = templates_.Find(tok.text);
        if (!m.type) return fail("unknown template in a member");
      }
      token_t member_name;
      if (!expect(token_kind_t::name, "member without a name", &member_name)) return false;
      m.name = std::string(member_name.text);
      // One pass per bracket pair: "[3][4]" gives two dimensions, which read_members() multiplies
      // to 12 values.
      while (array && lex_.peek().kind == token_kind_t::lbracket) {
        lex_.next();
        const token_t d = lex_.next();
        dimension_t dim;
        if (d.kind == token_kind_t::integer && d.integer >= 0 && d.integer <= 0xFFFFFFFF) {
          dim.fixed = static_cast<uint32_t>(d.integer);
        } else if (d.kind == token_kind_t::name) {
          // A size can name just the members already pushed, so read_members() has the value by
          // the time it needs it. It must be a single integer, as an array has no one value to
          // offer. There is no break, so the last of several equal names wins.
          for (size_t i = 0; i < t->members.size(); ++i)
            if (t->members[i].name == d.text && t->members[i].dims.empty() &&
                is_integer(t->members[i].primitive))
              dim.member = static_cast<int>(i);
          if (dim.member < 0) return fail("array size names no earlier integer member");
        } else {
          return fail("bad array size");
        }
        m.dims.push_back(dim);
        if (!expect(token_kind_t::rbracket, "']' expected")) return false;
      }
      if (array && m.dims.empty()) return fail("array without a size");
      if (!expect(token_kind_t::semicolon, "';' expected after a member")) return false;
      t->members.push_back(std::move(m));
    }
    templates_.Add(std::move(t));
    return true;
  }

  // Values of the members of `t`, appended to `out`.
  bool read_members(const template_t& t, std::vector<uint8_t>& out, int depth) {
    if (depth > kMaxDepth) return fail("templates nested too deeply");
    // values[i] holds the integer read for member i, where later array sizes look it up. The stack
    // array spares a heap allocation for each nested element; templates of more than 64 members
    // use the vector.
    int64_t counts[64];
    const size_t member_count = t.members.size();
    std::vector<int64_t> spill;
    int64_t* values = counts;
    if (member_count > 64) {
      spill.resize(member_count);
      values = spill.data();
    }
    for (size_t i = 0; i < member_count; ++i) {
      const member_t& m = t.members[i];
      uint64_t count = 1;
      // A member without dimensions keeps a count of 1. A size held by a member is cut to 32 bits,
      // so a stored -1 counts as 4294967295. The test follows each factor so that the product is
      // bounded before the next multiplication.
      for (const dimension_t& d : m.dims) {
        const uint64_t n = d.member >= 0 ? static_cast<uint64_t>(values[d.member]) & 0xFFFFFFFFu : d.fixed;
        count *= n;
        if (count > lex_.remaining()) return fail("count beyond the data");
      }
      // Elements without members consume no input, so the data itself would not limit their
      // number. A count of zero passes.
      if (!m.dims.empty() && m.type && m.type->members.empty() && count > 0)
        return fail("array of an empty template");
      // Templates of templates can repeat without reading anything; the
      // budget keeps any document's work in proportion to its size.
      steps_ += count;
      if (steps_ > step_budget_) return fail("arrays larger than the data");
      int64_t last = 0;
      if (!m.type) {
        if (!read_values(m.primitive, count, out, &last)) return false;
      } else if (const primitive_t flat = flat_primitive(*m.type);
                 flat != primitive_t::none && depth < kMaxDepth) {
        // Vectors, coordinates and colours: one run of values (the steps
        // each element's members would have taken are counted all at once).
        const uint64_t per = m.type->members.size();
        steps_ += count * per;
        if (steps_ > step_budget_) return fail("arrays larger than the data");
        int64_t unused = 0;
        if (!read_values(flat, count * per, out, &unused)) return false;
      } else {
        for (uint64_t k = 0; k < count; ++k)
          if (!read_members(*m.type, out, depth + 1)) return false;
      }
      // Stays 0 for reals, strings and nested templates, none of which parse_template() accepts as
      // a size.
      values[i] = last;
    }
    return true;
  }

  // The primitive of a template made only of single values of one
  // primitive (Vector, Coords2d, ColorRGBA), else none.
  static primitive_t flat_primitive(const template_t& t) {
    // A flat template packs to the same bytes as a plain array of its primitive, which is what
    // lets read_members() merge the elements. Three FLOATs qualify; a mix such as DWORD and WORD,
    // or a member that is an array, does not.
    if (t.members.empty()) return primitive_t::none;
    const primitive_t p = t.members[0].primitive;
    for (const member_t& m : t.members)
      if (m.type || !m.dims.empty() || m.primitive != p) return primitive_t::none;
    return p == primitive_t::string ? primitive_t::none : p;
  }

  // `count` values of one primitive. Runs of a binary list are copied in
  // bulk; anything else goes value by value. `last` gets the last integer.
  bool read_values(primitive_t p, uint64_t count, std::vector<uint8_t>& out, int64_t* last) {
    const bool real = p == primitive_t::float32 || p == primitive_t::float64;
    while (count > 0) {
      // Strings, and input with no list run to offer, go through read_value() one at a time; the
      // next pass asks for a run again.
      const size_t run = p == primitive_t::string ? 0 : lex_.list_run(real);
      if (run == 0) {
        if (!read_value(p, out, last)) return false;
        --count;
        continue;
      }
      // A run may go on past this member, so no more than `count` is taken. With 3, 0, 1, 2 in one
      // integer list, a MeshFace takes the 3 as its count and leaves 0, 1, 2 for its index array.
      const size_t n = static_cast<size_t>(std::min<uint64_t>(run, count));
      append_run(p, lex_.list_data(), n, out, last);
      lex_.list_take(n);
      count -= n;
    }
    return true;
  }

  // `n` list values at `src` (4-byte integers, or floats of the file's size)
  // packed as primitive `p`.
  void append_run(primitive_t p, const uint8_t* src, size_t n, std::vector<uint8_t>& out, int64_t* last) {
    static_assert(std::endian::native == std::endian::little, "packed data is little-endian");
    const size_t start = out.size();
    switch (p) {
      case primitive_t::float32:
        out.resize(start + n * 4);
        if (!lex_.doubles()) {
          std::memcpy(out.data() + start, src, n * 4);
        } else {
          // memcpy reads each double without requiring the list to be aligned in memory.
          for (size_t i = 0; i < n; ++i) {
            double d;
            std::memcpy(&d, src + i * 8, 8);
            const float f = static_cast<float>(d);
            std::memcpy(out.data() + start + i * 4, &f, 4);
          }
        }
        return;
      case primitive_t::float64:
        out.resize(start + n * 8);
        if (lex_.doubles()) {
          std::memcpy(out.data() + start, src, n * 8);
        } else {
          for (size_t i = 0; i < n; ++i) {
            float f;
            std::memcpy(&f, src + i * 4, 4);
            const double d = f;
            std::memcpy(out.data() + start + i * 8, &d, 8);
          }
        }
        return;
      default:
        break;
    }
    // read_values() passes at least one value, so n - 1 is a valid index. Going through uint32_t
    // turns a stored -1 into 4294967295, while read_value() keeps the token's sign; the 32-bit
    // mask in read_members() makes both give the same count.
    uint32_t v = 0;
    std::memcpy(&v, src + (n - 1) * 4, 4);
    *last = v;
    switch (p) {
      case primitive_t::word:
      case primitive_t::sword:
        out.resize(start + n * 2);
        // The low bytes come first in each 4-byte value, so 0x00012345 is packed as 45 23 and its
        // upper half is dropped.
        for (size_t i = 0; i < n; ++i) std::memcpy(out.data() + start + i * 2, src + i * 4, 2);
        break;
      case primitive_t::char8:
      case primitive_t::uchar:
        out.resize(start + n);
        for (size_t i = 0; i < n; ++i) out[start + i] = src[i * 4];
        break;
      default:
        out.resize(start + n * 4);
        std::memcpy(out.data() + start, src, n * 4);
        break;
    }
  }

  // Must pack a value exactly as append_run() does, since the values of one array can pass through
  // both.
  bool read_value(primitive_t p, std::vector<uint8_t>& out, int64_t* value) {
    skip_separators();
    const token_t t = lex_.next();
    if (p == primitive_t::string) {
      if (t.kind != token_kind_t::string) return fail_at(t, "string expected");
      // data_cursor_t::string() finds the length by the zero added here. An empty string packs to
      // that single byte.
      put(out, t.text.data(), t.text.size());
      out.push_back(0);
      return true;
    }
    if (p == primitive_t::float32 || p == primitive_t::float64) {
      // An integer token may stand for a real, so "1" is as good as "1.0"; t.real supplies the
      // value for both kinds.
      if (t.kind != token_kind_t::real && t.kind != token_kind_t::integer)
        return fail_at(t, "number expected");
      if (p == primitive_t::float32) {
        const float f = static_cast<float>(t.real);
        put(out, &f, 4);
      } else {
        put(out, &t.real, 8);
      }
      return true;
    }
    if (t.kind != token_kind_t::integer) return fail_at(t, "integer expected");
    *value = t.integer;
    // The conversion wraps, so -1 becomes FF FF FF FF, and the shifts put the low byte first. The
    // 2-byte and 1-byte types keep just the leading bytes.
    const uint32_t v = static_cast<uint32_t>(t.integer);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    switch (p) {
      case primitive_t::word:
      case primitive_t::sword:
        put(out, bytes, 2);
        break;
      case primitive_t::char8:
      case primitive_t::uchar:
        put(out, bytes, 1);
        break;
      default:
        put(out, bytes, 4);
        break;
    }
    return true;
  }

  // The caller has already peeked a name, so the first token is the type. The object is returned
  // whole or not at all: on failure the unique_ptr frees what was built, children included.
  std::unique_ptr<object_t> parse_object(int depth) {
    if (depth > kMaxDepth) {
      fail("objects nested too deeply");
      return nullptr;
    }
    const token_t type_name = lex_.next();
    auto object = std::make_unique<object_t>();
    object->where = type_name.where;
    object->type = templates_.Find(type_name.text);
    if (!object->type) {
      where_ = type_name.where;
      message_ = "unknown template \"" + std::string(type_name.text) + "\"";
      return nullptr;
    }
    if (lex_.peek().kind == token_kind_t::name) object->name = std::string(lex_.next().text);
    if (lex_.peek().kind == token_kind_t::guid) object->id = lex_.next().guid;
    if (!expect(token_kind_t::lbrace, "'{' expected")) return nullptr;
    // A GUID may stand on either side of the brace; if both are there, this later one replaces the
    // first.
    if (lex_.peek().kind == token_kind_t::guid) object->id = lex_.next().guid;
    // Members have no names in the data, so they are read strictly in template order. Whatever
    // follows them up to the closing brace is taken as a child.
    if (!read_members(*object->type, object->data, 0)) return nullptr;
    for (;;) {
      skip_separators();
      const token_t& t = lex_.peek();
      if (t.kind == token_kind_t::rbrace) {
        lex_.next();
        break;
      }
      if (t.kind == token_kind_t::lbrace) {
        lex_.next();
        auto ref = parse_reference();
        if (!ref) return nullptr;
        object->children.push_back(std::move(ref));
      } else if (t.kind == token_kind_t::name) {
        auto child = parse_object(depth + 1);
        if (!child) return nullptr;
        object->children.push_back(std::move(child));
      } else {
        fail(t.kind == token_kind_t::end ? "'}' missing at the end of the data"
                                         : "unexpected token in an object");
        return nullptr;
      }
    }
    // Done after the closing brace, so a reference inside an object can't find that object and
    // references form no cycles. The raw pointer survives moves of the unique_ptr, as the object
    // stays where it is on the heap. A repeated name leads to the latest object.
    if (doc_ && !object->name.empty()) doc_->by_name[object->name] = object.get();
    return object;
  }

  // "{ name }", "{ <guid> }" or "{ name <guid> }", the brace already read.
  std::unique_ptr<object_t> parse_reference() {
    const uint32_t where = lex_.where();
    std::string name;
    GUID id{};
    bool has_id = false;
    if (lex_.peek().kind == token_kind_t::name) name = std::string(lex_.next().text);
    if (lex_.peek().kind == token_kind_t::guid) {
      id = lex_.next().guid;
      has_id = true;
    }
    if (!expect(token_kind_t::rbrace, "'}' expected after a reference")) return nullptr;
    const object_t* target = nullptr;
    // When both are given the name decides and the GUID is not compared. Names also reach nested
    // objects, while a GUID is sought among the finished top-level ones, the last match winning.
    // Empty braces find no target and fail.
    if (!name.empty()) {
      auto it = doc_->by_name.find(name);
      if (it != doc_->by_name.end()) target = it->second;
    } else if (has_id) {
      for (const auto& o : doc_->objects)
        if (o->id == id) target = o.get();
    }
    if (!target) {
      where_ = where;
      message_ = "reference to an unknown object \"" + name + "\"";
      return nullptr;
    }
    auto ref = std::make_unique<object_t>();
    ref->type = target->type;
    ref->name = target->name;
    ref->id = target->id;
    ref->where = where;
    ref->reference = target;
    return ref;
  }

  lexer_t& lex_;
  template_set_t& templates_;
  document_t* doc_;
  std::string message_;
  uint32_t where_ = 0;
  // Limit for steps_, which adds up over the whole document and is not reset between objects.
  uint64_t step_budget_;
  uint64_t steps_ = 0;
};

bool parse(const void* data, size_t size, template_set_t* templates, document_t* document,
           std::string* error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  header_t header;
  if (!bytes || !ReadHeader(bytes, size, &header, error)) {
    if (!bytes) *error = "no data";
    return false;
  }
  // Declared before the lexer so that the inflated bytes outlive it, as the lexer is given a
  // pointer to them.
  std::vector<uint8_t> inflated;
  // The header takes 16 bytes, as in "xof 0303txt 0032". It stays uncompressed, so inflating
  // starts behind it.
  const uint8_t* body = bytes + 16;
  size_t body_size = size - 16;
  if (header.compressed) {
    if (!InflateBody(body, body_size, &inflated, error)) return false;
    body = inflated.data();
    body_size = inflated.size();
  }
  // Set before parsing, so that positions can be interpreted even when run() fails.
  if (document) document->binary = header.binary;
  lexer_t lexer(body, body_size, header.binary, header.doubles);
  parser_t parser(lexer, *templates, document);
  return parser.run(error);
}

}  // namespace

// Passing no document makes run() refuse the first data object it meets.
bool template_set_t::Register(const void* data, size_t size, std::string* error) {
  return parse(data, size, this, nullptr, error);
}

// A repeated name replaces the entry. Members and objects that hold the earlier template share its
// ownership and go on using it.
void template_set_t::Add(std::shared_ptr<const template_t> t) {
  const std::string name = t->name;
  by_name_[name] = std::move(t);
}

// Compares names exactly and gives null when there is none, which the parser turns into its
// "unknown template" errors.
std::shared_ptr<const template_t> template_set_t::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

// Scans the whole set, as the map is keyed by name. If two names share a GUID, which one is found
// depends on the map's order.
std::shared_ptr<const template_t> template_set_t::Find(const GUID& guid) const {
  for (const auto& [name, t] : by_name_)
    if (t->guid == guid) return t;
  return nullptr;
}

bool ParseDocument(const void* data, size_t size, template_set_t* templates, document_t* document,
                   std::string* error) {
  return parse(data, size, templates, document, error);
}

// pos_ never exceeds size_, so the subtraction can't wrap, whereas pos_ + bytes could for a huge
// `bytes`. A failed call leaves the position where it was.
bool data_cursor_t::skip(size_t bytes) {
  if (!ok_ || bytes > size_ - pos_) return ok_ = false;
  pos_ += bytes;
  return true;
}

// Put together byte by byte, so neither alignment nor host byte order matters: 02 01 00 00 gives
// 258.
bool data_cursor_t::dword(uint32_t* value) {
  if (!ok_ || size_ - pos_ < 4) return ok_ = false;
  const uint8_t* p = data_ + pos_;
  *value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  pos_ += 4;
  return true;
}

bool data_cursor_t::word(uint16_t* value) {
  if (!ok_ || size_ - pos_ < 2) return ok_ = false;
  *value = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return true;
}

bool data_cursor_t::real(float* value) { return reals(value, 1); }

// Dividing what is left avoids an overflow in count * 4. With 10 bytes left, 2 floats pass and 3
// fail without any being copied.
bool data_cursor_t::reals(float* values, size_t count) {
  if (!ok_ || count > (size_ - pos_) / 4) return ok_ = false;
  std::memcpy(values, data_ + pos_, count * 4);
  pos_ += count * 4;
  return true;
}

// The view points into the cursor's buffer, so it is valid no longer than the object's data. For
// "Bob" the length is 3 and the position moves 4, past the zero. Without a zero in the remaining
// bytes the read fails.
bool data_cursor_t::string(std::string_view* value) {
  if (!ok_) return false;
  const void* zero = std::memchr(data_ + pos_, 0, size_ - pos_);
  if (!zero) return ok_ = false;
  const size_t length = static_cast<const uint8_t*>(zero) - (data_ + pos_);
  *value = std::string_view(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length + 1;
  return true;
}

}  // namespace platform::d3dx9::xfile
