// The "data-table" family: a fixed-record table of the data folder (btUnit,
// btSkill, btLevel, btCondition, btRoom, btRemover, btFloor, btField, btDropped, btCapture, btActor, btChCode ...)
// from its text source,
// written through the record layouts the game reads them with. A source is blocks of fields:
//   [0x03000001]        a record with its id ("[]" in btLevel and btField, whose
//                       records have none at their start)
//   type = 7            a field by its layout name; an array field takes up
//   base = 12.5 0 0 1   to its count of values; a text field the rest; an
//   figure_kind = 'S'   integer may be spelled as a character code
// Fields not given are 0. The file is "FLD1": magic, total size, record size
// and count, then the records in source order.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "commands.h"
#include "data/records.h"
#include "framework/sound/voice_layout.h"
#include "output.h"
#include "source_text.h"

namespace content {

namespace {

namespace layout = plovik::layout;
namespace data = plovik::data;

// One field a source may name: its layout name and how a value is written.
struct field_entry_t {
  const char* name;
  std::function<bool(uint8_t* record, const std::string& value, std::string& error)> write;
};

template <typename T>
bool parse_number(const std::string& token, T& out) {
  // A character code ('S') for the tables whose words hold one.
  if constexpr (std::is_integral_v<T>) {
    if (token.size() == 3 && token.front() == '\'' && token.back() == '\'') {
      out = static_cast<T>(static_cast<unsigned char>(token[1]));
      return true;
    }
  }
  try {
    size_t used = 0;
    if constexpr (std::is_floating_point_v<T>) {
      out = static_cast<T>(std::stod(token, &used));
    } else {
      const long long n = std::stoll(token, &used, 0);
      // Unsigned spellings of negative words (0xFFFFFFFF) are welcome.
      const long long low = std::is_signed_v<T> ? static_cast<long long>(std::numeric_limits<T>::min()) : 0;
      const long long high = static_cast<long long>(std::numeric_limits<std::make_unsigned_t<T>>::max());
      if (n < low || n > high) return false;
      out = static_cast<T>(n);
    }
    return used == token.size();
  } catch (const std::exception&) {
    return false;
  }
}

template <typename T>
field_entry_t entry(const layout::field_t<T>& field) {
  return {field.name, [field](uint8_t* record, const std::string& value, std::string& error) {
            std::istringstream tokens(value);
            std::string token;
            size_t index = 0;
            while (tokens >> token) {
              T number{};
              if (index >= field.count) {
                error = std::string(field.name) + " holds " + std::to_string(field.count) + " values";
                return false;
              }
              if (!parse_number(token, number)) {
                error = "'" + token + "' is no value for " + field.name;
                return false;
              }
              layout::write(record, field, number, index++);
            }
            if (index == 0) error = std::string(field.name) + " needs a value";
            return index > 0;
          }};
}

field_entry_t entry(const layout::text_field_t& field) {
  return {field.name, [field](uint8_t* record, const std::string& value, std::string& error) {
            if (layout::write(record, field, value)) return true;
            error = std::string(field.name) + " holds at most " + std::to_string(field.width - 1) + " bytes";
            return false;
          }};
}

// A nested list (btMaster's entries): each line fills the next free entry
// (one whose skill is 0) with "skill first_level end_level [value]". The
// value's word is an integer, or a real when it is spelled with a point (the
// weight a computer-controlled unit tries the skill by: "50.0").
field_entry_t entry(const data::nested_t& list) {
  using E = data::master_entry_layout;
  return {list.name, [list](uint8_t* record, const std::string& value, std::string& error) {
            std::istringstream tokens(value);
            std::string skill, first, end, extra;
            int32_t skill_id = 0, number = 0;
            float real = 0.0f;
            int16_t first_level = 0, end_level = 0;
            tokens >> skill >> first >> end >> extra;
            const bool is_real = extra.find('.') != std::string::npos;
            if (!parse_number(skill, skill_id) || skill_id == 0 || !parse_number(first, first_level) ||
                !parse_number(end, end_level) ||
                (!extra.empty() && !(is_real ? parse_number(extra, real) : parse_number(extra, number)))) {
              error = std::string(list.name) + " is: skill first_level end_level [value]";
              return false;
            }
            for (size_t n = 0; n < list.count; ++n) {
              uint8_t* sub = record + list.at(n);
              if (layout::read(sub, E::skill) != 0) continue;
              layout::write(sub, E::skill, skill_id);
              layout::write(sub, E::first_level, first_level);
              layout::write(sub, E::end_level, end_level);
              if (is_real)
                layout::write(sub, E::factor, real);
              else
                layout::write(sub, E::value, number);
              return true;
            }
            error = "a record holds " + std::to_string(list.count) + " " + list.name;
            return false;
          }};
}

struct table_kind_t {
  const char* kind;
  size_t size;
  bool has_id;
  std::vector<field_entry_t> fields;
};

std::vector<table_kind_t> table_kinds() {
  using U = data::unit_layout;
  using S = data::skill_layout;
  using P = data::passive_layout;
  using I = data::image_layout;
  using C = data::chcode_layout;
  using G = data::grow_layout;
  using D = data::difficulty_layout;
  using V = data::level_layout;
  using R = data::room_layout;
  using F = data::floor_layout;
  using L = data::field_layout;
  using A = data::actor_layout;
  using Y = data::singly_layout;
  using X = data::effect_layout;
  using W = plovik::sound::voice_layout;
  return {
      {"unit",
       U::size,
       true,
       {entry(U::category), entry(U::type), entry(U::create_value), entry(U::weapon_mask_or_price),
        entry(U::stack_limit_or_weapon_kind), entry(U::initial_stack), entry(U::sub_type),
        entry(U::valet_min_level), entry(U::lower_level_cap), entry(U::higher_level_cap),
        entry(U::consumable_value), entry(U::default_level), entry(U::grow_id_or_bonus), entry(U::base),
        entry(U::battle_value), entry(U::fourth_amount), entry(U::item_flags), entry(U::flags)}},
      {"skill",
       S::size,
       true,
       {entry(S::count), entry(S::resolution_byte), entry(S::level_value), entry(S::value8),
        entry(S::value12), entry(S::range_id), entry(S::value20), entry(S::type), entry(S::param),
        entry(S::interface_value), entry(S::amount), entry(S::flags)}},
      {"level", V::size, false, {entry(V::award_value), entry(V::experience)}},
      {"condition",
       data::condition_layout::size,
       true,
       {entry(data::condition_layout::cancel), entry(data::condition_layout::duration),
        entry(data::condition_layout::same_side_turns), entry(data::condition_layout::other_side_turns),
        entry(data::condition_layout::flags42), entry(data::condition_layout::flags43),
        entry(data::condition_layout::value44)}},
      {"passive",
       P::size,
       true,
       {entry(P::key), entry(P::required_skill), entry(P::kind), entry(P::target), entry(P::value),
        entry(P::first_amount), entry(P::second_amount), entry(P::value40), entry(P::flags)}},
      {"shop", data::shop_layout::size, true, {entry(data::shop_layout::item)}},
      {"grow", G::size, true, {entry(G::by_base), entry(G::by_level)}},
      {"master", data::master_layout::size, true, {entry(data::master_layout::entries)}},
      {"deviltry",
       data::deviltry_layout::size,
       true,
       {entry(data::deviltry_layout::level), entry(data::deviltry_layout::first_use)}},
      {"difficulty",
       D::size,
       true,
       {entry(D::limit), entry(D::factor8), entry(D::factor), entry(D::threshold), entry(D::threshold_value),
        entry(D::floor_value), entry(D::variant_first), entry(D::variant_second), entry(D::item_percent),
        entry(D::item_percent2), entry(D::factor92)}},
      {"room", R::size, true, {entry(R::params), entry(R::rect_width), entry(R::rect_height)}},
      // The record's id is the skill that leaves a list holding `displacing`.
      {"remover", data::remover_layout::size, true, {entry(data::remover_layout::displacing)}},
      // The record's id is the race a capture takes; the valet it becomes and the chances.
      {"capture",
       data::capture_layout::size,
       true,
       {entry(data::capture_layout::valet), entry(data::capture_layout::sure_at),
        entry(data::capture_layout::chance_first), entry(data::capture_layout::chance_last)}},
      // A drop table: the record's id is what may appear (its top byte the kind).
      {"dropped",
       data::dropped_layout::size,
       true,
       {entry(data::dropped_layout::first_level), entry(data::dropped_layout::last_level),
        entry(data::dropped_layout::step), entry(data::dropped_layout::segment_from_level),
        entry(data::dropped_layout::segment_to_level), entry(data::dropped_layout::segment_from_percent),
        entry(data::dropped_layout::segment_to_percent)}},
      {"floor",
       F::size,
       true,
       {entry(F::level),
        entry(F::second_key),
        entry(F::number),
        entry(F::floor_type),
        entry(F::flags),
        entry(F::first_size),
        entry(F::second_size),
        entry(F::folder),
        entry(F::weapon_min),
        entry(F::weapon_max),
        entry(F::protector_min),
        entry(F::protector_max),
        entry(F::item_min),
        entry(F::item_max),
        entry(F::special_percent),
        entry(F::trap_min),
        entry(F::trap_max),
        entry(F::room_stopper_min),
        entry(F::room_stopper_max),
        entry(F::passage_stopper_min),
        entry(F::passage_stopper_max),
        entry(F::drop_percent),
        entry(F::youkon_amount),
        entry(F::enemy_min),
        entry(F::enemy_max),
        entry(F::column)}},
      // Rows are keyed by name ("[]"); the id is a field of its own.
      {"field", L::size, false, {entry(L::name), entry(L::value), entry(L::id), entry(L::flags)}},
      {"actor",
       A::size,
       true,
       {entry(A::figure_kind), entry(A::sprite), entry(A::name), entry(A::idle_motion),
        entry(A::folder_switch), entry(A::effect_param), entry(A::scale), entry(A::shadow_radius),
        entry(A::anchor_height), entry(A::anchor_depth), entry(A::base_bias), entry(A::width_factor),
        entry(A::height_factor), entry(A::x_offset), entry(A::y_offset), entry(A::flags)}},
      {"singly",
       Y::size,
       true,
       {entry(Y::effect), entry(Y::height), entry(Y::size_value), entry(Y::height_factor),
        entry(Y::size_factor), entry(Y::flags)}},
      {"effect",
       X::size,
       true,
       {entry(X::effect), entry(X::flags_a), entry(X::flags_b), entry(X::flags_c), entry(X::size_value),
        entry(X::height_offset), entry(X::start_angle), entry(X::start_radius), entry(X::start_height),
        entry(X::end_angle), entry(X::end_radius), entry(X::end_height), entry(X::first_param),
        entry(X::second_param), entry(X::group)}},
      // "btVoice": records keyed by their parts ("[]"): line is the speaker's
      // race id, group the variant, situation the voice code.
      {"voice",
       W::size,
       false,
       {entry(W::line), entry(W::group), entry(W::situation), entry(W::priority), entry(W::flags),
        entry(W::name0), entry(W::name1), entry(W::name2)}},
      {"image",
       I::size,
       true,
       {entry(I::value), entry(I::anchor_x), entry(I::anchor_y), entry(I::left), entry(I::top),
        entry(I::right), entry(I::bottom), entry(I::file)}},
      // "btChCode": an image font's rows, keyed by the font id (its rows
      // share it, in source order); six entries a row, each a glyph (code,
      // image id, bearing, advance, width) or, with code 0xFFFFFFFF, a
      // kerning pair (kerning_first, kerning_second, kerning_adjustment).
      // A pair shares its words with a glyph's, and a field's values fill
      // the entries from the first, so pairs take rows of their own.
      {"chcode",
       C::size,
       true,
       {entry(C::code), entry(C::image_id), entry(C::bearing), entry(C::advance), entry(C::width),
        entry(C::kerning_first), entry(C::kerning_second), entry(C::kerning_adjustment)}},
  };
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

int CompileDataTable(const char* kind, const char* source_path, const char* output_path) {
  const std::vector<table_kind_t> kinds = table_kinds();
  const table_kind_t* table = nullptr;
  for (const table_kind_t& k : kinds)
    if (std::strcmp(k.kind, kind) == 0) table = &k;
  if (!table) {
    std::fprintf(stderr, "no table kind '%s'\n", kind);
    return 1;
  }
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<std::vector<uint8_t>> records;
  std::string line;
  while (source.next(line)) {
    if (line.front() == '[') {
      if (line.back() != ']') return source.fail("a record starts with [id]"), 1;
      const std::string id = Trim(line.substr(1, line.size() - 2));
      records.emplace_back(table->size, 0);
      if (table->has_id) {
        int32_t value = 0;
        if (!parse_number(id, value)) return source.fail("'" + id + "' is no record id"), 1;
        layout::write(records.back().data(), data::id_layout::id, value);
      } else if (!id.empty()) {
        return source.fail("records of this table have no id"), 1;
      }
      continue;
    }
    if (records.empty()) return source.fail("a field before the first record"), 1;
    std::string name, value;
    if (!source.field(line, name, value)) return 1;
    const field_entry_t* field = nullptr;
    for (const field_entry_t& f : table->fields)
      if (name == f.name) field = &f;
    if (!field) return source.fail("no field '" + name + "' in a " + kind + " record"), 1;
    std::string error;
    if (!field->write(records.back().data(), value, error)) return source.fail(error), 1;
  }
  std::vector<uint8_t> bytes = {'F', 'L', 'D', '1'};
  put_u32(bytes, static_cast<uint32_t>(16 + records.size() * table->size));
  put_u32(bytes, static_cast<uint32_t>(table->size));
  put_u32(bytes, static_cast<uint32_t>(records.size()));
  for (const std::vector<uint8_t>& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return WriteContentFile(output_path, bytes) ? 0 : 1;
}

}  // namespace content
