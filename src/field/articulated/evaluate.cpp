// Evaluation of a figure's parts at the current frame: attribute values from
// the keys, part and vertex matrices, corners, texture coordinates, vertex
// colours and the draw list.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "field/articulated/articulated.h"
#include "field/articulated/path_key.h"

namespace articulated {

namespace {

// Works out how each part looks at the current frame and which parts are drawn. RebuildStates lays
// out the states with parents before children, and Evaluate relies on that order when it calls
// EvaluatePart for each. EvaluatePart reads the keys into a temporary record, combines it with the
// parent's results and adds visible parts to the draw list, which Evaluate then sorts. Recolor
// stands apart so that a colour change can redo vertex colours from the stored state alone. The
// draw list holds pointers into the states, so the two have to be rebuilt together.
constexpr float kPi = 3.14159265358979323846f;

// Attribute records are reused across players and frames.
class attribute_pool_t {
 public:
  // Each record is reset to its defaults, because an attribute without keys is not written during
  // evaluation and would otherwise show a value from another part.
  void take(std::vector<std::unique_ptr<attribute_values_t>>& out, size_t count) {
    std::lock_guard guard(lock_);
    while (out.size() < count) {
      if (free_.empty()) {
        out.push_back(std::make_unique<attribute_values_t>());
      } else {
        out.push_back(std::move(free_.back()));
        free_.pop_back();
      }
      *out.back() = attribute_values_t{};
    }
  }
  // Moving the records out leaves null pointers behind; clearing them lets the next take start
  // from an empty list.
  void give_back(std::vector<std::unique_ptr<attribute_values_t>>& records) {
    std::lock_guard guard(lock_);
    for (auto& r : records) free_.push_back(std::move(r));
    records.clear();
  }

 private:
  // Guards free_, since players on different threads share the one pool.
  std::mutex lock_;
  std::vector<std::unique_ptr<attribute_values_t>> free_;
};

attribute_pool_t& pool() {
  static attribute_pool_t p;
  return p;
}

float lerp_key(const SsKeyframe& key, const SsKeyframe* next, float t, float a, float b) {
  SsCurve curve = key.curve;
  // Bezier handles are stored relative to their own keys and made absolute here. With keys at 10
  // and 20, handle times of 5 and -3 become 15 and 17. The curve is a copy, so the key data stays
  // unchanged.
  if (key.ipType == SsInterpolationType_bezier && next) {
    curve.startTime += static_cast<float>(key.time);
    curve.endTime += static_cast<float>(next->time);
  }
  return SsInterpolate(key.ipType, curve, t, a, b, static_cast<float>(key.time),
                       next ? static_cast<float>(next->time) : 1.0f);
}

SsColor lerp_color(const SsKeyframe& key, const SsKeyframe* next, float t, const SsColor& a,
                   const SsColor& b) {
  return {lerp_key(key, next, t, a.r, b.r), lerp_key(key, next, t, a.g, b.g),
          lerp_key(key, next, t, a.b, b.b), lerp_key(key, next, t, a.a, b.a),
          lerp_key(key, next, t, a.rate, b.rate)};
}

// The maximum is taken per channel, so the result may match none of the inputs: red and green
// together give yellow.
SsColor component_max(const std::array<SsColor, 4>& c) {
  SsColor m = c[0];
  for (const SsColor& x : c) {
    m.r = std::max(m.r, x.r);
    m.g = std::max(m.g, x.g);
    m.b = std::max(m.b, x.b);
    m.a = std::max(m.a, x.a);
    m.rate = std::max(m.rate, x.rate);
  }
  return m;
}

// Rounds to nearest and clamps: 0.5 gives 128, while 1.2 gives 255.
uint8_t to_byte(float x) { return static_cast<uint8_t>(std::clamp(SafeInt(x * 255.0f + 0.5f), 0, 255)); }

D3DXMATRIX translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

D3DXMATRIX scaling(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}

}  // namespace

// The part colour is first scaled by its rate, then combined with the figure colour p, whose order
// is red, green, blue, alpha. With rate 0.25, a channel of 1 and p at 0.6, mixing gives 0.25 +
// 0.75 * 0.6 = 0.7, adding gives 0.85 and multiplying gives 0.15.
D3DCOLOR BlendColor(const SsColor& c, int blend_code, const float p[4], float a) {
  const float r = c.rate;
  const float cc[4] = {c.r * r, c.g * r, c.b * r, c.a * r};
  float out[4];
  for (int i = 0; i < 4; ++i) {
    switch (blend_code) {
      case SsBlend_add:
        out[i] = p[i] + cc[i];
        break;
      case SsBlend_sub:
        out[i] = p[i] - cc[i];
        break;
      case SsBlend_mul:
        out[i] = p[i] * cc[i];
        break;
      default:
        out[i] = cc[i] + (1 - r) * p[i];
        break;
    }
  }
  // The opacity is applied after blending and to alpha alone, so it fades the part without
  // darkening it.
  out[3] *= a;
  return D3DCOLOR_ARGB(to_byte(out[3]), to_byte(out[0]), to_byte(out[1]), to_byte(out[2]));
}

void CArticulated::RebuildStates() {
  parts.states.clear();
  // The list points into the states just cleared, so it must not outlive them.
  parts.draw_list.clear();
  if (!animation) return;
  const auto& animes = animation->part_animes;
  // Maps an index in part_animes to an index in states; -1 means not placed yet.
  std::vector<int> state_of(animes.size(), -1);
  parts.states.reserve(animes.size());
  // Passes until every state follows its parent's; parents are acyclic.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < animes.size(); ++i) {
      const shared::part_anime_t& pa = animes[i];
      if (state_of[i] >= 0 || pa.part < 0) continue;
      // A child listed before its parent waits for a later pass. If the parent has no part, the
      // child gets no state either, and the loop ends once a pass adds nothing.
      if (pa.parent >= 0 && state_of[pa.parent] < 0) continue;
      part_state_t& s = parts.states.emplace_back();
      s.part = &pack->data->parts[pa.part];
      s.part_index = pa.part;
      s.anime = &pa;
      // Translated to an index in states, because EvaluatePart looks the parent up there.
      s.parent = pa.parent >= 0 ? state_of[pa.parent] : -1;
      state_of[i] = static_cast<int>(parts.states.size() - 1);
      progress = true;
    }
  }
  // Room for every state lets later evaluations fill the list without allocating.
  parts.draw_list.reserve(parts.states.size());
}

void CArticulated::Evaluate() {
  parts.evaluation_needed = false;
  parts.draw_list.clear();
  // Kept per thread so that its capacity is reused from one evaluation to the next.
  thread_local std::vector<std::unique_ptr<attribute_values_t>> records;
  pool().take(records, parts.states.size());
  for (size_t i = 0; i < parts.states.size(); ++i) EvaluatePart(parts.states[i], *records[i]);
  pool().give_back(records);

  const int sort_mode = animation ? animation->data->settings.sortMode : SsSortMode_prio;
  // In this mode depth replaces the priority key: the z translation of the finished matrix becomes
  // the sort value.
  if (sort_mode == SsSortMode_z)
    for (part_state_t* s : parts.draw_list) s->priority = s->vertex_matrix._43;
  // Stable by priority: the list holds states in part order, so ties fall back
  // to the states' places (and nothing is allocated, unlike std::stable_sort).
  // A priority that interpolated to NaN sorts as 0, keeping the order strict.
  auto rank = [](const part_state_t* s) {
    // The small addition absorbs interpolation error: 2.9995 ranks as 3, while 2.5 ranks as 2.
    const float r = std::floor(s->priority + 0.001f);
    return r == r ? r : 0.0f;
  };
  std::sort(parts.draw_list.begin(), parts.draw_list.end(),
            [&rank](const part_state_t* a, const part_state_t* b) {
              const float pa = rank(a), pb = rank(b);
              return pa < pb || (!(pb < pa) && a < b);
            });
  if (!parts.draw_list.empty()) parts.vertices_need_placing = true;
}

// The parent must already be evaluated for this frame, since its matrix, alpha, rates and hidden
// flag are read here.
void CArticulated::EvaluatePart(part_state_t& state, attribute_values_t& v) {
  const part_state_t* parent = state.parent >= 0 ? &parts.states[state.parent] : nullptr;
  const int frame = current_frame;
  for (const SsAttribute* attribute : state.anime->attributes) {
    const SsKeyframe* key = SsKeyAt(*attribute, frame);
    const SsKeyframe* next = nullptr;
    // Without a current key the first key's value is held; next stays null, so nothing is
    // interpolated.
    if (!key)
      key = &attribute->keys.front();
    else
      next = SsKeyAfter(*attribute, frame);
    float t = 0;
    // Between keys at 10 and 20, frame 15 gives 0.5. A nonzero t implies that next is set, and the
    // code below relies on this when it dereferences next.
    if (key->ipType != SsInterpolationType_none && next)
      t = static_cast<float>(std::min(
          1.0, (static_cast<double>(frame) - key->time) / (static_cast<double>(next->time) - key->time)));
    auto number = [&] { return t != 0 ? lerp_key(*key, next, t, key->number, next->number) : key->number; };
    switch (attribute->kind) {
      case SsAttr_CELL: {
        // The name lookup runs only when the key changes. If no map has the cell, the one found
        // earlier stays in use.
        if (key == state.last_cell_key) break;
        state.last_cell_key = key;
        const int map_id = key->cell.mapId;
        const std::string name = UpperSjis(key->cell.name);
        // Turns a pack's map index into a project index, where a negative entry means no map, and
        // changes the state only when the cell is found.
        auto try_map = [&](int pack_index) {
          if (pack_index < 0 || pack_index >= static_cast<int>(pack->cell_maps.size())) return false;
          const int index = pack->cell_maps[pack_index];
          if (index < 0) return false;
          const shared::cell_map_t& map = project->cell_maps[index];
          auto found = map.cells.find(name);
          if (found == map.cells.end()) return false;
          state.cell_map_index = pack_index;
          state.cell_map = &map;
          state.cell = &map.data->cells[found->second];
          return true;
        };
        if (state.cell_map_index == map_id && try_map(map_id)) break;
        if (try_map(map_id)) break;
        // When the map named by the key lacks the cell, the pack's maps are searched in order and
        // the first match wins.
        for (int i = 0; i < static_cast<int>(pack->cell_maps.size()); ++i)
          if (try_map(i)) break;
        break;
      }
      case SsAttr_POSX:
        v.pos[0] = number();
        break;
      case SsAttr_POSY:
        // Keys measure y upwards, but the corners below have y growing downwards, so the sign is
        // turned.
        v.pos[1] = -number();
        break;
      case SsAttr_POSZ:
        v.pos[2] = number();
        break;
      case SsAttr_ROTX:
        // Converts degrees to radians and reverses the sense of rotation to suit the downward y
        // axis: 90 becomes about -1.57.
        v.rot[0] = number() * -kPi / 180.0f;
        break;
      case SsAttr_ROTY:
        v.rot[1] = number() * -kPi / 180.0f;
        break;
      case SsAttr_ROTZ:
        v.rot[2] = number() * -kPi / 180.0f;
        break;
      case SsAttr_SCLX:
        v.scale[0] = number();
        break;
      case SsAttr_SCLY:
        v.scale[1] = number();
        break;
      case SsAttr_ALPH:
        v.alpha = number();
        break;
      case SsAttr_PRIO:
        v.priority = number();
        break;
      case SsAttr_FLPH:
        // Flags are stored as numbers, so a linear change from 0 to 1 switches halfway between the
        // keys.
        v.flip_h = number() >= 0.5f;
        break;
      case SsAttr_FLPV:
        v.flip_v = number() >= 0.5f;
        break;
      case SsAttr_IFLH:
        v.image_flip_h = number() >= 0.5f;
        break;
      case SsAttr_IFLV:
        v.image_flip_v = number() >= 0.5f;
        break;
      case SsAttr_HIDE:
        // Unlike the other attributes, the first key is not applied to frames before it; the
        // record's default stands there.
        if (frame >= key->time) v.hidden = number() >= 0.5f;
        break;
      case SsAttr_VCOL: {
        v.has_color = true;
        v.color = key->color;
        if (t != 0) {
          std::array<SsColor, 4> to = next->color.colors;
          // Going from one whole-part colour to four vertex colours, all corners head for the same
          // channel maximum, so the part stays uniform until the next key.
          if (!key->color.per_vertex && next->color.per_vertex) to.fill(component_max(next->color.colors));
          for (int i = 0; i < 4; ++i)
            v.color.colors[i] = lerp_color(*key, next, t, key->color.colors[i], to[i]);
        }
        break;
      }
      case SsAttr_VERT: {
        bool any = false;
        for (int i = 0; i < 4; ++i) {
          for (int k = 0; k < 2; ++k) {
            float x = t != 0 ? lerp_key(*key, next, t, key->vertices[i][k], next->vertices[i][k])
                             : key->vertices[i][k];
            if (k == 1) x = -x;
            v.offsets[i][k] = x;
            any = any || x != 0;
          }
        }
        // Offsets that are all zero clear the flag, so an undeformed part skips the corner changes
        // and the bounding sphere below.
        v.has_offsets = any;
        break;
      }
      case SsAttr_PVTX:
        v.pivot[0] = number();
        break;
      case SsAttr_PVTY:
        v.pivot[1] = number();
        break;
      case SsAttr_ANCX:
        v.anchor[0] = number();
        break;
      case SsAttr_ANCY:
        v.anchor[1] = -number();
        break;
      case SsAttr_SIZX:
        v.size[0] = number();
        break;
      case SsAttr_SIZY:
        v.size[1] = number();
        break;
      case SsAttr_UVTX:
        v.uv_translate[0] = number();
        break;
      case SsAttr_UVTY:
        v.uv_translate[1] = number();
        break;
      case SsAttr_UVRZ:
        v.uv_rotation = number() * -kPi / 180.0f;
        break;
      case SsAttr_UVSX:
        v.uv_scale[0] = number();
        break;
      case SsAttr_UVSY:
        v.uv_scale[1] = number();
        break;
      case SsAttr_BNDR:
        v.bounds_radius = number();
        break;
      default:
        break;
    }
  }

  const SsCell* cell = state.cell;
  // NaN means that no size key was read, and the cell's own size is used; with no cell either, the
  // size is zero.
  const float width = !std::isnan(v.size[0]) ? v.size[0] : cell ? cell->width : 0.0f;
  const float height = !std::isnan(v.size[1]) ? v.size[1] : cell ? cell->height : 0.0f;

  D3DXMATRIX rotation, m;
  D3DXMatrixRotationYawPitchRoll(&rotation, v.rot[1], v.rot[0], v.rot[2]);
  // Vectors multiply from the left, so scale acts first, then rotation, then translation, and the
  // parent last. A child at x 10 under an unrotated parent scaled by 2 and placed at 100 lands at
  // 120.
  m = scaling(v.scale[0], v.scale[1], 1) * rotation * translation(v.pos[0], v.pos[1], v.pos[2]);
  if (parent) m *= parent->part_matrix;
  state.part_matrix = m;

  D3DXMATRIX vm;
  D3DXMatrixIdentity(&vm);
  // The image flip mirrors about the middle of the quad, taking x to width - x, and so leaves the
  // area covered unchanged. The part flip further down comes after the pivot shift and mirrors
  // about the pivot instead.
  if (v.image_flip_h) vm *= translation(-width / 2, 0, 0) * scaling(-1, 1, 1) * translation(width / 2, 0, 0);
  if (v.image_flip_v)
    vm *= translation(0, -height / 2, 0) * scaling(1, -1, 1) * translation(0, height / 2, 0);
  const float cpx = cell ? cell->pivotX : 0.0f, cpy = cell ? cell->pivotY : 0.0f;
  // Moves the pivot to the origin. At width 64, a pivotX of 0 shifts by -32 and centres the quad,
  // while 0.5 shifts by -64 and puts its right edge there. A pivotY of 0.5 leaves the top edge at
  // the origin.
  vm *= translation(-(cpx + 0.5f + v.pivot[0]) * width, -(0.5f - cpy - v.pivot[1]) * height, 0);
  if (v.flip_h) vm *= scaling(-1, 1, 1);
  if (v.flip_v) vm *= scaling(1, -1, 1);
  vm *= m;
  state.vertex_matrix = vm;

  state.blend_code = SsBlendCodeOf(state.part->alphaBlendType);
  state.alpha = v.alpha * (parent ? parent->alpha : 1.0f);
  // A pointer is passed down rather than a copy, so a part that inherits ends up with the rates of
  // its nearest ancestor that uses its own.
  state.rates = state.part->inheritType == SsInheritType_self || !parent ? state.part->inheritRates.data()
                                                                         : parent->rates;
  state.priority = v.priority;
  state.has_color = v.has_color;
  state.color = v.color;
  state.has_offsets = v.has_offsets;
  state.offsets = v.offsets;
  // When the rate says to inherit, the parent's flag replaces the part's own HIDE value instead of
  // combining with it.
  state.hidden = parent && state.rates[SsAttr_HIDE] > 0.5f ? parent->hidden : v.hidden;
  // Leaving only here matters: matrix, alpha, rates and hidden flag are already stored, and
  // children need them even if this part is not drawn.
  if (!state.part->show || !state.cell_map || state.hidden) return;

  state.has_centre = v.has_offsets;
  Recolor(state);
  float uL = 0, uR = 0, vT = 0, vB = 0;
  if (cell) {
    uL = cell->x * state.cell_map->u_scale;
    uR = (cell->x + cell->width) * state.cell_map->u_scale;
    vT = cell->y * state.cell_map->v_scale;
    vB = (cell->y + cell->height) * state.cell_map->v_scale;
  }
  auto& vx = state.vertices;
  // A rotated cell lies a quarter turn round in the texture, so the part's top edge reads up the
  // left side of the cell's rectangle.
  if (cell && cell->rotated) {
    vx[0].u = uL, vx[0].v = vB, vx[1].u = uL, vx[1].v = vT, vx[2].u = uR, vx[2].v = vB, vx[3].u = uR,
    vx[3].v = vT;
  } else {
    vx[0].u = uL, vx[0].v = vT, vx[1].u = uR, vx[1].v = vT, vx[2].u = uL, vx[2].v = vB, vx[3].u = uR,
    vx[3].v = vB;
  }
  vx[4].u = (uL + uR) / 2;
  vx[4].v = (vT + vB) / 2;

  auto& p = state.local;
  // The corners run top left, top right, bottom left, bottom right, then the centre; the index
  // tables used for drawing depend on this order.
  p[0] = {0, 0, 0};
  p[1] = {width, 0, 0};
  p[2] = {0, height, 0};
  p[3] = {width, height, 0};
  p[4] = {width / 2, height / 2, 0};
  if (v.has_offsets) {
    for (int i = 0; i < 4; ++i) {
      p[i].x += v.offsets[i][0];
      p[i].y += v.offsets[i][1];
    }
    D3DXVECTOR3 centre;
    float radius = 0;
    // A deformed quad takes its centre from the sphere round its four corners. If that fails or is
    // not finite, the centre of the undeformed quad stays.
    if (SUCCEEDED(D3DXComputeBoundingSphere(p.data(), 4, sizeof(D3DXVECTOR3), &centre, &radius)) &&
        std::isfinite(centre.x) && std::isfinite(centre.y))
      p[4] = centre;
  }
  for (D3DXVECTOR3& point : p) D3DXVec3TransformCoord(&point, &point, &vm);
  parts.draw_list.push_back(&state);
}

// Reads only stored state and figure values and writes only vertex colours, so it can run again
// between evaluations.
void CArticulated::Recolor(part_state_t& state) const {
  const float a = state.alpha * parts.alpha;
  const D3DCOLOR pc = parts.color;
  auto& vx = state.vertices;
  if (!state.has_color) {
    D3DCOLOR c = pc;
    // An opacity of exactly 1 passes the figure colour through untouched; otherwise only its alpha
    // is scaled, for example 255 at 0.5 to 128.
    if (a != 1) {
      const int alpha = std::clamp(SafeInt(static_cast<float>(pc >> 24) * a + 0.5f), 0, 255);
      c = (pc & 0x00FFFFFF) | (static_cast<D3DCOLOR>(alpha) << 24);
    }
    for (auto& v : vx) v.color = c;
    return;
  }
  const float p[4] = {static_cast<float>((pc >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((pc >> 8) & 0xFF) / 255.0f, static_cast<float>(pc & 0xFF) / 255.0f,
                      static_cast<float>(pc >> 24) / 255.0f};
  const SsColorBlendValue& blend = state.color;
  if (!blend.per_vertex) {
    const D3DCOLOR c = BlendColor(blend.colors[0], blend.blend_code, p, a);
    for (auto& v : vx) v.color = c;
    return;
  }
  // The centre vertex blends the mean of the four corner colours, rates included, so that the fan
  // shades evenly towards the middle.
  SsColor average{};
  for (int i = 0; i < 4; ++i) {
    vx[i].color = BlendColor(blend.colors[i], blend.blend_code, p, a);
    average.r += blend.colors[i].r / 4, average.g += blend.colors[i].g / 4,
        average.b += blend.colors[i].b / 4;
    average.a += blend.colors[i].a / 4, average.rate += blend.colors[i].rate / 4;
  }
  vx[4].color = BlendColor(average, blend.blend_code, p, a);
}

}  // namespace articulated
