// The effect id table, ids 160-399: each row's ids, builders and arguments.
#include "effect/factory/effect_row.h"

namespace effect_rows_mid {

using namespace effect_expr;

// One row a line, as the table reads.
// clang-format off
constexpr arg_expr_t a160_0[] = {kPosition, kSize};
// List names carry the lowest id of their row and the zero-based place of the call, so a162_0
// feeds the first call of id 162. No list exists here for 161, because the row for 12 in the low
// table answers that id too.
constexpr arg_expr_t a162_0[] = {kPosition, kSize};
constexpr arg_expr_t a163_0[] = {kPosition, kSize};
// Id 164 makes two calls, so it has two lists that pair up by suffix: this one feeds
// SpawnHit2Primitives2 and a164_1 feeds SpawnCircleFlash. Entries are positional, so numbers such
// as 0.15 and 0.6 have meaning only in the slot where they stand.
constexpr arg_expr_t a164_0[] = {kPosition, colour(0xC8C86432), real(0.15f), size_times(1.4f), real(0.6f), integer(0)};
// Ids 11 and 18 in the low table call the same builder with the same six slots and the same
// colour. Just the first two numbers vary: 1 and 1 here, 1 and 1.4 for id 11, 2 and 1 for id 18. A
// change to the builder's parameters has to reach all three lists.
constexpr arg_expr_t a164_1[] = {integer(1), integer(1), integer(0), kPosition, colour(0xF0C85032), kSize};
constexpr arg_expr_t a165_0[] = {kPosition, kSize};
constexpr arg_expr_t a166_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a167_0[] = {kPosition, kSize, kParam2};
// The two colours share the low bytes DC4669 and differ in the leading byte, 78 in the second slot
// and C8 in the seventh. To alter the shared part, edit both.
constexpr arg_expr_t a168_0[] = {kPosition, colour(0x78DC4669), kSize, kParam2, integer(2), integer(0), colour(0xC8DC4669), integer(0)};
constexpr arg_expr_t a168_1[] = {integer(6), real(0.6f), integer(0), kPosition, colour(0x8CC86496), real(0.3f), size_times(1.1f)};
constexpr arg_expr_t a169_0[] = {kPosition, kSize, kParam2};
// The row for 169 to 171 takes its builder names from this array, one for each id in id order. Id
// 170 is one past the start, so it gets index 1, SpawnSparkShardHitBlue. All three builders
// receive a169_0, so each must accept a position, a size and kParam2. The names are plain string
// views, so the array itself accepts any spelling.
constexpr std::string_view o169[] = {"SpawnSparkShardStreakHitPink", "SpawnSparkShardHitBlue", "SpawnSparkShardStreakHitBlue"};
constexpr arg_expr_t a172_0[] = {kPosition, colour(0xC8C86432), kSize, integer(0)};
constexpr arg_expr_t a173_0[] = {kPosition, kSize};
constexpr arg_expr_t a174_0[] = {kPosition, kSize};
constexpr arg_expr_t a175_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a176_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a177_0[] = {kPosition, colour(0xC8FFFFFF), kSize};
constexpr arg_expr_t a178_0[] = {kPosition, kSize};
constexpr std::string_view o178[] = {"SpawnCombo1", "SpawnCombo2", "SpawnEffectModel"};
constexpr arg_expr_t a181_0[] = {kPosition, kSize, integer(0)};
// Id 240 shares this list, because its row holds the pairs {182, 182} and {240, 240}. An edit here
// changes both ids; to tune one alone, give it its own row and list. Such extra pairs also mean
// that the rows ascend by their first id only, so a binary search on that id would miss 240.
constexpr arg_expr_t a182_0[] = {kPosition, kSize};
constexpr arg_expr_t a183_0[] = {kPosition, kSize};
// Four names for ids 183 to 186. The first, SpawnSmoke3, gets the request's size through a183_0,
// while id 61 in the low table calls the same builder with the constant 15 in that slot.
constexpr std::string_view o183[] = {"SpawnSmoke3", "SpawnSkillHit10_3", "SpawnSkillHit1", "SpawnExplode2"};
// Used by ids 187 and 277. Id 386 calls the same builder with 1 in the last slot instead of 0,
// which is why it has a row of its own.
constexpr arg_expr_t a187_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a188_0[] = {kPosition, kSize};
// Ids 189, 231 and 259 share this list, and a191_0 serves 191, 232 and 260 in the same pattern.
// Keep the two rows in step when adding another id to either.
constexpr arg_expr_t a189_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a190_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a191_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a192_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a193_0[] = {kPosition, kSize, kFacing};
// Ids 194 and 195 run the same constructor with the same slots. The second slot goes from 1.5 to
// 2.5 and the last from 0 to 1, so the pair differs in data alone.
constexpr arg_expr_t a194_0[] = {kSize, size_times(1.5f), kPosition, kFacing, integer(0)};
constexpr arg_expr_t a195_0[] = {kSize, size_times(2.5f), kPosition, kFacing, integer(1)};
// Id 344 uses the same constructor but puts kParam2 in the third slot, where this list has the
// constant 0, and it has 0 in the second slot where this one has 1.
constexpr arg_expr_t a196_0[] = {kPosition, integer(1), integer(0), kSize};
constexpr arg_expr_t a197_0[] = {kPosition, kSize};
constexpr arg_expr_t a198_0[] = {kPosition, kSize};
// The sound is an ordinary second call of the row, with a name and two numbers and no position or
// size. Ids 253 and 254 call SpawnRotateAttack3 without it, so merging them into the row for 198
// would add the sound to them.
constexpr arg_expr_t a198_1[] = {text("ef077"), integer(100), integer(0)};
constexpr arg_expr_t a199_0[] = {kPosition, kSize, kParam2, kFacing};
constexpr arg_expr_t a200_0[] = {kPosition, kSize, kParam2, kFacing};
// SpawnAxeSkill3 is fed by two lists. This one gives kParam2 and kFacing to ids 201 and 307;
// a248_0 puts the constants 180 and 0 in those slots. If the builder's parameters change, both
// lists must follow.
constexpr arg_expr_t a201_0[] = {kPosition, kSize, kParam2, kFacing};
constexpr arg_expr_t a202_0[] = {kPosition, kSize};
// Ids 203, 250 and 303 share this colour. Id 157 in the low table calls the same builder with the
// same slots but 0xC8643296, so a recolour here leaves it as it was.
constexpr arg_expr_t a203_0[] = {kPosition, colour(0xC86464C8), kSize};
// This is the one list in either table that takes kRequestAngle; neighbours such as a206_0 take
// kFacing. Id 65 fills the last two slots of the same builder with the constants 7 and 0, so it
// follows neither the request's size nor its angle.
constexpr arg_expr_t a204_0[] = {kPosition, kSize, kRequestAngle};
constexpr arg_expr_t a205_0[] = {kPosition, kSize};
constexpr arg_expr_t a206_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a207_0[] = {kPosition, kSize};
constexpr arg_expr_t a208_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a209_0[] = {kWholeRequest};
// The builder receives the request as a single argument, so no position or size is picked out
// here. Ids 244 and 375 call the same builder with an identical list, but their row leaves
// .returns out while the row for 210 sets it. That flag is what keeps the two rows apart, so don't
// merge them.
constexpr arg_expr_t a210_0[] = {kWholeRequest};
constexpr arg_expr_t a211_0[] = {kPosition};
constexpr arg_expr_t a212_0[] = {kPosition};
// The rows for 213 and 214 set .returns although their lists are a plain position and size. The
// flag belongs to the row and doesn't depend on passing kWholeRequest.
constexpr arg_expr_t a213_0[] = {kPosition, kSize};
constexpr arg_expr_t a214_0[] = {kPosition, kSize};
constexpr arg_expr_t a215_0[] = {kPosition, kSize};
constexpr arg_expr_t a216_0[] = {kPosition, kPosition2, kSize, kParam2};
// Four names for ids 216 to 219, which share the two positions, size and kParam2 of a216_0. Id 219
// is three past the start and so gets index 3, SpawnFireBreathGreen.
constexpr std::string_view o216[] = {"SpawnFireBreathRed", "SpawnFireBreathBlue", "SpawnFireBreathYellow", "SpawnFireBreathGreen"};
constexpr arg_expr_t a220_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a221_0[] = {kPosition, kSize};
constexpr std::string_view o221[] = {"SpawnLastCurse", "SpawnFinisherA0", "SpawnFinisherA1"};
constexpr arg_expr_t a224_0[] = {kPosition, kSize};
// Lists 228 to 230 take kIntParam2, a different selector from the kParam2 in lists such as a216_0.
// The two are not interchangeable, so copy the right one when basing a new row on these.
constexpr arg_expr_t a228_0[] = {kPosition, kIntParam2, kSize, kParam3};
constexpr arg_expr_t a229_0[] = {kPosition, kIntParam2, kSize, kParam3};
constexpr arg_expr_t a230_0[] = {kPosition, kIntParam2, kSize, kParam3};
constexpr arg_expr_t a233_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a234_0[] = {kPosition, kSize};
constexpr arg_expr_t a235_0[] = {kPosition, kSize};
constexpr arg_expr_t a236_0[] = {kPosition, kSize};
// The constant 0 in the fourth slot sets ids 237 to 239 apart from 274 to 276, which call the same
// three builders with 1 there, and from 69 to 71, which pass kParam3Set. The lists for 237, 238
// and 239 are identical, so change them together.
constexpr arg_expr_t a237_0[] = {kPosition, kPosition2, kSize, integer(0), kParam2};
constexpr arg_expr_t a238_0[] = {kPosition, kPosition2, kSize, integer(0), kParam2};
constexpr arg_expr_t a239_0[] = {kPosition, kPosition2, kSize, integer(0), kParam2};
constexpr arg_expr_t a241_0[] = {kPosition, kSize};
constexpr arg_expr_t a242_0[] = {kPosition, kSize};
constexpr arg_expr_t a244_0[] = {kWholeRequest};
// The row for this list mixes a single id with a true range: {248, 248} and {268, 270}. Both ends
// of a pair count, so the row covers four ids: 248, 268, 269 and 270.
constexpr arg_expr_t a248_0[] = {kPosition, kSize, integer(180), integer(0)};
constexpr arg_expr_t a249_0[] = {kPosition, kSize, kFacing};
// Nine slots, of which just the position and the size come from the request. The other seven are
// constants, so id 252 looks the same whatever kParam2 or facing the request carries.
constexpr arg_expr_t a252_0[] = {kPosition, integer(0), kSize, integer(162), integer(0), integer(1), integer(0), integer(0), integer(0)};
constexpr arg_expr_t a253_0[] = {kPosition, kSize};
constexpr arg_expr_t a255_0[] = {kPosition, kSize};
constexpr arg_expr_t a264_0[] = {kWholeRequest};
constexpr arg_expr_t a271_0[] = {kPosition, kPosition2, kParam3, kSize, kParam2};
// Three names for ids 271 to 273. Their shared list a271_0 puts kParam3 ahead of the size, unlike
// a274_0 for the next three ids, so the two lists can't stand in for each other.
constexpr std::string_view o271[] = {"SpawnArrowArcAlt1", "SpawnArrowArcAlt2", "SpawnArrowArcAlt3"};
constexpr arg_expr_t a274_0[] = {kPosition, kPosition2, kSize, integer(1), kParam2};
constexpr std::string_view o274[] = {"SpawnArrowShot1", "SpawnArrowShot2", "SpawnArrowShot3"};
// The size comes before the position here, the reverse of a279_0 below. Among the rows of both
// tables that name a constructor, this is the only one that sets .returns.
constexpr arg_expr_t a278_0[] = {kSize, kPosition};
constexpr arg_expr_t a279_0[] = {kPosition, kSize};
constexpr arg_expr_t a280_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a281_0[] = {kWholeRequest};
constexpr arg_expr_t a282_0[] = {kPosition, kSize};
constexpr arg_expr_t a283_0[] = {kPosition, kSize};
constexpr arg_expr_t a284_0[] = {kPosition, kSize};
constexpr arg_expr_t a285_0[] = {kWholeRequest};
constexpr std::string_view o285[] = {"SpawnFireBottleHit", "SpawnFireBottleHit2", "SpawnBubbleHit"};
constexpr arg_expr_t a288_0[] = {kPosition, kSize};
constexpr arg_expr_t a289_0[] = {kPosition, kSize};
// Ids 290 and 294 share one builder, and 291 to 293 between them belong to the next row. That is
// why the row holds two single pairs and not the range 290 to 294, which would overlap its
// neighbour.
constexpr arg_expr_t a290_0[] = {kWholeRequest};
constexpr arg_expr_t a291_0[] = {kWholeRequest};
constexpr std::string_view o291[] = {"SpawnSwipeHit", "SpawnSwipeSparkHitKind", "SpawnSwipeSparkStreakHitKind"};
constexpr arg_expr_t a295_0[] = {kWholeRequest};
// Eight names for ids 295 to 302. Id 299 is four past the start and gets index 4,
// SpawnBallStreakHitKind2. Inserting a name in the middle would shift the builder of each later
// id, and a ninth name would have no id, since 303 belongs to the row for 203.
constexpr std::string_view o295[] = {"SpawnSplashStreakHitKind", "SpawnSplashRingHitKind", "SpawnRingHitKind2", "SpawnBallHitKind2", "SpawnBallStreakHitKind2", "SpawnBallHitSmallKind", "SpawnBallHitKind", "SpawnBallStreakHitKind"};
// The last three slots of 308, 309 and 310 come back as the first three of 321, 322 and 323: 1, 0,
// 0, then 1.4, size_times(1.5f), 0, then 3, size_times(2.0f), 1. Keep the two groups matched when
// tuning one of them.
constexpr arg_expr_t a308_0[] = {kPosition, integer(0), kSize, kParam2, kFacing, integer(1), integer(0), integer(0)};
constexpr arg_expr_t a309_0[] = {kPosition, integer(1), kSize, kParam2, kFacing, real(1.4f), size_times(1.5f), integer(0)};
constexpr arg_expr_t a310_0[] = {kPosition, integer(1), kSize, kParam2, kFacing, integer(3), size_times(2.0f), integer(1)};
// Ids 311 and 313 pass size_over(3.0f) where ids 81 and 82 pass kSize to the same builders, so
// equal requests don't give these ids the same size argument.
constexpr arg_expr_t a311_0[] = {kPosition, kPosition2, size_over(3.0f), integer(0)};
// Ids 312 and 314 differ in colour alone. Id 83 has the colour of 314 but passes the size
// unscaled.
constexpr arg_expr_t a312_0[] = {kPosition, colour(0xC83232C8), size_times(2.0f), integer(5)};
constexpr arg_expr_t a313_0[] = {kPosition, kPosition2, size_over(3.0f), integer(0)};
constexpr arg_expr_t a314_0[] = {kPosition, colour(0xC8643296), size_times(2.0f), integer(5)};
constexpr arg_expr_t a315_0[] = {kPosition, kPosition2, size_over(3.0f)};
constexpr arg_expr_t a316_0[] = {kPosition, kPosition2, size_over(3.0f)};
// Id 25 uses the same constructor and the same first three slots, but ends with kSize and 1 where
// this list ends with 0 and 0.
constexpr arg_expr_t a317_0[] = {kSize, kPosition, kIntParam2, integer(0), integer(0)};
constexpr arg_expr_t a318_0[] = {kWholeRequest};
constexpr std::string_view o318[] = {"SpawnHeal3", "SpawnHeal4", "SpawnDispelGood"};
constexpr arg_expr_t a321_0[] = {integer(1), integer(0), integer(0), integer(4), integer(0), kPosition, integer(0), kSize, kParam2, kFacing};
// The first slot is a real here and an integer in a321_0 and a323_0. Each entry carries its own
// kind of number, so rows for one builder may differ in kind as well as in value.
constexpr arg_expr_t a322_0[] = {real(1.4f), size_times(1.5f), integer(0), integer(4), integer(0), kPosition, integer(1), kSize, kParam2, kFacing};
constexpr arg_expr_t a323_0[] = {integer(3), size_times(2.0f), integer(1), integer(4), integer(0), kPosition, integer(1), kSize, kParam2, kFacing};
// The same colour fills two slots, so a recolour needs both entries changed.
constexpr arg_expr_t a330_0[] = {kPosition, colour(0xC8C83232), kSize, colour(0xC8C83232)};
constexpr arg_expr_t a331_0[] = {kWholeRequest};
constexpr arg_expr_t a333_0[] = {kPosition, kSize};
constexpr std::string_view o333[] = {"SpawnMolotovSmall", "SpawnMolotovMedium", "SpawnMolotovLarge"};
constexpr arg_expr_t a336_0[] = {kPosition, integer(5), kSize, integer(0)};
constexpr arg_expr_t a337_0[] = {kPosition, integer(9), kSize, integer(1)};
constexpr arg_expr_t a338_0[] = {kPosition, kSize};
constexpr arg_expr_t a341_0[] = {kWholeRequest};
constexpr std::string_view o341[] = {"SpawnMoveTornado", "SpawnThunderVoltAt", "SpawnThunderVoltHit"};
// This is the one entry in either table that gives size_times two numbers; the others give it one.
// Keep both when copying the row.
constexpr arg_expr_t a344_0[] = {kPosition, integer(0), kParam2, size_times(7.0f, 0.25f)};
constexpr arg_expr_t a345_0[] = {kWholeRequest};
constexpr std::string_view o345[] = {"SpawnDarkMagic", "SpawnDarkMagic2", "SpawnDarkMagic4"};
constexpr arg_expr_t a348_0[] = {kWholeRequest};
// Seven names for ids 348 to 354; id 351 is three past the start and gets SpawnUpper6. The row
// also sets .returns, which therefore holds for all seven ids. C++ wants designated fields in
// declaration order, so .returns has to stay after .order.
constexpr std::string_view o348[] = {"SpawnHeal1", "SpawnHeal2", "SpawnUpper5", "SpawnUpper6", "SpawnUpper7", "SpawnUpper8", "SpawnUpper9"};
constexpr arg_expr_t a357_0[] = {integer(3), size_plus(1.0f), kPosition, kValue};
// Here the builder stays the same and a value varies: kValue in a357_0 stands for the entry that
// belongs to the id. Id 358 is one past 357 and gets index 1, 0xC832C832. Three colours match
// three ids, so widening the range needs another colour.
constexpr arg_expr_t v357[] = {colour(0xC8643296), colour(0xC832C832), colour(0xC83232C8)};
constexpr arg_expr_t a363_0[] = {kPosition, kSize};
constexpr std::string_view o363[] = {"SpawnAreaSleep", "SpawnBatFailItem", "SpawnBatBlind"};
constexpr arg_expr_t a366_0[] = {kPosition, kValue, integer(1), kSize};
// Six colours for ids 366 to 371, filling the kValue slot of a366_0. The first five have the
// leading byte A0; the last, for id 371, has 78, so it isn't simply another tint of the same
// strength of value.
constexpr arg_expr_t v366[] = {colour(0xA032C832), colour(0xA0C86496), colour(0xA0C86432), colour(0xA0969632), colour(0xA064FA14), colour(0x78FFFFFF)};
constexpr arg_expr_t a372_0[] = {kWholeRequest};
constexpr arg_expr_t a373_0[] = {kWholeRequest};
constexpr arg_expr_t a382_0[] = {kWholeRequest};
// Ids 382 and 384 call the same builders with the same lists as ids 98 and 104, but those two rows
// set .returns and these don't. Folding them together would change the flag for one id of each
// pair.
constexpr arg_expr_t a384_0[] = {kWholeRequest};
constexpr arg_expr_t a385_0[] = {kPosition, kSize, kFacing};
constexpr arg_expr_t a386_0[] = {kPosition, kSize, integer(1)};
constexpr arg_expr_t a387_0[] = {kPosition, kSize};
constexpr arg_expr_t a388_0[] = {kPosition, kSize};
// Id 66 calls the same builder with 16 and 0 where this list has 24 and 1. Neither list contains a
// size, so the size in the request doesn't reach the builder.
constexpr arg_expr_t a389_0[] = {kPosition, integer(8), integer(24), integer(1), real(0.03f)};
constexpr arg_expr_t a390_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a391_0[] = {kPosition, kSize};
constexpr arg_expr_t a392_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a393_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a394_0[] = {kPosition, kSize};
// Five names for ids 394 to 398 that share a position and a size. The numbers inside the names
// follow no order, so sorting the array would give the ids other builders.
constexpr std::string_view o394[] = {"SpawnThunderBall3", "SpawnSmoke5", "SpawnConcentrate4", "SpawnBinding2", "SpawnConcentrate"};
constexpr arg_expr_t a399_0[] = {integer(0), integer(0), kParam2, kPosition, kPosition2, integer(5)};
// The two positions are swapped against a399_0 and against id 82, which uses the same builder, so
// this call runs from the second position to the first. It also has the constant 1 and kParam2
// where id 82 has the size and 0.
constexpr arg_expr_t a399_1[] = {kPosition2, kPosition, integer(1), kParam2};

// A row names only the fields it uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr effect_row_t kRows[] = {
    {.ids = {{{160, 160}}}, .calls = {{{"SpawnFountainRingHit", a160_0}}}},
    {.ids = {{{162, 162}}}, .calls = {{{"SpawnShardShineHit", a162_0}}}},
    {.ids = {{{163, 163}}}, .calls = {{{"SpawnShardShineStreakHitOrange", a163_0}}}},
    {.ids = {{{164, 164}}}, .calls = {{{"SpawnHit2Primitives2", a164_0}, {"SpawnCircleFlash", a164_1}}}},
    {.ids = {{{165, 165}}}, .calls = {{{"SpawnShardRingStreakHit", a165_0}}}},
    {.ids = {{{166, 166}}}, .calls = {{{"SpawnSparkShardHit", a166_0}}}},
    {.ids = {{{167, 167}}}, .calls = {{{"SpawnSparkShardStreakHit", a167_0}}}},
    {.ids = {{{168, 168}}}, .calls = {{{"SpawnHitSparks", a168_0}, {"SpawnBall03Primitives", a168_1}}}},
    {.ids = {{{169, 171}}}, .calls = {{{"", a169_0}}}, .order = o169},
    {.ids = {{{172, 172}}}, .calls = {{{"SpawnBall03Ring", a172_0}}}},
    {.ids = {{{173, 173}}}, .calls = {{{"SpawnBloodSpray", a173_0}}}},
    {.ids = {{{174, 174}}}, .calls = {{{"SpawnBloodBurst", a174_0}}}},
    {.ids = {{{175, 175}}}, .calls = {{{"SpawnClawHit", a175_0}}}},
    {.ids = {{{176, 176}}}, .calls = {{{"SpawnClawHit2", a176_0}}}},
    {.ids = {{{177, 177}}}, .calls = {{{"SpawnEnchantFlash", a177_0}}}},
    {.ids = {{{178, 180}}}, .calls = {{{"", a178_0}}}, .order = o178},
    {.ids = {{{181, 181}}}, .calls = {{{"SpawnSkillHit10", a181_0}}}},
    {.ids = {{{182, 182}, {240, 240}}}, .calls = {{{"SpawnRotateAttack", a182_0}}}},
    {.ids = {{{183, 186}}}, .calls = {{{"", a183_0}}}, .order = o183},
    {.ids = {{{187, 187}, {277, 277}}}, .calls = {{{"SpawnConcentrate2", a187_0}}}},
    {.ids = {{{188, 188}, {258, 258}}}, .calls = {{{"SpawnRotateBlow2", a188_0}}}},
    {.ids = {{{189, 189}, {231, 231}, {259, 259}}}, .calls = {{{"SpawnTonfaSkill", a189_0}}}},
    {.ids = {{{190, 190}}}, .calls = {{{"SpawnIceNeedle2", a190_0}}}},
    {.ids = {{{191, 191}, {232, 232}, {260, 260}}}, .calls = {{{"SpawnTonfaSkill2", a191_0}}}},
    {.ids = {{{192, 192}}}, .calls = {{{"SpawnHitThrust2", a192_0}}}},
    {.ids = {{{193, 193}}}, .calls = {{{"SpawnGodPower2", a193_0}}}},
    {.ids = {{{194, 194}}}, .calls = {{{"efEffect::CSwordSkill::CSwordSkill", a194_0}}}},
    {.ids = {{{195, 195}}}, .calls = {{{"efEffect::CSwordSkill::CSwordSkill", a195_0}}}},
    {.ids = {{{196, 196}}}, .calls = {{{"efEffect::COlwynSkill7::COlwynSkill7", a196_0}}}},
    {.ids = {{{197, 197}}}, .calls = {{{"SpawnSwordSkill04", a197_0}}}},
    {.ids = {{{198, 198}}}, .calls = {{{"SpawnRotateAttack3", a198_0}, {"PlaySoundEffect", a198_1}}}},
    {.ids = {{{199, 199}, {305, 305}}}, .calls = {{{"SpawnAxeSkill", a199_0}}}},
    {.ids = {{{200, 200}, {306, 306}}}, .calls = {{{"SpawnAxeSkill2", a200_0}}}},
    {.ids = {{{201, 201}, {307, 307}}}, .calls = {{{"SpawnAxeSkill3", a201_0}}}},
    {.ids = {{{202, 202}}}, .calls = {{{"SpawnLightningRun3", a202_0}}}},
    {.ids = {{{203, 203}, {250, 250}, {303, 303}}}, .calls = {{{"SpawnKnifeSkill", a203_0}}}},
    {.ids = {{{204, 204}, {251, 251}, {304, 304}}}, .calls = {{{"SpawnPowerSlash", a204_0}}}},
    {.ids = {{{205, 205}, {256, 256}, {257, 257}}}, .calls = {{{"SpawnRotateBlow", a205_0}}}},
    {.ids = {{{206, 206}}}, .calls = {{{"SpawnKnifeSkill04", a206_0}}}},
    {.ids = {{{207, 207}}}, .calls = {{{"SpawnTwinSwordSkill", a207_0}}}},
    {.ids = {{{208, 208}}}, .calls = {{{"SpawnPuloStrike", a208_0}}}},
    {.ids = {{{209, 209}}}, .calls = {{{"SpawnMachineGun", a209_0}}}, .returns = true},
    {.ids = {{{210, 210}}}, .calls = {{{"SpawnFireStorm", a210_0}}}, .returns = true},
    {.ids = {{{211, 211}}}, .calls = {{{"SpawnAria2", a211_0}}}},
    {.ids = {{{212, 212}}}, .calls = {{{"SpawnAria3", a212_0}}}},
    {.ids = {{{213, 213}}}, .calls = {{{"SpawnPointCureRaised", a213_0}}}, .returns = true},
    {.ids = {{{214, 214}}}, .calls = {{{"SpawnPointCureRaisedRing", a214_0}}}, .returns = true},
    {.ids = {{{215, 215}}}, .calls = {{{"SpawnFire", a215_0}}}},
    {.ids = {{{216, 219}}}, .calls = {{{"", a216_0}}}, .order = o216},
    {.ids = {{{220, 220}}}, .calls = {{{"SpawnLaser", a220_0}}}},
    {.ids = {{{221, 223}}}, .calls = {{{"", a221_0}}}, .order = o221},
    {.ids = {{{224, 224}, {374, 374}}}, .calls = {{{"SpawnFinisherA2", a224_0}}}},
    {.ids = {{{228, 228}}}, .calls = {{{"SpawnKnifeSkill2", a228_0}}}},
    {.ids = {{{229, 229}, {246, 246}}}, .calls = {{{"SpawnTwinSwordSkill2", a229_0}}}},
    {.ids = {{{230, 230}, {378, 378}}}, .calls = {{{"SpawnTwinSwordSkill3", a230_0}}}},
    {.ids = {{{233, 233}, {261, 261}}}, .calls = {{{"SpawnLightningRun2", a233_0}}}},
    {.ids = {{{234, 234}}}, .calls = {{{"SpawnFinisherC0", a234_0}}}},
    {.ids = {{{235, 235}, {247, 247}, {262, 262}}}, .calls = {{{"SpawnFinisherC1", a235_0}}}},
    {.ids = {{{236, 236}, {263, 263}, {377, 377}}}, .calls = {{{"SpawnFinisherC2", a236_0}}}},
    {.ids = {{{237, 237}, {327, 327}}}, .calls = {{{"SpawnArrowShot1", a237_0}}}},
    {.ids = {{{238, 238}, {328, 328}}}, .calls = {{{"SpawnArrowShot2", a238_0}}}},
    {.ids = {{{239, 239}, {329, 329}}}, .calls = {{{"SpawnArrowShot3", a239_0}}}},
    {.ids = {{{241, 241}}}, .calls = {{{"SpawnRotateAttack2", a241_0}}}},
    {.ids = {{{242, 242}}}, .calls = {{{"SpawnThunderBeam", a242_0}}}},
    {.ids = {{{244, 244}, {375, 375}}}, .calls = {{{"SpawnFireStorm", a244_0}}}},
    {.ids = {{{248, 248}, {268, 270}}}, .calls = {{{"SpawnAxeSkill3", a248_0}}}},
    {.ids = {{{249, 249}}}, .calls = {{{"SpawnHitThrust3_2", a249_0}}}},
    {.ids = {{{252, 252}}}, .calls = {{{"SpawnSlashHit", a252_0}}}},
    {.ids = {{{253, 253}, {254, 254}}}, .calls = {{{"SpawnRotateAttack3", a253_0}}}},
    {.ids = {{{255, 255}}}, .calls = {{{"SpawnFinisherB2", a255_0}}}},
    {.ids = {{{264, 264}, {383, 383}}}, .calls = {{{"SpawnExplosion", a264_0}}}},
    {.ids = {{{271, 273}}}, .calls = {{{"", a271_0}}}, .order = o271},
    {.ids = {{{274, 276}}}, .calls = {{{"", a274_0}}}, .order = o274},
    {.ids = {{{278, 278}}}, .calls = {{{"efEffect::CSetTrap::CSetTrap", a278_0}}}, .returns = true},
    {.ids = {{{279, 279}}}, .calls = {{{"SpawnSpiderWeb", a279_0}}}},
    {.ids = {{{280, 280}}}, .calls = {{{"SpawnBallSpray", a280_0}}}},
    {.ids = {{{281, 281}}}, .calls = {{{"SpawnSimpleHeal", a281_0}}}, .returns = true},
    {.ids = {{{282, 282}}}, .calls = {{{"SpawnGroundFire", a282_0}}}, .returns = true},
    {.ids = {{{283, 283}}}, .calls = {{{"SpawnGroundFire2", a283_0}}}, .returns = true},
    {.ids = {{{284, 284}}}, .calls = {{{"SpawnSleepBubbles", a284_0}}}},
    {.ids = {{{285, 287}}}, .calls = {{{"", a285_0}}}, .order = o285},
    {.ids = {{{288, 288}}}, .calls = {{{"SpawnExplode5", a288_0}}}},
    {.ids = {{{289, 289}}}, .calls = {{{"SpawnExplode6", a289_0}}}},
    {.ids = {{{290, 290}, {294, 294}}}, .calls = {{{"SpawnSplashHitKind", a290_0}}}},
    {.ids = {{{291, 293}}}, .calls = {{{"", a291_0}}}, .order = o291},
    {.ids = {{{295, 302}}}, .calls = {{{"", a295_0}}}, .order = o295},
    {.ids = {{{308, 308}}}, .calls = {{{"SpawnIceSlash", a308_0}}}},
    {.ids = {{{309, 309}}}, .calls = {{{"SpawnIceSlash", a309_0}}}},
    {.ids = {{{310, 310}}}, .calls = {{{"SpawnIceSlash", a310_0}}}},
    {.ids = {{{311, 311}}}, .calls = {{{"SpawnDrain3", a311_0}}}},
    {.ids = {{{312, 312}}}, .calls = {{{"SpawnDrainParticles", a312_0}}}},
    {.ids = {{{313, 313}}}, .calls = {{{"SpawnDrain4", a313_0}}}},
    {.ids = {{{314, 314}}}, .calls = {{{"SpawnDrainParticles", a314_0}}}},
    {.ids = {{{315, 315}}}, .calls = {{{"SpawnDrain", a315_0}}}},
    {.ids = {{{316, 316}}}, .calls = {{{"SpawnDrain2", a316_0}}}},
    {.ids = {{{317, 317}}}, .calls = {{{"efEffect::CRevival::CRevival", a317_0}}}},
    {.ids = {{{318, 320}}}, .calls = {{{"", a318_0}}}, .order = o318},
    {.ids = {{{321, 321}}}, .calls = {{{"SpawnSparkHit", a321_0}}}},
    {.ids = {{{322, 322}}}, .calls = {{{"SpawnSparkHit", a322_0}}}},
    {.ids = {{{323, 323}}}, .calls = {{{"SpawnSparkHit", a323_0}}}},
    {.ids = {{{330, 330}}}, .calls = {{{"SpawnFatalHit", a330_0}}}},
    {.ids = {{{331, 331}}}, .calls = {{{"SpawnComboByKind", a331_0}}}, .returns = true},
    {.ids = {{{333, 335}}}, .calls = {{{"", a333_0}}}, .order = o333},
    {.ids = {{{336, 336}}}, .calls = {{{"SpawnIceCluster", a336_0}}}},
    {.ids = {{{337, 337}}}, .calls = {{{"SpawnIceCluster", a337_0}}}},
    {.ids = {{{338, 338}}}, .calls = {{{"SpawnGlaciationFifth", a338_0}}}},
    {.ids = {{{341, 343}}}, .calls = {{{"", a341_0}}}, .order = o341},
    {.ids = {{{344, 344}}}, .calls = {{{"efEffect::COlwynSkill7::COlwynSkill7", a344_0}}}},
    {.ids = {{{345, 347}}}, .calls = {{{"", a345_0}}}, .order = o345},
    {.ids = {{{348, 354}}}, .calls = {{{"", a348_0}}}, .order = o348, .returns = true},
    {.ids = {{{357, 359}}}, .calls = {{{"efEffect::CDowner::CDowner", a357_0}}}, .values = v357},
    {.ids = {{{363, 365}}}, .calls = {{{"", a363_0}}}, .order = o363},
    {.ids = {{{366, 371}}}, .calls = {{{"efEffect::CCureBadStatus::CCureBadStatus", a366_0}}}, .values = v366},
    {.ids = {{{372, 372}}}, .calls = {{{"SpawnEffectEnchant", a372_0}}}, .returns = true},
    {.ids = {{{373, 373}}}, .calls = {{{"SpawnWhiteStreakRing", a373_0}}}},
    {.ids = {{{382, 382}}}, .calls = {{{"SpawnSpecialFireAtTarget", a382_0}}}},
    {.ids = {{{384, 384}}}, .calls = {{{"SpawnRailgun", a384_0}}}},
    {.ids = {{{385, 385}}}, .calls = {{{"SpawnHitThrust3_5", a385_0}}}},
    {.ids = {{{386, 386}}}, .calls = {{{"SpawnConcentrate2", a386_0}}}},
    {.ids = {{{387, 387}}}, .calls = {{{"SpawnConcentrate5", a387_0}}}},
    {.ids = {{{388, 388}}}, .calls = {{{"SpawnShadowBind", a388_0}}}},
    {.ids = {{{389, 389}}}, .calls = {{{"SpawnKnifeSkill3", a389_0}}}},
    {.ids = {{{390, 390}}}, .calls = {{{"SpawnHealing8", a390_0}}}},
    {.ids = {{{391, 391}}}, .calls = {{{"SpawnDowner2", a391_0}}}},
    {.ids = {{{392, 392}}}, .calls = {{{"SpawnSakura", a392_0}}}},
    {.ids = {{{393, 393}}}, .calls = {{{"SpawnSakura2", a393_0}}}},
    {.ids = {{{394, 398}}}, .calls = {{{"", a394_0}}}, .order = o394},
    {.ids = {{{399, 399}}}, .calls = {{{"SpawnFierceBlade", a399_0}, {"SpawnDrain4", a399_1}}}},
};
}  // namespace effect_rows_mid

// The span refers to kRows without copying it, which works because kRows has static storage. This
// table alone doesn't answer the whole of 160 to 399: 24 ids, such as 161, 225, 332 and 381, are
// held by rows of the low table as extra pairs, so a lookup has to consult both.
const std::span<const effect_row_t> kEffectRowsMid{effect_rows_mid::kRows};
