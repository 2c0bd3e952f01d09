// The colour tables of the factory hits, by colour kind.
#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/factory_hits/hit_recipe.h"
#include "effect/recipes/kind_table.h"

namespace kind_colours_parts {

using pair_t = std::array<uint32_t, 2>;

// Rows stand for kinds 1 to 6, and the value after them serves other kinds. These colours have a
// zero top byte, so they carry no alpha of their own.
const kind_table_t<uint32_t, 6> kGlow{{0xC83232, 0x3232C8, 0x145014, 0x969632, 0x28143C, 0xC86432}, 0xC85032};

// Particle, shine; kind 6 shares the row of other kinds.
const kind_table_t<pair_t, 5> kSplash{{{{0xC8C85032, 0xC85032},
                                        {0xC86464C8, 0x6464C8},
                                        {0xC832C832, 0x32C832},
                                        {0xC8969632, 0x969632},
                                        {0xC8643296, 0xC86496}}},
                                      {0xC8C86432, 0xC86432}};

// Streak, glow, shard, streak primitive.
const kind_table_t<hit_palette_t, 6> kSwipe{{{{0xB4C83232, 0xFFC83232, 0xA0C85032, 0xF0C83232},
                                              {0xB43232C8, 0xFF3232C8, 0xA06464C8, 0xF03232C8},
                                              {0x7864F064, 0xC864F064, 0x8C32C832, 0xF064F064},
                                              {0x64969632, 0xC8969632, 0x8CC86432, 0xF0969632},
                                              {0xA0643296, 0xF0643296, 0x8CC86496, 0xF0643296},
                                              {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814}}},
                                            {0x8C6464C8, 0xC86464C8, 0xB43232C8, 0xC86464C8}};

// Shard, ring, ball, streak primitive: the two tables differ in the rings
// and in kind 6's ball.
const kind_table_t<hit_palette_t, 6> kHit{{{{0xB4C83232, 0x78C83232, 0xDCC85032, 0xF0C83232},
                                            {0xB43232C8, 0x783232C8, 0xC86464C8, 0xF03232C8},
                                            {0x7864F064, 0x5A64F064, 0xC832C832, 0xF064F064},
                                            {0x64969632, 0x5A969632, 0xC8C86432, 0xF0969632},
                                            {0xA0643296, 0x6E643296, 0xDCC86496, 0xF0643296},
                                            {0x6EC86432, 0x64C86432, 0xDC502814, 0xF0502814}}},
                                          {0x8CC86432, 0x506464C8, 0xDCC85032, 0xF0C85032}};
// For kinds 1 to 6 the rings differ from kHit only in alpha, such as 0x78 against 0xFF for kind 1.
// The row for other kinds changes the ring's colour as well, from 0x506464C8 to 0xC8C86432.
const kind_table_t<hit_palette_t, 6> kHit2{{{{0xB4C83232, 0xFFC83232, 0xDCC85032, 0xF0C83232},
                                             {0xB43232C8, 0xFF3232C8, 0xC86464C8, 0xF03232C8},
                                             {0x7864F064, 0xC864F064, 0xC832C832, 0xF064F064},
                                             {0x64969632, 0xC8969632, 0xC8C86432, 0xF0969632},
                                             {0xA0643296, 0xDC643296, 0xDCC86496, 0xF0643296},
                                             {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814}}},
                                           {0x8CC86432, 0xC8C86432, 0xDCC85032, 0xF0C85032}};

// Copies a row out in slot order; a null pointer means the caller does not want that colour. All
// four values have the same type, so a swapped argument would compile and silently mix up the
// colours.
void put(const hit_palette_t& row, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  if (a) *a = row[0];
  if (b) *b = row[1];
  if (c) *c = row[2];
  if (d) *d = row[3];
}

}  // namespace kind_colours_parts

// Kind 6 has its own row here, while kSplash sends it to the row for other kinds.
uint32_t GlowColorForKind(int32_t kind) {
  using namespace kind_colours_parts;
  return kGlow[kind];
}

// Either pointer may be null. The splash rows hold two colours, not four, so put does not fit
// them.
void SplashColorsForKind(int32_t kind, uint32_t* particle, uint32_t* shine) {
  using namespace kind_colours_parts;
  if (particle) *particle = kSplash[kind][0];
  if (shine) *shine = kSplash[kind][1];
}

// The arguments follow the column order of kSwipe. Slot 2 is the shard here, where the hit tables
// keep the ball.
void SwipeColorsForKind(int32_t kind, uint32_t* streak, uint32_t* glow, uint32_t* shard,
                        uint32_t* streak_primitive) {
  using namespace kind_colours_parts;
  put(kSwipe[kind], streak, glow, shard, streak_primitive);
}

// The arguments follow the column order of kHit: the shard is slot 0 and the ring slot 1.
void HitColorsForKind(int32_t kind, uint32_t* shard, uint32_t* ring, uint32_t* ball,
                      uint32_t* streak_primitive) {
  using namespace kind_colours_parts;
  put(kHit[kind], shard, ring, ball, streak_primitive);
}

// Same column order as HitColorsForKind, so the two can be exchanged without touching the caller's
// arguments; only the table differs.
void HitColorsForKind2(int32_t kind, uint32_t* shard, uint32_t* ring, uint32_t* ball,
                       uint32_t* streak_primitive) {
  using namespace kind_colours_parts;
  put(kHit2[kind], shard, ring, ball, streak_primitive);
}

// Gives the row by value, so a scene can keep it without tying itself to the tables. Slot numbers
// mean different things from table to table, so the steps must be written for the table named
// here.
hit_palette_t PaletteForKind(hit_table_t table, int32_t kind) {
  using namespace kind_colours_parts;
  switch (table) {
    case hit_table_t::splash:
      // The splash palette is joined from two tables and its last slot is unused. Kind 6 gives
      // 0xC8C86432, 0xC86432, 0xC86432 and 0: the first two come from the row for other kinds, the
      // third from the glow's own sixth row.
      return {kSplash[kind][0], kSplash[kind][1], kGlow[kind], 0};
    case hit_table_t::swipe:
      return kSwipe[kind];
    case hit_table_t::hit:
      return kHit[kind];
    case hit_table_t::hit2:
      return kHit2[kind];
    case hit_table_t::none:
      break;
  }
  // Four zeros, for hits without a table. A step that took its colour from a slot here would get
  // 0, so such hits must use fixed colours or blocks that find their own.
  return {};
}
