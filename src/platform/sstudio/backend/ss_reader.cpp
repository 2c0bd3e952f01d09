// The project, anime-pack and cell-map XML readers over tinyxml2.
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/sstudio/ss_project.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Turns a missing element and an element without text into the same empty string, so the readers
// below can pass the result to strcmp and strtod without testing for null. The text belongs to the
// XMLDocument and lives only as long as it does.
const char* text_of(const XMLElement* e) {
  const char* t = e ? e->GetText() : nullptr;
  return t ? t : "";
}

// A missing parent, a missing child and an empty child all give an empty string. This lets callers
// pass on an optional section without checking that it exists.
std::string string_of(const XMLElement* parent, const char* name) {
  return text_of(parent ? parent->FirstChildElement(name) : nullptr);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool blank_text(const char* text) {
  while (blank(*text)) ++text;
  return *text == '\0';
}

// The values a reader refused in one file and replaced by their defaults:
// how many, and the first with where it stands and why.
struct notes_t {
  // Goes on counting after the first refusal, although only that one is described in `first`.
  int32_t refused = 0;
  std::string first;

  // `e` holds the text (in its attribute `attribute` when given).
  void refuse(const XMLElement* e, const char* attribute, const char* text, const char* why) {
    // The count rises even when the description is skipped, so summary() can give the total while
    // the text stays one line long.
    if (refused++ > 0) return;
    first = "line " + std::to_string(e->GetLineNum()) + ", " + clipped(e->Name());
    if (attribute) first = first + " " + attribute;
    first += " \"" + clipped(text) + "\": " + why;
  }
  // At most 40 bytes of `text` on one line.
  static std::string clipped(const char* text) {
    constexpr size_t kShown = 40;
    std::string shown;
    // Tabs and line breaks become spaces, so that a value spread over several lines cannot break
    // the one-line notice. A text of 45 bytes shows its first 40 and then "...".
    for (const char* c = text; *c && shown.size() < kShown; ++c) shown += blank(*c) ? ' ' : *c;
    if (std::strlen(text) > kShown) shown += "...";
    return shown;
  }
  std::string summary() const {
    if (refused == 0) return {};
    if (refused == 1) return "1 value refused (default used): " + first;
    return std::to_string(refused) + " values refused (defaults used), the first: " + first;
  }
};

// Up to `count` numbers separated by blanks; those missing at the end keep
// their values. On anything else every value keeps its own and the text is
// noted: text after the numbers, a value out of range or not a number.
void numbers_text(notes_t& notes, const XMLElement* e, const char* attribute, const char* text, float* out,
                  int count) {
  // Numbers are gathered here first and copied out only once the whole text is accepted. Writing
  // straight to `out` would leave it half changed when a later number is refused. The size of 4
  // also caps `count`.
  float read[4] = {0, 0, 0, 0};
  const char* at = text;
  int n = 0;
  for (; n < count && n < 4; ++n) {
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise give the wrong reason below.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(at, &end);
    if (end == at) break;
    // The limit lies just under the largest float (about 3.4e38), so the cast below cannot
    // overflow. "1e999" gives infinity with ERANGE and is noted as out of range, while a literal
    // "inf" is noted as not finite.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
      notes.refuse(e, attribute, text,
                   std::isfinite(v) || errno == ERANGE ? "out of range" : "not a finite number");
      return;
    }
    read[n] = static_cast<float>(v);
    at = end;
  }
  // With count 2, "1 2 3" stops before the 3 and is refused as a whole, while "1" passes with one
  // number read. Empty text passes with n = 0 and copies nothing.
  if (!blank_text(at)) {
    notes.refuse(e, attribute, text, n == 0 ? "not a number" : "text after the number");
    return;
  }
  std::copy(read, read + n, out);
}

// The number of `e`'s text; empty text, or text refused, reads as `fallback`.
float number_text(notes_t& notes, const XMLElement* e, float fallback = 0) {
  float v = fallback;
  if (e) numbers_text(notes, e, nullptr, text_of(e), &v, 1);
  return v;
}

float number_of(notes_t& notes, const XMLElement* parent, const char* name, float fallback = 0) {
  return number_text(notes, parent ? parent->FirstChildElement(name) : nullptr, fallback);
}

// An integer of the 32-bit range (a fraction of zeros is taken too); `out`
// is left on empty or refused text.
void int_text(notes_t& notes, const XMLElement* e, const char* attribute, const char* text, int32_t& out) {
  // Empty text is no refusal: the caller's default stays and nothing is noted.
  if (blank_text(text)) return;
  errno = 0;
  char* end = nullptr;
  // Parsing as long long leaves room to see a value just outside 32 bits, such as 2147483648,
  // which the next test refuses. errno covers texts too long even for 64 bits.
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return notes.refuse(e, attribute, text, "not a number");
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return notes.refuse(e, attribute, text, "out of range");
  const char* rest = end;
  // Steps over the point and the zeros after it: "30.0" and "30." read as 30, while "30.5" stops
  // at the 5 and is refused as not whole.
  if (*rest == '.')
    while (*++rest == '0') {
    }
  if (!blank_text(rest))
    return notes.refuse(e, attribute, text, *end == '.' ? "not a whole number" : "text after the number");
  out = static_cast<int32_t>(v);
}

int32_t int_of(notes_t& notes, const XMLElement* parent, const char* name, int32_t fallback) {
  int32_t v = fallback;
  if (const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr)
    int_text(notes, e, nullptr, text_of(e), v);
  return v;
}

// "true", "false" or a number (not 0 is true).
bool bool_text(notes_t& notes, const XMLElement* e) {
  // The words are matched exactly, in lower case and without blanks around them. Other text goes
  // through number_text, so empty or refused text counts as 0 and reads as false.
  const char* text = text_of(e);
  if (std::strcmp(text, "true") == 0) return true;
  if (std::strcmp(text, "false") == 0) return false;
  return number_text(notes, e) != 0;
}

// The fallback is for a missing element only. One that is present but empty reads as false, even
// where the fallback is true.
bool bool_of(notes_t& notes, const XMLElement* parent, const char* name, bool fallback) {
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? bool_text(notes, e) : fallback;
}

// Two numbers separated by blanks ("x y"); missing ones are 0.
void pair_of(notes_t& notes, const XMLElement* parent, const char* name, float& a, float& b) {
  // Starting from zeros means that `a` and `b` are overwritten in every case: a missing element or
  // refused text gives 0 for both, and "5" gives 5 and 0.
  float v[2] = {0, 0};
  if (const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr)
    numbers_text(notes, e, nullptr, text_of(e), v, 2);
  a = v[0];
  b = v[1];
}

// The index of `text` in `names`, -1 when absent (also for "invalid").
template <size_t N>
int32_t enum_text(const char* text, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(text, names[i]) == 0) return static_cast<int32_t>(i);
  return -1;
}

template <size_t N>
int32_t enum_of(const XMLElement* parent, const char* name, const char* const (&names)[N], int32_t fallback) {
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? enum_text(text_of(e), names) : fallback;
}

// In the tables from here to kFilterModes the position of a name is the value of its enum in
// ss_project.h, so an insertion or a new order must be made in both places.
constexpr const char* kPartTypes[] = {"null", "normal", "text", "instance"};
constexpr const char* kSortModes[] = {"prio", "z"};
constexpr const char* kBoundsTypes[] = {"none", "quad", "aabb", "circle", "circle_smin", "circle_smax"};
constexpr const char* kInheritTypes[] = {"parent", "self"};
constexpr const char* kBlendTypes[] = {"mix", "mul", "add", "sub"};
constexpr const char* kInterpolations[] = {"none",   "linear",       "hermite",
                                           "bezier", "acceleration", "deceleration"};
constexpr const char* kWrapModes[] = {"clamp", "repeat", "mirror"};
constexpr const char* kFilterModes[] = {"nearest", "linear"};
// The corner order LT, RT, LB, RB fixes the index into both the vertex colours and the vertex
// offsets of a key.
constexpr const char* kCorners[] = {"LT", "RT", "LB", "RB"};

// Goes straight from text to SsColorBlendCode, whose numbers differ from SsBlendType. An enum_text
// index into kBlendTypes would therefore be the wrong code here.
int32_t color_blend_code(const char* text) {
  if (std::strcmp(text, "mix") == 0) return SsBlend_mix;
  if (std::strcmp(text, "add") == 0) return SsBlend_add;
  if (std::strcmp(text, "sub") == 0) return SsBlend_sub;
  if (std::strcmp(text, "mul") == 0) return SsBlend_mul;
  return SsBlend_none;
}

// 0xAARRGGBB as eight hexadecimal digits (or with "0x"), else as a decimal
// integer; empty or refused text is 0.
uint32_t rgba_of(notes_t& notes, const XMLElement* parent) {
  const XMLElement* e = parent ? parent->FirstChildElement("rgba") : nullptr;
  const char* text = text_of(e);
  while (blank(*text)) ++text;
  std::string_view t(text);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  if (t.empty()) return 0;
  // More than two characters are required, so a bare "0x" is not taken as a prefix. It then fails
  // as text after the number instead of leaving an empty string.
  const bool prefixed = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  const bool hex_letters = t.find_first_of("abcdefABCDEF") != std::string_view::npos;
  // The copy ends where the trimmed text ends, which gives strtoull a terminated string and lets
  // the test of `*end` below find leftovers only.
  const std::string s(prefixed ? t.substr(2) : t);
  // Eight characters are taken as hexadecimal even without letters, so "10000000" is 0x10000000,
  // while "4278190080" has ten digits and is read as decimal, giving 0xFF000000.
  const int base = prefixed || hex_letters || s.size() == 8 ? 16 : 10;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, base);
  // strtoull accepts a sign and wraps a negative number round to a large positive one, so signs
  // are refused by hand. The tests run in order, and the first that holds gives the reason.
  const char* why = end == s.c_str() || s[0] == '-' || s[0] == '+' ? "not a colour"
                    : *end != '\0'                                 ? "text after the number"
                    : errno == ERANGE || v > 0xFFFFFFFFu           ? "out of range"
                                                                   : nullptr;
  if (why) {
    notes.refuse(e, nullptr, text_of(e), why);
    return 0;
  }
  return static_cast<uint32_t>(v);
}

SsColor color_of(notes_t& notes, const XMLElement* e) {
  // Alpha is the top byte: "80FF0000" gives a = 128/255 (about 0.5), r = 1 and g = b = 0. A null
  // element gives a colour of zeros with rate 0.
  const uint32_t argb = rgba_of(notes, e);
  SsColor c;
  c.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  c.b = static_cast<float>(argb & 0xFF) / 255.0f;
  c.rate = number_of(notes, e, "rate");
  return c;
}

// Every field is assigned, with a fixed default where its element is missing, so nothing that `s`
// held before survives.
void read_settings(notes_t& notes, const XMLElement* e, SsAnimationSettings& s) {
  // A rate that is present but unreadable is refused below like one of 0.
  s.fps = e && e->FirstChildElement("fps") ? number_of(notes, e, "fps", std::nanf("")) : 30.0f;
  s.frameCount = int_of(notes, e, "frameCount", 0);
  s.canvasSize = string_of(e, "canvasSize");
  s.pivot = string_of(e, "pivot");
  s.sortMode = enum_of(e, "sortMode", kSortModes, SsSortMode_prio);
}

bool check_settings(const SsAnimationSettings& s, const std::string& owner, std::string* error) {
  // Written as a negation so that NaN fails too. read_settings stores NaN for an fps that is empty
  // or unreadable, and `s.fps <= 0` would let it through.
  if (!(s.fps > 0)) {
    if (error) *error = owner + ": fps is not above 0";
    return false;
  }
  if (s.frameCount < 0) {
    if (error) *error = owner + ": frameCount is negative";
    return false;
  }
  return true;
}

// Fills only the members of the key that belong to this kind; the rest keep their defaults.
// `value` may be null for a key without a value element, and every branch copes with that.
void read_value(notes_t& notes, const XMLElement* value, int32_t kind, SsKeyframe& key) {
  switch (kind) {
    case SsAttr_CELL:
      key.cell.mapId = int_of(notes, value, "mapId", 0);
      key.cell.name = string_of(value, "name");
      break;
    case SsAttr_VCOL: {
      key.color.per_vertex = string_of(value, "target") == "vertex";
      // The temporary string lives until the end of the full expression, so the pointer is valid
      // throughout the call.
      key.color.blend_code = color_blend_code(string_of(value, "blendType").c_str());
      if (key.color.per_vertex) {
        for (int i = 0; i < 4; ++i)
          key.color.colors[i] = color_of(notes, value ? value->FirstChildElement(kCorners[i]) : nullptr);
      } else {
        // A single colour is copied to all four corners, so per-corner code can read any index
        // whether or not the target is "vertex".
        key.color.colors.fill(color_of(notes, value ? value->FirstChildElement("color") : nullptr));
      }
      break;
    }
    case SsAttr_VERT:
      for (int i = 0; i < 4; ++i) {
        const XMLElement* corner = value ? value->FirstChildElement(kCorners[i]) : nullptr;
        auto& xy = key.vertices[i];
        // A corner may be written in two ways: as child elements, whose first two are x and y
        // whatever their names, or as text such as "3 -4". No child element means the text form,
        // and a missing corner then gives 0, 0.
        const XMLElement* first = corner ? corner->FirstChildElement() : nullptr;
        if (first) {
          xy[0] = number_text(notes, first);
          xy[1] = number_text(notes, first->NextSiblingElement());
        } else {
          pair_of(notes, value, kCorners[i], xy[0], xy[1]);
        }
      }
      break;
    case SsAttr_FLPH:
    case SsAttr_FLPV:
    case SsAttr_HIDE:
    case SsAttr_IFLH:
    case SsAttr_IFLV:
      // Flags are stored as 1 or 0 in `number`, the same member that numeric tags use. A key
      // without a value counts as false.
      key.number = value && bool_text(notes, value) ? 1.0f : 0.0f;
      break;
    case SsAttr_USER:
    case SsAttr_unknown: {
      // Not a number the player reads: nothing to note.
      notes_t unread;
      // Refusals go to a throwaway notes_t, so ordinary text in a user value does not show up in
      // the file's notice. The number is then 0.
      key.number = number_text(unread, value);
      break;
    }
    default:
      key.number = number_text(notes, value);
      break;
  }
}

void read_attribute(notes_t& notes, const XMLElement* a, SsAttribute& out) {
  // A missing or unknown tag gives SsAttr_unknown, and the attribute is still kept with its keys.
  out.kind = SsAttributeKindOf(a->Attribute("tag"));
  for (const XMLElement* k = a->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
    SsKeyframe key;
    int32_t time = 0;
    // A key whose time is missing or refused lands at frame 0 instead of being dropped.
    if (const char* t = k->Attribute("time")) int_text(notes, k, "time", t, time);
    key.time = time;
    const char* ip = k->Attribute("ipType");
    // A missing ipType and an unrecognised one differ in value (0 and -1), but SsInterpolate holds
    // the start value for both.
    key.ipType = ip ? enum_text(ip, kInterpolations) : SsInterpolationType_none;
    if (const XMLElement* c = k->FirstChildElement("curve")) {
      // The four numbers are in the order of SsCurve's members: start time, start value, end time,
      // end value. A shorter list leaves the later ones at 0.
      float v[4] = {0, 0, 0, 0};
      numbers_text(notes, c, nullptr, text_of(c), v, 4);
      key.curve = {v[0], v[1], v[2], v[3]};
    }
    read_value(notes, k->FirstChildElement("value"), out.kind, key);
    out.keys.push_back(std::move(key));
  }
  // SsKeyAt and SsKeyAfter bisect these keys and need them in time order. The sort is stable so
  // that, of several keys at one time, the last in the file is the one SsKeyAt returns.
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const SsKeyframe& x, const SsKeyframe& y) { return x.time < y.time; });
}

void read_part(notes_t& notes, const XMLElement* v, SsPart& p) {
  p.name = string_of(v, "name");
  p.arrayIndex = int_of(notes, v, "arrayIndex", 0);
  // A missing, empty or refused parentIndex becomes -1, which makes the part a root.
  p.parentIndex = int_of(notes, v, "parentIndex", -1);
  p.type = enum_of(v, "type", kPartTypes, SsPartType_normal);
  p.boundsType = enum_of(v, "boundsType", kBoundsTypes, SsBoundsType_none);
  p.inheritType = enum_of(v, "inheritType", kInheritTypes, SsInheritType_parent);
  p.alphaBlendType = enum_of(v, "alphaBlendType", kBlendTypes, SsBlendType_mix);
  p.show = bool_of(notes, v, "show", true) ? 1 : 0;
  p.locked = bool_of(notes, v, "locked", false) ? 1 : 0;
  // All defaults go in first, since the file need not list every rate; the loop below then
  // replaces those it names.
  for (int32_t i = 0; i < SsAttr_count; ++i) p.inheritRates[i] = SsDefaultInheritRate(i);
  // The element name is matched letter for letter, so any other spelling leaves all the defaults
  // in place without a notice.
  if (const XMLElement* rates = v->FirstChildElement("ineheritRates"))
    for (const XMLElement* r = rates->FirstChildElement(); r; r = r->NextSiblingElement()) {
      const int32_t kind = SsAttributeKindOf(r->Name());
      // The tag is the element's name and the rate its text. Unknown tags are skipped, which also
      // keeps -1 from being used as an index.
      if (kind != SsAttr_unknown) p.inheritRates[kind] = number_text(notes, r, SsDefaultInheritRate(kind));
    }
}

// Parents must lie in the list and never lead back to a part already met.
bool check_parents(const std::vector<SsPart>& parts, std::string* error) {
  const auto n = static_cast<int64_t>(parts.size());
  for (int64_t i = 0; i < n; ++i) {
    int64_t at = i;
    for (int64_t steps = 0; parts[at].parentIndex != -1; ++steps) {
      const int32_t parent = parts[at].parentIndex;
      // A chain without a cycle passes through each of the n parts at most once and so has at most
      // n - 1 links. With two parts that name each other, steps reaches 2 and the cycle is
      // reported. The range test also has to come before `parent` is used as an index.
      if (parent < 0 || parent >= n || steps >= n) {
        if (error)
          *error =
              "part \"" + parts[i].name +
              (parent < 0 || parent >= n ? "\": parentIndex out of range" : "\": parentIndex makes a cycle");
        return false;
      }
      at = parent;
    }
  }
  return true;
}

// The element returned belongs to `doc`, so the caller must keep the document alive while it
// reads. `error` may be null here and in the checks above.
const XMLElement* open_root(XMLDocument& doc, const char* bytes, size_t size, const char* root,
                            std::string* error) {
  if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
    if (error) *error = std::string("XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "parse error");
    return nullptr;
  }
  const XMLElement* e = doc.RootElement();
  if (!e) {
    if (error) *error = std::string("no root element ") + root;
    return nullptr;
  }
  if (std::strcmp(e->Name(), root) != 0) {
    if (error) *error = std::string("the root element ") + e->Name() + " is not " + root;
    return nullptr;
  }
  return e;
}

// Appends without clearing `out`, and keeps an empty value as an empty string, so positions match
// those in the file.
void value_list(const XMLElement* list, std::vector<std::string>& out) {
  if (!list) return;
  for (const XMLElement* v = list->FirstChildElement("value"); v; v = v->NextSiblingElement("value"))
    out.emplace_back(text_of(v));
}

}  // namespace

bool SsParseProject(const char* bytes, size_t size, SsProject& out, std::string* error) {
  XMLDocument doc;
  const XMLElement* root = open_root(doc, bytes, size, "SpriteStudioProject", error);
  if (!root) return false;
  const XMLElement* s = root->FirstChildElement("settings");
  out.settings.animeBaseDirectory = string_of(s, "animeBaseDirectory");
  out.settings.cellMapBaseDirectory = string_of(s, "cellMapBaseDirectory");
  out.settings.imageBaseDirectory = string_of(s, "imageBaseDirectory");
  out.settings.exportBaseDirectory = string_of(s, "exportBaseDirectory");
  out.settings.queryExportBaseDirectory = string_of(s, "queryExportBaseDirectory");
  // The lists are appended to, so `out` should be a fresh SsProject; parsing twice into one would
  // join both lists.
  value_list(root->FirstChildElement("cellmapNames"), out.cellmapNames);
  value_list(root->FirstChildElement("animepackNames"), out.animepackNames);
  return true;
}

namespace {

bool read_pack(notes_t& notes, const XMLElement* root, SsAnimePack& out, std::string* error) {
  // Read first because the name goes into the error text of the settings check below.
  out.name = string_of(root, "name");
  read_settings(notes, root->FirstChildElement("settings"), out.settings);
  if (!check_settings(out.settings, "anime pack \"" + out.name + "\"", error)) return false;
  const XMLElement* model = root->FirstChildElement("Model");
  if (const XMLElement* list = model ? model->FirstChildElement("partList") : nullptr)
    for (const XMLElement* v = list->FirstChildElement("value"); v; v = v->NextSiblingElement("value"))
      read_part(notes, v, out.parts.emplace_back());
  // Waits until every part is read, since a parentIndex may point at a later part.
  if (!check_parents(out.parts, error)) return false;
  value_list(root->FirstChildElement("cellmapNames"), out.cellmapNames);
  if (const XMLElement* list = root->FirstChildElement("animeList"))
    for (const XMLElement* a = list->FirstChildElement("anime"); a; a = a->NextSiblingElement("anime")) {
      // The reference stays valid for this pass only: the next emplace_back may move the vector's
      // elements.
      SsAnimation& anime = out.animations.emplace_back();
      anime.name = string_of(a, "name");
      // Gives an animation without a settings element the pack's values. Where the element exists,
      // read_settings replaces every field, so one it leaves out gets the fixed default and not
      // the pack's value.
      anime.settings = out.settings;
      if (const XMLElement* s = a->FirstChildElement("settings")) {
        anime.hasSettings = true;
        read_settings(notes, s, anime.settings);
        if (!check_settings(anime.settings, "animation \"" + anime.name + "\"", error)) return false;
      }
      const XMLElement* pas = a->FirstChildElement("partAnimes");
      for (const XMLElement* pa = pas ? pas->FirstChildElement("partAnime") : nullptr; pa;
           pa = pa->NextSiblingElement("partAnime")) {
        SsPartAnime& part = anime.partAnimes.emplace_back();
        part.partName = string_of(pa, "partName");
        const XMLElement* attrs = pa->FirstChildElement("attributes");
        for (const XMLElement* at = attrs ? attrs->FirstChildElement("attribute") : nullptr; at;
             at = at->NextSiblingElement("attribute"))
          read_attribute(notes, at, part.attributes.emplace_back());
      }
    }
  return true;
}

}  // namespace

bool SsParseAnimePack(const char* bytes, size_t size, SsAnimePack& out, std::string* error,
                      std::string* notice) {
  XMLDocument doc;
  const XMLElement* root = open_root(doc, bytes, size, "SpriteStudioAnimePack", error);
  if (!root) return false;
  notes_t notes;
  if (!read_pack(notes, root, out, error)) {
    // A value refused on the way may be why.
    if (error && notes.refused > 0) *error += "; " + notes.summary();
    return false;
  }
  // Written on success only, and set to empty when nothing was refused, so a string reused for
  // several files does not keep an older notice.
  if (notice) *notice = notes.summary();
  return true;
}

bool SsParseCellMap(const char* bytes, size_t size, SsCellMap& out, std::string* error, std::string* notice) {
  XMLDocument doc;
  // A damaged file or a wrong root element is the only reason to fail here; values refused later
  // fall back to defaults and are told in `notice`.
  const XMLElement* root = open_root(doc, bytes, size, "SpriteStudioCellMap", error);
  if (!root) return false;
  notes_t notes;
  out.name = string_of(root, "name");
  out.imagePath = string_of(root, "imagePath");
  pair_of(notes, root, "pixelSize", out.pixelWidth, out.pixelHeight);
  out.overrideTexSettings = bool_of(notes, root, "overrideTexSettings", false);
  out.wrapMode = enum_of(root, "wrapMode", kWrapModes, SsTexWrapMode_clamp);
  out.filterMode = enum_of(root, "filterMode", kFilterModes, SsTexFilterMode_linear);
  if (const XMLElement* cells = root->FirstChildElement("cells"))
    for (const XMLElement* c = cells->FirstChildElement("cell"); c; c = c->NextSiblingElement("cell")) {
      SsCell& cell = out.cells.emplace_back();
      cell.name = string_of(c, "name");
      pair_of(notes, c, "pos", cell.x, cell.y);
      pair_of(notes, c, "size", cell.width, cell.height);
      pair_of(notes, c, "pivot", cell.pivotX, cell.pivotY);
      cell.rotated = bool_of(notes, c, "rotated", false);
    }
  if (notice) *notice = notes.summary();
  return true;
}

std::string SsJoinPath(const std::string& path, const std::string& folder, const std::string& name) {
  const size_t cut = path.find_last_of("\\/");
  // Keeps the separator at the end of the folder. A path without one gives an empty start, so the
  // result is relative.
  std::string out = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    // The separator goes in only between two parts that lack one. With path "a/b.x", folder "c"
    // and name "d" the result is "a/c\d", and an empty folder gives "a/d".
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    out += part;
  };
  add(folder);
  add(name);
  return out;
}

std::shared_ptr<SsProject> SsLoadProject(const std::string& path, const SsFileReader& reader,
                                         std::string* error, std::vector<std::string>* notices) {
  std::string notice;
  // Reads the shared `notice` by reference, so it must be called after a successful parse and
  // before the next one overwrites it.
  auto note = [&](const std::string& file) {
    if (notices && !notice.empty()) notices->push_back(file + ": " + notice);
  };
  auto project = std::make_shared<SsProject>();
  project->path = path;
  std::string bytes;
  if (!reader(path, bytes)) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  // Must come first, because the names and base directories used below are read from the project
  // file. An error from here carries no path, unlike those of the packs and cell maps.
  if (!SsParseProject(bytes.data(), bytes.size(), *project, error)) return nullptr;
  for (const std::string& name : project->animepackNames) {
    const std::string file = SsJoinPath(path, project->settings.animeBaseDirectory, name);
    if (!reader(file, bytes)) {
      if (error) *error = "cannot read " + file;
      return nullptr;
    }
    std::string why;
    // The pack is built in place at the end of the list, which keeps animePacks in step with
    // animepackNames. If parsing fails, the half-filled project is dropped with the null return,
    // though notices already added for earlier files stay.
    if (!SsParseAnimePack(bytes.data(), bytes.size(), project->animePacks.emplace_back(), &why, &notice)) {
      if (error) *error = file + ": " + why;
      return nullptr;
    }
    note(file);
  }
  for (const std::string& name : project->cellmapNames) {
    const std::string file = SsJoinPath(path, project->settings.cellMapBaseDirectory, name);
    if (!reader(file, bytes)) {
      if (error) *error = "cannot read " + file;
      return nullptr;
    }
    SsCellMap& map = project->cellMaps.emplace_back();
    // Holds the name as the project lists it, without the base directory; SsParseCellMap does not
    // touch this member.
    map.fileName = name;
    std::string why;
    if (!SsParseCellMap(bytes.data(), bytes.size(), map, &why, &notice)) {
      if (error) *error = file + ": " + why;
      return nullptr;
    }
    note(file);
  }
  return project;
}
