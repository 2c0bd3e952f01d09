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

const char* text_of(const XMLElement* e) {
  const char* t = e ? e->GetText() : nullptr;
  return t ? t : "";
}

std::string string_of(const XMLElement* parent, const char* name) {
  return text_of(parent ? parent->FirstChildElement(name) : nullptr);
}

// A number as text; empty, malformed or non-finite text reads as `fallback`.
float number_text(const char* text, float fallback = 0) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v) || std::fabs(v) > 3.0e38) return fallback;
  return static_cast<float>(v);
}

float number_of(const XMLElement* parent, const char* name, float fallback = 0) {
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? number_text(text_of(e), fallback) : fallback;
}

// An integer as text; false when it is not one or out of the 32-bit range.
bool int_text(const char* text, int32_t& out) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t int_of(const XMLElement* parent, const char* name, int32_t fallback) {
  int32_t v = fallback;
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  if (e && !int_text(text_of(e), v)) v = fallback;
  return v;
}

bool bool_text(const char* text) {
  if (std::strcmp(text, "true") == 0) return true;
  if (std::strcmp(text, "false") == 0) return false;
  return number_text(text) != 0;
}

bool bool_of(const XMLElement* parent, const char* name, bool fallback) {
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? bool_text(text_of(e)) : fallback;
}

// Two numbers separated by blanks ("x y"); missing ones are 0.
void pair_text(const char* text, float& a, float& b) {
  char* end = nullptr;
  const double x = std::strtod(text, &end);
  a = end != text && std::isfinite(x) && std::fabs(x) <= 3.0e38 ? static_cast<float>(x) : 0.0f;
  const char* rest = end != text ? end : text + std::strlen(text);
  b = number_text(rest);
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

constexpr const char* kPartTypes[] = {"null", "normal", "text", "instance"};
constexpr const char* kSortModes[] = {"prio", "z"};
constexpr const char* kBoundsTypes[] = {"none", "quad", "aabb", "circle", "circle_smin", "circle_smax"};
constexpr const char* kInheritTypes[] = {"parent", "self"};
constexpr const char* kBlendTypes[] = {"mix", "mul", "add", "sub"};
constexpr const char* kInterpolations[] = {"none",   "linear",       "hermite",
                                           "bezier", "acceleration", "deceleration"};
constexpr const char* kWrapModes[] = {"clamp", "repeat", "mirror"};
constexpr const char* kFilterModes[] = {"nearest", "linear"};
constexpr const char* kCorners[] = {"LT", "RT", "LB", "RB"};

int32_t color_blend_code(const char* text) {
  if (std::strcmp(text, "mix") == 0) return SsBlend_mix;
  if (std::strcmp(text, "add") == 0) return SsBlend_add;
  if (std::strcmp(text, "sub") == 0) return SsBlend_sub;
  if (std::strcmp(text, "mul") == 0) return SsBlend_mul;
  return SsBlend_none;
}

// 0xAARRGGBB as eight hexadecimal digits (or with "0x"), else as a decimal integer.
uint32_t rgba_text(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  std::string_view t(text);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r' || t.back() == '\t'))
    t.remove_suffix(1);
  const bool prefixed = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  const bool hex_letters = t.find_first_of("abcdefABCDEF") != std::string_view::npos;
  const std::string s(prefixed ? t.substr(2) : t);
  const int base = prefixed || hex_letters || s.size() == 8 ? 16 : 10;
  return static_cast<uint32_t>(std::strtoull(s.c_str(), nullptr, base));
}

SsColor color_of(const XMLElement* e) {
  const uint32_t argb = rgba_text(string_of(e, "rgba").c_str());
  SsColor c;
  c.a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
  c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  c.b = static_cast<float>(argb & 0xFF) / 255.0f;
  c.rate = number_of(e, "rate");
  return c;
}

void read_settings(const XMLElement* e, SsAnimationSettings& s) {
  // A rate that is present but unreadable is refused below like one of 0.
  s.fps = e && e->FirstChildElement("fps") ? number_of(e, "fps", std::nanf("")) : 30.0f;
  s.frameCount = int_of(e, "frameCount", 0);
  s.canvasSize = string_of(e, "canvasSize");
  s.pivot = string_of(e, "pivot");
  s.sortMode = enum_of(e, "sortMode", kSortModes, SsSortMode_prio);
}

bool check_settings(const SsAnimationSettings& s, const std::string& owner, std::string* error) {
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

void read_value(const XMLElement* value, int32_t kind, SsKeyframe& key) {
  switch (kind) {
    case SsAttr_CELL:
      key.cell.mapId = int_of(value, "mapId", 0);
      key.cell.name = string_of(value, "name");
      break;
    case SsAttr_VCOL: {
      key.color.per_vertex = string_of(value, "target") == "vertex";
      key.color.blend_code = color_blend_code(string_of(value, "blendType").c_str());
      if (key.color.per_vertex) {
        for (int i = 0; i < 4; ++i)
          key.color.colors[i] = color_of(value ? value->FirstChildElement(kCorners[i]) : nullptr);
      } else {
        key.color.colors.fill(color_of(value ? value->FirstChildElement("color") : nullptr));
      }
      break;
    }
    case SsAttr_VERT:
      for (int i = 0; i < 4; ++i) {
        const XMLElement* corner = value ? value->FirstChildElement(kCorners[i]) : nullptr;
        auto& xy = key.vertices[i];
        const XMLElement* first = corner ? corner->FirstChildElement() : nullptr;
        if (first) {
          xy[0] = number_text(text_of(first));
          xy[1] = number_text(text_of(first->NextSiblingElement()));
        } else {
          pair_text(text_of(corner), xy[0], xy[1]);
        }
      }
      break;
    case SsAttr_FLPH:
    case SsAttr_FLPV:
    case SsAttr_HIDE:
    case SsAttr_IFLH:
    case SsAttr_IFLV:
      key.number = bool_text(text_of(value)) ? 1.0f : 0.0f;
      break;
    default:
      key.number = number_text(text_of(value));
      break;
  }
}

void read_attribute(const XMLElement* a, SsAttribute& out) {
  out.kind = SsAttributeKindOf(a->Attribute("tag"));
  for (const XMLElement* k = a->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
    SsKeyframe key;
    int32_t time = 0;
    if (const char* t = k->Attribute("time")) int_text(t, time);
    key.time = time;
    const char* ip = k->Attribute("ipType");
    key.ipType = ip ? enum_text(ip, kInterpolations) : SsInterpolationType_none;
    if (const XMLElement* c = k->FirstChildElement("curve")) {
      const char* text = text_of(c);
      char* end = nullptr;
      float v[4] = {0, 0, 0, 0};
      for (float& x : v) {
        const double d = std::strtod(text, &end);
        if (end == text) break;
        x = std::isfinite(d) && std::fabs(d) <= 3.0e38 ? static_cast<float>(d) : 0.0f;
        text = end;
      }
      key.curve = {v[0], v[1], v[2], v[3]};
    }
    read_value(k->FirstChildElement("value"), out.kind, key);
    out.keys.push_back(std::move(key));
  }
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const SsKeyframe& x, const SsKeyframe& y) { return x.time < y.time; });
}

void read_part(const XMLElement* v, SsPart& p) {
  p.name = string_of(v, "name");
  p.arrayIndex = int_of(v, "arrayIndex", 0);
  p.parentIndex = int_of(v, "parentIndex", -1);
  p.type = enum_of(v, "type", kPartTypes, SsPartType_normal);
  p.boundsType = enum_of(v, "boundsType", kBoundsTypes, SsBoundsType_none);
  p.inheritType = enum_of(v, "inheritType", kInheritTypes, SsInheritType_parent);
  p.alphaBlendType = enum_of(v, "alphaBlendType", kBlendTypes, SsBlendType_mix);
  p.show = bool_of(v, "show", true) ? 1 : 0;
  p.locked = bool_of(v, "locked", false) ? 1 : 0;
  for (int32_t i = 0; i < SsAttr_count; ++i) p.inheritRates[i] = SsDefaultInheritRate(i);
  if (const XMLElement* rates = v->FirstChildElement("ineheritRates"))
    for (const XMLElement* r = rates->FirstChildElement(); r; r = r->NextSiblingElement()) {
      const int32_t kind = SsAttributeKindOf(r->Name());
      if (kind != SsAttr_unknown) p.inheritRates[kind] = number_text(text_of(r), SsDefaultInheritRate(kind));
    }
}

// Parents must lie in the list and never lead back to a part already met.
bool check_parents(const std::vector<SsPart>& parts, std::string* error) {
  const auto n = static_cast<int64_t>(parts.size());
  for (int64_t i = 0; i < n; ++i) {
    int64_t at = i;
    for (int64_t steps = 0; parts[at].parentIndex != -1; ++steps) {
      const int32_t parent = parts[at].parentIndex;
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

const XMLElement* open_root(XMLDocument& doc, const char* bytes, size_t size, const char* root,
                            std::string* error) {
  if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
    if (error) *error = std::string("XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "parse error");
    return nullptr;
  }
  const XMLElement* e = doc.RootElement();
  if (!e || std::strcmp(e->Name(), root) != 0) {
    if (error) *error = std::string("no root element ") + root;
    return nullptr;
  }
  return e;
}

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
  value_list(root->FirstChildElement("cellmapNames"), out.cellmapNames);
  value_list(root->FirstChildElement("animepackNames"), out.animepackNames);
  return true;
}

bool SsParseAnimePack(const char* bytes, size_t size, SsAnimePack& out, std::string* error) {
  XMLDocument doc;
  const XMLElement* root = open_root(doc, bytes, size, "SpriteStudioAnimePack", error);
  if (!root) return false;
  out.name = string_of(root, "name");
  read_settings(root->FirstChildElement("settings"), out.settings);
  if (!check_settings(out.settings, "anime pack \"" + out.name + "\"", error)) return false;
  const XMLElement* model = root->FirstChildElement("Model");
  if (const XMLElement* list = model ? model->FirstChildElement("partList") : nullptr)
    for (const XMLElement* v = list->FirstChildElement("value"); v; v = v->NextSiblingElement("value"))
      read_part(v, out.parts.emplace_back());
  if (!check_parents(out.parts, error)) return false;
  value_list(root->FirstChildElement("cellmapNames"), out.cellmapNames);
  if (const XMLElement* list = root->FirstChildElement("animeList"))
    for (const XMLElement* a = list->FirstChildElement("anime"); a; a = a->NextSiblingElement("anime")) {
      SsAnimation& anime = out.animations.emplace_back();
      anime.name = string_of(a, "name");
      anime.settings = out.settings;
      if (const XMLElement* s = a->FirstChildElement("settings")) {
        anime.hasSettings = true;
        read_settings(s, anime.settings);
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
          read_attribute(at, part.attributes.emplace_back());
      }
    }
  return true;
}

bool SsParseCellMap(const char* bytes, size_t size, SsCellMap& out, std::string* error) {
  XMLDocument doc;
  const XMLElement* root = open_root(doc, bytes, size, "SpriteStudioCellMap", error);
  if (!root) return false;
  out.name = string_of(root, "name");
  out.imagePath = string_of(root, "imagePath");
  pair_text(string_of(root, "pixelSize").c_str(), out.pixelWidth, out.pixelHeight);
  out.overrideTexSettings = bool_of(root, "overrideTexSettings", false);
  out.wrapMode = enum_of(root, "wrapMode", kWrapModes, SsTexWrapMode_clamp);
  out.filterMode = enum_of(root, "filterMode", kFilterModes, SsTexFilterMode_linear);
  if (const XMLElement* cells = root->FirstChildElement("cells"))
    for (const XMLElement* c = cells->FirstChildElement("cell"); c; c = c->NextSiblingElement("cell")) {
      SsCell& cell = out.cells.emplace_back();
      cell.name = string_of(c, "name");
      pair_text(string_of(c, "pos").c_str(), cell.x, cell.y);
      pair_text(string_of(c, "size").c_str(), cell.width, cell.height);
      pair_text(string_of(c, "pivot").c_str(), cell.pivotX, cell.pivotY);
      cell.rotated = bool_of(c, "rotated", false);
    }
  return true;
}

std::string SsJoinPath(const std::string& path, const std::string& folder, const std::string& name) {
  const size_t cut = path.find_last_of("\\/");
  std::string out = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    out += part;
  };
  add(folder);
  add(name);
  return out;
}

std::shared_ptr<SsProject> SsLoadProject(const std::string& path, const SsFileReader& reader,
                                         std::string* error) {
  auto project = std::make_shared<SsProject>();
  project->path = path;
  std::string bytes;
  if (!reader(path, bytes)) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  if (!SsParseProject(bytes.data(), bytes.size(), *project, error)) return nullptr;
  for (const std::string& name : project->animepackNames) {
    const std::string file = SsJoinPath(path, project->settings.animeBaseDirectory, name);
    if (!reader(file, bytes)) {
      if (error) *error = "cannot read " + file;
      return nullptr;
    }
    std::string why;
    if (!SsParseAnimePack(bytes.data(), bytes.size(), project->animePacks.emplace_back(), &why)) {
      if (error) *error = file + ": " + why;
      return nullptr;
    }
  }
  for (const std::string& name : project->cellmapNames) {
    const std::string file = SsJoinPath(path, project->settings.cellMapBaseDirectory, name);
    if (!reader(file, bytes)) {
      if (error) *error = "cannot read " + file;
      return nullptr;
    }
    SsCellMap& map = project->cellMaps.emplace_back();
    map.fileName = name;
    std::string why;
    if (!SsParseCellMap(bytes.data(), bytes.size(), map, &why)) {
      if (error) *error = file + ": " + why;
      return nullptr;
    }
  }
  return project;
}
