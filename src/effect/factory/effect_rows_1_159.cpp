// The effect id table, ids 1-159: each row's ids, builders and arguments.
#include "effect/factory/effect_row.h"

namespace effect_rows_low {

using namespace effect_expr;

// One row a line, as the table reads.
// clang-format off
constexpr arg_expr_t a1_0[] = {kPosition, kSize};
// Three names for ids 1 to 3, matched in id order: id 2 is one past the start and gets index 1,
// SpawnSmokePuff. The ids share a1_0, so each of these builders must accept a position and a size.
constexpr std::string_view o1[] = {"SpawnExplode1", "SpawnSmokePuff", "SpawnSmoke"};
constexpr arg_expr_t a4_0[] = {kPosition};
constexpr arg_expr_t a5_0[] = {kPosition, kParam1, kSize};
// No size is passed here, unlike a5_0 above, so id 6 ignores the size of the request.
constexpr arg_expr_t a6_0[] = {kPosition, kParam1};
constexpr arg_expr_t a7_0[] = {kPosition, kSize};
// Four names for ids 7 to 10. The numbers in the names don't follow the ids: id 7 gets SpawnCombo3
// and id 10 gets SpawnCombo6. Sorting them would change what each id spawns.
constexpr std::string_view o7[] = {"SpawnCombo3", "SpawnCombo", "SpawnMagicSquare", "SpawnCombo6"};
// The first call of id 11 gets size_times(1.5f), while the second, fed by a11_1, gets kSize
// itself. Changing the factor therefore alters the proportion between the two effects.
constexpr arg_expr_t a11_0[] = {kPosition, colour(0xC8C86432), size_times(1.5f)};
constexpr arg_expr_t a11_1[] = {integer(1), real(1.4f), integer(0), kPosition, colour(0xF0C85032), kSize};
// The row for this list also answers id 161, which lies outside the range this table is named for.
// The mid table has no row for 161, so removing the extra pair would leave that id without an
// entry in either table.
constexpr arg_expr_t a12_0[] = {kPosition, kSize};
constexpr arg_expr_t a13_0[] = {kPosition, kSize, kParam2};
constexpr std::string_view o13[] = {"SpawnSlashHitNormal", "SpawnSlashHitSkill", "SpawnSlashHit2Normal", "SpawnSlashHit2Skill"};
// Id 17 has a row of its own because its list lacks the kParam2 that ids 13 to 16 pass. One row
// can vary the builder name by id, but its argument list is shared.
constexpr arg_expr_t a17_0[] = {kPosition, kSize};
constexpr arg_expr_t a18_0[] = {kPosition, kSize};
constexpr arg_expr_t a18_1[] = {integer(2), integer(1), integer(0), kPosition, colour(0xF0C85032), kSize};
constexpr arg_expr_t a19_0[] = {kParam2, kPosition, kPosition2, kParam3, kSize};
constexpr arg_expr_t a20_0[] = {kPosition, kSize, kParam2};
// Ids 21 and 91 use the same constructor and the same seven slots. Id 21 has 1, its colour, 4 and
// 0 in slots two to five; id 91 has 0.9, another colour, 0 and 0. Both end with the size and
// kParam2.
constexpr arg_expr_t a21_0[] = {kPosition, integer(1), colour(0xC86464C8), integer(4), integer(0), kSize, kParam2};
constexpr arg_expr_t a22_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a23_0[] = {kPosition, kSize, kParam2};
// Shared with id 599, the highest id in the two tables and the only one above 399. Code that sizes
// or bounds anything by the highest id has to allow for it.
constexpr arg_expr_t a24_0[] = {kPosition, kSize, kParam2};
// The size fills both the first and the fourth slot. Scaling the effect evenly means changing both
// entries.
constexpr arg_expr_t a25_0[] = {kSize, kPosition, kIntParam2, kSize, integer(1)};
constexpr arg_expr_t a26_0[] = {kPosition, size_over(3.0f)};
constexpr arg_expr_t a27_0[] = {kPosition, kSize};
constexpr arg_expr_t a28_0[] = {kPosition, kSize};
// Ids 29, 30 and 31 double as 360, 361 and 362, one extra pair in each row. Edits to the three
// lists therefore reach the higher ids as well.
constexpr arg_expr_t a29_0[] = {kPosition, kSize};
constexpr arg_expr_t a30_0[] = {kPosition, kSize};
constexpr arg_expr_t a31_0[] = {kPosition, kSize};
// Ids 32 and 33 are adjacent but written as two single pairs. A pair covers both its ends, so {32,
// 33} would name the same ids.
constexpr arg_expr_t a32_0[] = {kPosition, kSize};
constexpr arg_expr_t a34_0[] = {kPosition, kSize};
constexpr std::string_view o34[] = {"SpawnBatPoison2", "SpawnConfusion", "SpawnThunderBall2", "SpawnBatFailItem2"};
constexpr arg_expr_t a38_0[] = {integer(3), size_plus(1.0f), kPosition, colour(0xC8969632)};
constexpr arg_expr_t a39_0[] = {kPosition, kSize};
constexpr arg_expr_t a40_0[] = {kPosition, kSize};
constexpr arg_expr_t a41_0[] = {kSize, kPosition, kValue, integer(1), integer(1), integer(5)};
// Four colours for ids 41 to 44, put in the kValue slot of a41_0 while the constructor stays the
// same. Id 43 is two past the start and gets index 2, 0xC8643296. Ids 85 and 86 use the same
// constructor with a constant colour, so they need no array.
constexpr arg_expr_t v41[] = {colour(0xC8C85032), colour(0xC8C83232), colour(0xC8643296), colour(0xC83232C8)};
constexpr arg_expr_t a45_0[] = {kPosition, kSize};
constexpr arg_expr_t a46_0[] = {kPosition};
constexpr arg_expr_t a47_0[] = {kPosition};
// Id 47 begins with the same call and arguments as id 46 and adds this constructor call. The
// number comes before the position here, the reverse of a48_0.
constexpr arg_expr_t a47_1[] = {real(1.6f), kPosition};
constexpr arg_expr_t a48_0[] = {kPosition, real(0.6f), real(0.9f), integer(0), integer(1), integer(4), integer(0)};
constexpr arg_expr_t a49_0[] = {kPosition};
constexpr arg_expr_t a50_0[] = {kPosition, integer(1), integer(0)};
constexpr arg_expr_t a51_0[] = {kPosition, integer(3), real(1.6f), integer(1)};
// Ids 51 and 52 call the same builder. This list takes three slots from the request, where a51_0
// has the constants 3, 1.6 and 1. Ids 53 and 54 form the same kind of pair, with 3, 2 and 1 as
// constants.
constexpr arg_expr_t a52_0[] = {kPosition, kIntParam2, kSize, kParam3Set};
constexpr arg_expr_t a53_0[] = {kPosition, integer(3), integer(2), integer(1)};
constexpr arg_expr_t a54_0[] = {kPosition, kIntParam2, kSize, kParam3Set};
constexpr arg_expr_t a55_0[] = {kPosition, kSize};
constexpr arg_expr_t a56_0[] = {kPosition, kSize};
constexpr arg_expr_t a57_0[] = {kPosition, kSize};
constexpr arg_expr_t a58_0[] = {kPosition, kSize};
// Only the position comes from the request; 10.8 and 36 are constants, so the request's size has
// no say in id 59.
constexpr arg_expr_t a59_0[] = {kPosition, real(10.8f), integer(36)};
constexpr arg_expr_t a60_0[] = {kPosition, kSize};
constexpr arg_expr_t a61_0[] = {kPosition, integer(15)};
constexpr arg_expr_t a62_0[] = {kPosition, integer(15), kFacing};
// Both this list and a399_0 feed SpawnFierceBlade. This one starts with 1 and ends with
// size_or(5.0f), so the request's size has a part in it; the other starts with 0 and ends with a
// plain 5.
constexpr arg_expr_t a63_0[] = {integer(1), integer(0), kParam2, kPosition, kPosition2, size_or(5.0f)};
constexpr arg_expr_t a64_0[] = {kPosition, kPosition2, kSize, kParam2};
constexpr arg_expr_t a65_0[] = {kPosition, integer(7), integer(0)};
// The second call of id 65 plays a sound and takes neither position nor size. It has the same
// shape as a198_1, a name followed by 100 and 0.
constexpr arg_expr_t a65_1[] = {text("sb022"), integer(100), integer(0)};
constexpr arg_expr_t a66_0[] = {kPosition, integer(8), integer(16), integer(0), real(0.03f)};
constexpr arg_expr_t a67_0[] = {kPosition, kSize};
constexpr arg_expr_t a68_0[] = {kPosition, kPosition2, kSize, kParam2};
// The fourth slot takes kParam3Set, where the lists for 237 to 239 have 0 and the list for 274 to
// 276 has 1. Ids 69 to 71 thus let the request decide what those other rows settle in advance.
constexpr arg_expr_t a69_0[] = {kPosition, kPosition2, kSize, kParam3Set, kParam2};
constexpr std::string_view o69[] = {"SpawnArrowShot1", "SpawnArrowShot2", "SpawnArrowShot3"};
constexpr arg_expr_t a72_0[] = {kPosition, kPosition2, kSize};
// The constant 0 after kParam2 is an extra slot that a19_0, for SpawnProjectile, doesn't have. The
// remaining entries keep the same order, so dropping the 0 would move each of them one place
// forward.
constexpr arg_expr_t a73_0[] = {kParam2, integer(0), kPosition, kPosition2, kParam3, kSize};
constexpr arg_expr_t a74_0[] = {kPosition, kPosition2, kParam3, kSize, kParam2};
// Five ids share this list: 75, 226, 245, 266 and 325. The rows for 74 and 76 also hold several
// ids, so a small change to an arrow list spreads across much of the id range.
constexpr arg_expr_t a75_0[] = {kPosition, kPosition2, kParam3, kSize, kParam2};
// This list has a 0 between the size and kParam2 that a74_0 and a75_0 lack, so it can't be merged
// with them although the other entries agree.
constexpr arg_expr_t a76_0[] = {kPosition, kPosition2, kParam3, kSize, integer(0), kParam2};
constexpr arg_expr_t a77_0[] = {kPosition, kSize};
constexpr arg_expr_t a78_0[] = {kPosition, kPosition2, kParam2};
constexpr arg_expr_t a79_0[] = {kPosition, kPosition2, kParam2};
constexpr arg_expr_t a80_0[] = {kPosition, kSize};
constexpr arg_expr_t a81_0[] = {kPosition, kPosition2, kSize, integer(0)};
constexpr arg_expr_t a82_0[] = {kPosition, kPosition2, kSize, integer(0)};
constexpr arg_expr_t a83_0[] = {kPosition, colour(0xC8643296), kSize, integer(5)};
constexpr arg_expr_t a84_0[] = {kPosition, kSize};
constexpr arg_expr_t a85_0[] = {kSize, kPosition, colour(0xC8000000), integer(1), integer(1), integer(5)};
// Ids 85 and 86 differ in the last slot alone, 5 against 2. Both have the same constant colour, so
// recolouring the pair means editing two lists.
constexpr arg_expr_t a86_0[] = {kSize, kPosition, colour(0xC8000000), integer(1), integer(1), integer(2)};
constexpr arg_expr_t a87_0[] = {kPosition, kSize};
constexpr arg_expr_t a88_0[] = {kPosition};
constexpr arg_expr_t a89_0[] = {kPosition, kSize, kParam2};
// The sine, a zero and the cosine of the facing fill the first three slots, the shape of a flat
// direction vector: a facing of 0 gives 0, 0, 1. Keep the three together and in this order. Other
// thrust rows, such as 62 and 249, pass kFacing itself instead.
constexpr arg_expr_t a90_0[] = {kSinFacing, integer(0), kCosFacing, kPosition, kSize, integer(0)};
constexpr arg_expr_t a91_0[] = {kPosition, real(0.9f), colour(0xC8C86496), integer(0), integer(0), kSize, kParam2};
// The first call of id 92 uses size_times(3.0f), while ids 29 and 360 give the same builder the
// plain size. The second call, fed by a92_1, keeps the plain size too.
constexpr arg_expr_t a92_0[] = {kPosition, size_times(3.0f)};
constexpr arg_expr_t a92_1[] = {kPosition, kPosition2, kSize, integer(0)};
constexpr arg_expr_t a93_0[] = {kPosition, kSize};
constexpr arg_expr_t a94_0[] = {kPosition, kSize};
constexpr arg_expr_t a95_0[] = {integer(3), kPosition};
constexpr arg_expr_t a96_0[] = {kWholeRequest};
// Ids 97, 126 and 143 share one builder and add a colour and a number to the whole request. Id 126
// changes the colour, while id 143 keeps this colour and changes the last number from 0 to 1.
constexpr arg_expr_t a97_0[] = {kWholeRequest, colour(0xC8C85032), integer(0)};
constexpr arg_expr_t a98_0[] = {kWholeRequest};
constexpr arg_expr_t a99_0[] = {kWholeRequest};
constexpr arg_expr_t a100_0[] = {kWholeRequest};
// Three names for ids 100 to 102, each called with the whole request. The row sets .returns once
// for all three, so a builder that needs a different flag has to move to its own row.
constexpr std::string_view o100[] = {"SpawnBlizzard", "SpawnGlaciation", "SpawnThunderVolt"};
constexpr arg_expr_t a103_0[] = {kWholeRequest, integer(0)};
constexpr arg_expr_t a104_0[] = {kWholeRequest};
constexpr arg_expr_t a105_0[] = {kWholeRequest};
// Serves 106, 108 and 109 but not 107, which has the next row. The row therefore uses separate
// pairs; a range from 106 to 109 would also claim 107.
constexpr arg_expr_t a106_0[] = {kPosition, kSize};
constexpr arg_expr_t a107_0[] = {kWholeRequest};
constexpr arg_expr_t a110_0[] = {kWholeRequest};
// Sixteen names for ids 110 to 125, the longest such array in the two tables. Id 118 is eight past
// the start and gets index 8, SpawnRotateFireBall. Inserting or removing a name shifts all the ids
// after it, so append only together with a wider range, and note that 126 is already taken.
constexpr std::string_view o110[] = {"SpawnFireBallRed", "SpawnFireBallBlue", "SpawnFireBallYellow", "SpawnFireBallPurple", "SpawnFireShootBlue", "SpawnFireShootYellow", "SpawnFireShootPurple", "SpawnFireShootPurpleFlames", "SpawnRotateFireBall", "SpawnFireBreath2Yellow", "SpawnFireBreath2Purple", "SpawnFireBurstGreen", "SpawnFireBurstRed", "SpawnFireBurstBlue", "SpawnFireBurstYellow", "SpawnFireBurstPurple"};
constexpr arg_expr_t a126_0[] = {kWholeRequest, colour(0xC8643296), integer(0)};
constexpr arg_expr_t a127_0[] = {kWholeRequest};
constexpr arg_expr_t a128_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a129_0[] = {kWholeRequest};
constexpr arg_expr_t a130_0[] = {kWholeRequest};
constexpr arg_expr_t a131_0[] = {kWholeRequest};
constexpr std::string_view o131[] = {"SpawnUpperHitExRise", "SpawnRingRayBurstBack", "SpawnUpperHitExFall", "SpawnStoneBurst"};
constexpr arg_expr_t a135_0[] = {kWholeRequest};
constexpr arg_expr_t a136_0[] = {kWholeRequest};
constexpr arg_expr_t a137_0[] = {kWholeRequest};
// Five names for ids 137 to 141. Id 142 isn't part of this group: it is an extra pair in the row
// for 96.
constexpr std::string_view o137[] = {"SpawnThrustHit", "SpawnIceThrustHit", "SpawnSmokePair", "SpawnShortSmoke", "SpawnRisingPillars"};
constexpr arg_expr_t a143_0[] = {kWholeRequest, colour(0xC8C85032), integer(1)};
constexpr arg_expr_t a144_0[] = {kWholeRequest};
// Covers ids 146 and 147. The neighbours 145 and 148 are answered by the rows for 99 and 45, so a
// gap in the list names doesn't mean that an id is free.
constexpr arg_expr_t a146_0[] = {kWholeRequest};
constexpr arg_expr_t a149_0[] = {kWholeRequest};
constexpr arg_expr_t a151_0[] = {kWholeRequest};
constexpr arg_expr_t a154_0[] = {kWholeRequest};
constexpr arg_expr_t a155_0[] = {kWholeRequest};
constexpr arg_expr_t a156_0[] = {kWholeRequest};
constexpr arg_expr_t a157_0[] = {kPosition, colour(0xC8643296), kSize};
constexpr arg_expr_t a158_0[] = {kWholeRequest};
// Shared by 159, 243 and 376. The last two fall in the number range of the mid table, which has no
// rows for them.
constexpr arg_expr_t a159_0[] = {kPosition, kSize};

// A row names only the fields it uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr effect_row_t kRows[] = {
    {.ids = {{{1, 3}}}, .calls = {{{"", a1_0}}}, .order = o1},
    {.ids = {{{4, 4}}}, .calls = {{{"SpawnSmokeBall", a4_0}}}},
    {.ids = {{{5, 5}}}, .calls = {{{"SpawnCombo5", a5_0}}}},
    {.ids = {{{6, 6}}}, .calls = {{{"SpawnConcentrate3", a6_0}}}},
    {.ids = {{{7, 10}}}, .calls = {{{"", a7_0}}}, .order = o7},
    {.ids = {{{11, 11}}}, .calls = {{{"SpawnBall03Fountain", a11_0}, {"SpawnCircleFlash", a11_1}}}},
    {.ids = {{{12, 12}, {161, 161}}}, .calls = {{{"SpawnFountainRingStreakHit", a12_0}}}},
    {.ids = {{{13, 16}}}, .calls = {{{"", a13_0}}}, .order = o13},
    {.ids = {{{17, 17}}}, .calls = {{{"SpawnThrustHitNormal", a17_0}}}},
    {.ids = {{{18, 18}}}, .calls = {{{"SpawnShardShineStreakHitOrange", a18_0}, {"SpawnCircleFlash", a18_1}}}},
    {.ids = {{{19, 19}}}, .calls = {{{"SpawnProjectile", a19_0}}}},
    {.ids = {{{20, 20}}}, .calls = {{{"SpawnHealing", a20_0}}}},
    {.ids = {{{21, 21}}}, .calls = {{{"efEffect::CHealing::CHealing", a21_0}}}},
    {.ids = {{{22, 22}}}, .calls = {{{"SpawnHealing2", a22_0}}}},
    {.ids = {{{23, 23}}}, .calls = {{{"SpawnAreaHealing", a23_0}}}},
    {.ids = {{{24, 24}, {599, 599}}}, .calls = {{{"SpawnHealing3", a24_0}}}},
    {.ids = {{{25, 25}}}, .calls = {{{"efEffect::CRevival::CRevival", a25_0}}}},
    {.ids = {{{26, 26}}}, .calls = {{{"SpawnBloodSplash", a26_0}}}},
    {.ids = {{{27, 27}}}, .calls = {{{"SpawnCureBadStatus2", a27_0}}}},
    {.ids = {{{28, 28}}}, .calls = {{{"SpawnCureBadStatus3", a28_0}}}},
    {.ids = {{{29, 29}, {360, 360}}}, .calls = {{{"SpawnBatPoison", a29_0}}}},
    {.ids = {{{30, 30}, {361, 361}}}, .calls = {{{"SpawnDeadlyPoison", a30_0}}}},
    {.ids = {{{31, 31}, {362, 362}}}, .calls = {{{"SpawnAreaPoison", a31_0}}}},
    {.ids = {{{32, 32}, {33, 33}}}, .calls = {{{"SpawnSmoke4", a32_0}}}},
    {.ids = {{{34, 37}}}, .calls = {{{"", a34_0}}}, .order = o34},
    {.ids = {{{38, 38}}}, .calls = {{{"efEffect::CDowner::CDowner", a38_0}}}},
    {.ids = {{{39, 39}, {355, 355}}}, .calls = {{{"SpawnDowner", a39_0}}}},
    {.ids = {{{40, 40}, {356, 356}}}, .calls = {{{"SpawnDowner3", a40_0}}}},
    {.ids = {{{41, 44}}}, .calls = {{{"efEffect::CUpper::CUpper", a41_0}}}, .values = v41},
    {.ids = {{{45, 45}, {148, 148}}}, .calls = {{{"SpawnUpper2", a45_0}}}},
    {.ids = {{{46, 46}}}, .calls = {{{"SpawnFire3", a46_0}}}},
    {.ids = {{{47, 47}}}, .calls = {{{"SpawnFire3", a47_0}, {"efEffect::CFireStorm::CFireStorm", a47_1}}}},
    {.ids = {{{48, 48}}}, .calls = {{{"SpawnEffectModel2", a48_0}}}},
    {.ids = {{{49, 49}}}, .calls = {{{"SpawnGlaciation2", a49_0}}}},
    {.ids = {{{50, 50}}}, .calls = {{{"SpawnGlacialEnd", a50_0}}}},
    {.ids = {{{51, 51}}}, .calls = {{{"SpawnThunderStrike", a51_0}}}},
    {.ids = {{{52, 52}}}, .calls = {{{"SpawnThunderStrike", a52_0}}}},
    {.ids = {{{53, 53}}}, .calls = {{{"SpawnRoaringThunder", a53_0}}}},
    {.ids = {{{54, 54}}}, .calls = {{{"SpawnRoaringThunder", a54_0}}}},
    {.ids = {{{55, 55}, {381, 381}}}, .calls = {{{"SpawnRotateHit", a55_0}}}},
    {.ids = {{{56, 56}, {380, 380}}}, .calls = {{{"SpawnCrush4", a56_0}}}},
    {.ids = {{{57, 57}, {339, 339}}}, .calls = {{{"SpawnWindSonic", a57_0}}}},
    {.ids = {{{58, 58}, {340, 340}}}, .calls = {{{"SpawnWindSonicTrail", a58_0}}}},
    {.ids = {{{59, 59}}}, .calls = {{{"efEffect::CTornado::CTornado", a59_0}}}},
    {.ids = {{{60, 60}}}, .calls = {{{"SpawnFire2", a60_0}}}},
    {.ids = {{{61, 61}}}, .calls = {{{"SpawnSmoke3", a61_0}}}},
    {.ids = {{{62, 62}}}, .calls = {{{"SpawnHitThrust2", a62_0}}}},
    {.ids = {{{63, 63}}}, .calls = {{{"SpawnFierceBlade", a63_0}}}},
    {.ids = {{{64, 64}}}, .calls = {{{"SpawnReppa", a64_0}}}},
    {.ids = {{{65, 65}}}, .calls = {{{"SpawnPowerSlash", a65_0}, {"PlaySoundEffect", a65_1}}}},
    {.ids = {{{66, 66}}}, .calls = {{{"SpawnKnifeSkill3", a66_0}}}},
    {.ids = {{{67, 67}}}, .calls = {{{"SpawnGodPower3", a67_0}}}},
    {.ids = {{{68, 68}}}, .calls = {{{"SpawnProjectile2", a68_0}}}},
    {.ids = {{{69, 71}}}, .calls = {{{"", a69_0}}}, .order = o69},
    {.ids = {{{72, 72}}}, .calls = {{{"SpawnDrain2", a72_0}}}},
    {.ids = {{{73, 73}}}, .calls = {{{"SpawnProjectile3", a73_0}}}},
    {.ids = {{{74, 74}, {225, 225}, {265, 265}, {324, 324}}}, .calls = {{{"SpawnArrowArc1", a74_0}}}},
    {.ids = {{{75, 75}, {226, 226}, {245, 245}, {266, 266}, {325, 325}}}, .calls = {{{"SpawnArrowArc2", a75_0}}}},
    {.ids = {{{76, 76}, {227, 227}, {267, 267}, {326, 326}, {379, 379}}}, .calls = {{{"SpawnArrowArc3", a76_0}}}},
    {.ids = {{{77, 77}}}, .calls = {{{"SpawnExplosion2", a77_0}}}},
    {.ids = {{{78, 78}}}, .calls = {{{"SpawnFire5", a78_0}}}},
    {.ids = {{{79, 79}}}, .calls = {{{"SpawnFire6", a79_0}}}},
    {.ids = {{{80, 80}}}, .calls = {{{"SpawnHeartBarrage", a80_0}}}},
    {.ids = {{{81, 81}}}, .calls = {{{"SpawnDrain3", a81_0}}}},
    {.ids = {{{82, 82}}}, .calls = {{{"SpawnDrain4", a82_0}}}},
    {.ids = {{{83, 83}}}, .calls = {{{"SpawnDrainParticles", a83_0}}}},
    {.ids = {{{84, 84}}}, .calls = {{{"SpawnRotateHit4", a84_0}}}},
    {.ids = {{{85, 85}}}, .calls = {{{"efEffect::CUpper::CUpper", a85_0}}}},
    {.ids = {{{86, 86}}}, .calls = {{{"efEffect::CUpper::CUpper", a86_0}}}},
    {.ids = {{{87, 87}}}, .calls = {{{"SpawnOffbeatStrike", a87_0}}}},
    {.ids = {{{88, 88}}}, .calls = {{{"SpawnCrush", a88_0}}}},
    {.ids = {{{89, 89}}}, .calls = {{{"SpawnCureBadStatus", a89_0}}}},
    {.ids = {{{90, 90}}}, .calls = {{{"SpawnHitThrust3", a90_0}}}},
    {.ids = {{{91, 91}}}, .calls = {{{"efEffect::CHealing::CHealing", a91_0}}}},
    {.ids = {{{92, 92}}}, .calls = {{{"SpawnBatPoison", a92_0}, {"SpawnDrain3", a92_1}}}},
    {.ids = {{{93, 93}}}, .calls = {{{"SpawnSpiderThread", a93_0}}}},
    {.ids = {{{94, 94}}}, .calls = {{{"SpawnBinding", a94_0}}}},
    {.ids = {{{95, 95}}}, .calls = {{{"efEffect::CMorningShot::CMorningShot", a95_0}}}},
    {.ids = {{{96, 96}, {142, 142}}}, .calls = {{{"SpawnFireShootRed", a96_0}}}, .returns = true},
    {.ids = {{{97, 97}}}, .calls = {{{"SpawnGroundFlame", a97_0}}}, .returns = true},
    {.ids = {{{98, 98}}}, .calls = {{{"SpawnSpecialFireAtTarget", a98_0}}}, .returns = true},
    {.ids = {{{99, 99}, {145, 145}}}, .calls = {{{"SpawnIceNeedle", a99_0}}}, .returns = true},
    {.ids = {{{100, 102}}}, .calls = {{{"", a100_0}}}, .order = o100, .returns = true},
    {.ids = {{{103, 103}}}, .calls = {{{"SpawnLightningStrike", a103_0}}}, .returns = true},
    {.ids = {{{104, 104}}}, .calls = {{{"SpawnRailgun", a104_0}}}, .returns = true},
    {.ids = {{{105, 105}}}, .calls = {{{"SpawnPlanetThunderSpark", a105_0}}}, .returns = true},
    {.ids = {{{106, 106}, {108, 108}, {109, 109}}}, .calls = {{{"SpawnSmokeTest", a106_0}}}},
    {.ids = {{{107, 107}}}, .calls = {{{"SpawnBlackHole", a107_0}}}, .returns = true},
    {.ids = {{{110, 125}}}, .calls = {{{"", a110_0}}}, .order = o110, .returns = true},
    {.ids = {{{126, 126}}}, .calls = {{{"SpawnGroundFlame", a126_0}}}, .returns = true},
    {.ids = {{{127, 127}}}, .calls = {{{"SpawnThunderVoltAlt", a127_0}}}, .returns = true},
    {.ids = {{{128, 128}}}, .calls = {{{"SpawnDomeKind", a128_0}}}},
    {.ids = {{{129, 129}, {332, 332}}}, .calls = {{{"SpawnAriaFromRequest", a129_0}}}, .returns = true},
    {.ids = {{{130, 130}, {150, 150}}}, .calls = {{{"SpawnRingRayBurst", a130_0}}}, .returns = true},
    {.ids = {{{131, 134}}}, .calls = {{{"", a131_0}}}, .order = o131, .returns = true},
    {.ids = {{{135, 135}, {152, 152}}}, .calls = {{{"SpawnSmokeRayBurst", a135_0}}}, .returns = true},
    {.ids = {{{136, 136}, {153, 153}}}, .calls = {{{"SpawnTwinkleVoltHit", a136_0}}}, .returns = true},
    {.ids = {{{137, 141}}}, .calls = {{{"", a137_0}}}, .order = o137, .returns = true},
    {.ids = {{{143, 143}}}, .calls = {{{"SpawnGroundFlame", a143_0}}}, .returns = true},
    {.ids = {{{144, 144}}}, .calls = {{{"SpawnFlareBurst", a144_0}}}, .returns = true},
    {.ids = {{{146, 146}, {147, 147}}}, .calls = {{{"SpawnGlaciationAt", a146_0}}}, .returns = true},
    {.ids = {{{149, 149}}}, .calls = {{{"SpawnIceFall", a149_0}}}, .returns = true},
    {.ids = {{{151, 151}}}, .calls = {{{"SpawnThunderUpperHit", a151_0}}}, .returns = true},
    {.ids = {{{154, 154}}}, .calls = {{{"SpawnMultiSwipeHit", a154_0}}}},
    {.ids = {{{155, 155}}}, .calls = {{{"SpawnDrain6", a155_0}}}},
    {.ids = {{{156, 156}}}, .calls = {{{"SpawnUpperHitExFallViolet", a156_0}}}, .returns = true},
    {.ids = {{{157, 157}}}, .calls = {{{"SpawnKnifeSkill", a157_0}}}},
    {.ids = {{{158, 158}}}, .calls = {{{"SpawnFireShootPurpleFlat", a158_0}}}, .returns = true},
    {.ids = {{{159, 159}, {243, 243}, {376, 376}}}, .calls = {{{"SpawnDarkFinisher", a159_0}}}},
};
}  // namespace effect_rows_low

// The span refers to kRows without copying it, and stays valid because kRows has static storage.
// Taken together with the mid table, the rows cover each id from 1 to 399 once, plus 599. Before
// adding an id, search the extra pairs of both tables, or two rows will claim it.
const std::span<const effect_row_t> kEffectRowsLow{effect_rows_low::kRows};
