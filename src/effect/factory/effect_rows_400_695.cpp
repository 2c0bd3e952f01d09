// The effect id table, ids 400-695: each row's ids, builders and arguments.
#include "effect/factory/effect_row.h"

namespace effect_rows_high {

using namespace effect_expr;

// One row a line, as the table reads.
// clang-format off
constexpr arg_expr_t a400_0[] = {kParam1, kParam2, kPosition, kPosition2, kSize};
// The number in a name is the row's first id, and the digit after the underscore is the call's
// place within that row. Entries are positional: this builder gets position then size, while the
// CFlowerLight list below gets size then position. Swapping two entries still compiles, since they
// share one type, so the order must be checked against the builder.
constexpr arg_expr_t a401_0[] = {kPosition, kSize};
constexpr arg_expr_t a402_0[] = {kSize, kPosition};
// Same builder and shape as the first call of 453. The two differ in the colour, 0xC8969632 here
// and 0xC8C83232 there, and 453 adds a sound as its second call.
constexpr arg_expr_t a403_0[] = {kPosition, colour(0xC8969632), kSize, integer(5)};
constexpr arg_expr_t a404_0[] = {kPosition, kSize};
constexpr arg_expr_t a405_0[] = {kPosition, kSize};
// Built from the kInt forms and without kPosition. Row 585 calls the same builder with the same
// first four entries, and the final integer, 0 here and 1 there, is what separates the two
// effects.
constexpr arg_expr_t a406_0[] = {kIntParam2, kIntParam3, kSize, kIntFacing, integer(0)};
// Ids 407 and 408 share this list. Their row names them as two one-id ranges, and nothing in the
// arguments depends on which of the two was asked for, so a change here alters both.
constexpr arg_expr_t a407_0[] = {kPosition, kParam1};
// One argument list serves the whole 409-411 row, so each builder named in o409 has to accept
// position then size. A builder with other parameters needs a row of its own.
constexpr arg_expr_t a409_0[] = {kPosition, kSize};
// One builder name per id, in id order, counted from the row's first id: 409 takes entry 0, 410
// takes entry 1, SpawnQuake, and 411 takes entry 2. The length must equal the number of ids in the
// row, here 411 - 409 + 1 = 3, and reordering the names reassigns the ids.
constexpr std::string_view o409[] = {"SpawnCrush2", "SpawnQuake", "SpawnCrush3"};
constexpr arg_expr_t a412_0[] = {kPosition};
// These three builders take a position and no size, unlike the 409-411 group just before them,
// which is why the two neighbouring runs can't be merged into one row.
constexpr std::string_view o412[] = {"SpawnShock", "SpawnLightning", "SpawnGlaciationBurst"};
constexpr arg_expr_t a415_0[] = {kPosition, kSize};
// Ids 416, 417 and 418 construct the same class and differ in the third and fourth entries: 3 and
// 0, then 4 and 2, then 8 and 3. Two entries change at once, and neither run is evenly spaced, so
// each id keeps a full list of its own.
constexpr arg_expr_t a416_0[] = {kSize, kPosition, integer(3), integer(0), integer(1)};
constexpr arg_expr_t a417_0[] = {kSize, kPosition, integer(4), integer(2), integer(1)};
constexpr arg_expr_t a418_0[] = {kSize, kPosition, integer(8), integer(3), integer(1)};
// The fourth entry is a colour here but a plain integer in 420, although both rows name the same
// constructor. Keep the kind as well as the value when copying between them. The colours in these
// two lists have a zero top byte, while those in the other lists have a non-zero one.
constexpr arg_expr_t a419_0[] = {real(1.5f), kPosition, colour(0x00A0D2F0), colour(0x00FFFFFF)};
constexpr arg_expr_t a420_0[] = {real(1.5f), kPosition, colour(0x00141450), integer(0)};
constexpr arg_expr_t a421_0[] = {kPosition, kSize};
// A name may be a constructor path as well as a plain function: 422 takes the middle entry and
// constructs CCurseRain from the same position and size that its two neighbours get.
constexpr std::string_view o421[] = {"SpawnCureBadStatus4", "efEffect::CCurseRain::CCurseRain", "SpawnUpper12"};
// Shares its builder with 647, which passes 0 and 2 where this list passes 1 and 3.
constexpr arg_expr_t a424_0[] = {kPosition, kSize, integer(1), integer(3)};
constexpr arg_expr_t a425_0[] = {kPosition, kSize};
constexpr arg_expr_t a426_0[] = {kPosition, kSize};
// The scaled size comes before the position here, the reverse of the lists around it, because the
// class is constructed directly and its parameters set the order.
constexpr arg_expr_t a427_0[] = {size_times(0.6f), kPosition};
// The trailing 1 tells this effect from 661, which calls the same builder with a trailing 2.
constexpr arg_expr_t a428_0[] = {kPosition, kSize, integer(1)};
constexpr arg_expr_t a429_0[] = {kPosition, kSize};
// Five names for ids 429-433. The fourth, SpawnRotateHit5, belongs to 432 and is also the first
// call of row 566, so changing that builder shows up under both ids.
constexpr std::string_view o429[] = {"SpawnByako2", "SpawnRotateHit6", "SpawnSickleWindHit", "SpawnRotateHit5", "SpawnSkillHit10_2"};
// Nine positional entries, with the size third and bare integers filling most of the rest. Nothing
// in the list labels them, so count places against the builder before editing: the 180 is the
// fourth argument.
constexpr arg_expr_t a434_0[] = {kPosition, integer(0), kSize, integer(180), integer(0), integer(3), integer(0), integer(1), integer(1)};
constexpr arg_expr_t a435_0[] = {kPosition, kSize};
// The numbered SpawnFireSpear builders don't share one parameter list. This one gets two
// positions, 438 gets a position and a size, 439 and 440 get two positions and a size, and 448 and
// 449 put a text entry first.
constexpr arg_expr_t a436_0[] = {kPosition, kPosition2};
constexpr arg_expr_t a437_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a438_0[] = {kPosition, kSize};
constexpr arg_expr_t a439_0[] = {kPosition, kPosition2, kSize};
constexpr arg_expr_t a440_0[] = {kPosition, kPosition2, kSize};
constexpr arg_expr_t a441_0[] = {kPosition, kSize};
constexpr std::string_view o441[] = {"SpawnReturnSickle", "SpawnConcentrate10", "SpawnSickleFlash"};
constexpr arg_expr_t a444_0[] = {kPosition, kParam2, kSize};
constexpr arg_expr_t a445_0[] = {kPosition, kPosition2, kSize};
constexpr arg_expr_t a446_0[] = {kPosition, kSize};
constexpr arg_expr_t a447_0[] = {kPosition, kPosition2, kSize};
// The text entry is what separates 448 from 449: both call SpawnFireSpear2 with the same two
// positions, one with "spear_n" and the other with "sword_n". No size is passed.
constexpr arg_expr_t a448_0[] = {text("spear_n"), kPosition, kPosition2};
constexpr arg_expr_t a449_0[] = {text("sword_n"), kPosition, kPosition2};
constexpr arg_expr_t a450_0[] = {kPosition, kPosition2};
constexpr arg_expr_t a451_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a452_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a453_0[] = {kPosition, colour(0xC8C83232), kSize, integer(5)};
// Arguments of the row's second call, PlaySoundEffect. In each row that plays a sound, the sound
// call is listed after the spawning call.
constexpr arg_expr_t a453_1[] = {text("ef098"), integer(100), integer(0)};
constexpr arg_expr_t a454_0[] = {kPosition, kSize, real(2.19911f)};
constexpr arg_expr_t a454_1[] = {text("sb021"), integer(100), integer(0)};
constexpr arg_expr_t a455_0[] = {kPosition, kSize};
// The digits in these names are part of the builder names and say nothing about the id. Place
// alone decides: 458 is entry 458 - 455 = 3, SpawnSmoke2.
constexpr std::string_view o455[] = {"SpawnWildStrikes", "SpawnRotateHit2", "SpawnRotateHit3", "SpawnSmoke2", "SpawnDarkMagic3", "SpawnUpper4"};
constexpr arg_expr_t a461_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a462_0[] = {kPosition, kPosition2, kSize, kParam1, kParam2};
constexpr arg_expr_t a463_0[] = {kPosition, kSize};
// Six unrelated builders share a row because they take the same two arguments and their ids are
// consecutive. For example, 466 is entry 3, SpawnFeatherStorm.
constexpr std::string_view o463[] = {"SpawnOlwynSkill7", "SpawnGrudge", "SpawnExplode3", "SpawnFeatherStorm", "SpawnBloodSplat", "SpawnElectricCharge"};
constexpr arg_expr_t a469_0[] = {kPosition, kSize};
// The first name has no digit, so the trap numbered n sits at id 468 + n: 470 gives SpawnTrap2 and
// 479 gives SpawnTrap11. The row's returns flag covers the whole run, so a builder placed here
// falls under it too.
constexpr std::string_view o469[] = {"SpawnTrap", "SpawnTrap2", "SpawnTrap3", "SpawnTrap4", "SpawnTrap5", "SpawnTrap6", "SpawnTrap7", "SpawnTrap8", "SpawnTrap9", "SpawnTrap10", "SpawnTrap11"};
// kValue marks the place that differs between the ids of the row. Each id fills it from v480, so
// one builder and one list serve three ids.
constexpr arg_expr_t a480_0[] = {kPosition, kValue};
// One value per id, counted from the row's first id: 480 passes 3, 481 passes 8 and 482 passes 13.
// The length has to match the row's id range, as with the name lists.
constexpr arg_expr_t v480[] = {integer(3), integer(8), integer(13)};
constexpr arg_expr_t a483_0[] = {kPosition, kValue};
// Holds the same numbers as v480 but is tied to the purple builder. The two are separate arrays,
// so one group can be changed without the other.
constexpr arg_expr_t v483[] = {integer(3), integer(8), integer(13)};
// The red builder again, with a fixed 4. The purple ids 483-485 lie between this id and the red
// run 480-482, so it has its own row.
constexpr arg_expr_t a486_0[] = {kPosition, integer(4)};
constexpr arg_expr_t a487_0[] = {kPosition};
constexpr arg_expr_t a488_0[] = {kPosition};
constexpr arg_expr_t a489_0[] = {kPosition, integer(3)};
constexpr arg_expr_t a490_0[] = {kPosition, integer(5)};
// kRepeatDelay appears in exactly three lists, this one, a564_0 and a656_1, and those are the
// three calls that set the extra number after their arguments. That number is 8 for this call.
// Keep the two together when copying such a call.
constexpr arg_expr_t a491_0[] = {kPosition, kSize, kRepeatDelay};
constexpr arg_expr_t a491_1[] = {text("ef026"), integer(95), integer(0)};
constexpr arg_expr_t a492_0[] = {kPosition, kSize};
// The status effects of 492-503 are split over several rows. The names in this run take position
// and size, whereas 496 and 497 call SpawnBattleStatus with six arguments and so break the run
// before o498 resumes it.
constexpr std::string_view o492[] = {"SpawnStatusGreen", "SpawnStatusPink", "SpawnStatusOrange", "SpawnStatusWhite"};
// The two colours share their low three bytes and differ in the top one, 0xA0 first and 0x78
// second. The lists for 497, 501 and 502 keep the same pairing and the same sizes, so a new tint
// means changing both colours together.
constexpr arg_expr_t a496_0[] = {kPosition, colour(0xA0643296), size_over(3.0f), kSize, colour(0x78643296), integer(5)};
constexpr arg_expr_t a497_0[] = {kPosition, colour(0xA0505050), size_over(3.0f), kSize, colour(0x78505050), integer(5)};
constexpr arg_expr_t a498_0[] = {kPosition, kSize};
// Picks up the two-argument status builders again at 498, and ends at 500 because 501 and 502 need
// the longer SpawnBattleStatus list.
constexpr std::string_view o498[] = {"SpawnStatusRed", "SpawnStatusBlack", "SpawnStatusOlive"};
constexpr arg_expr_t a501_0[] = {kPosition, colour(0xA0C85032), size_over(3.0f), kSize, colour(0x78C85032), integer(5)};
constexpr arg_expr_t a502_0[] = {kPosition, colour(0xA03232C8), size_over(3.0f), kSize, colour(0x783232C8), integer(5)};
constexpr arg_expr_t a503_0[] = {kPosition, kSize};
constexpr arg_expr_t a504_0[] = {kPosition, colour(0xC86464C8), kSize, integer(0)};
constexpr arg_expr_t a505_0[] = {kPosition, kSize};
constexpr arg_expr_t a506_0[] = {kPosition, kSize};
constexpr arg_expr_t a507_0[] = {kPosition};
constexpr arg_expr_t a508_0[] = {kPosition};
constexpr arg_expr_t a509_0[] = {kPosition, kSize};
constexpr arg_expr_t a510_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a511_0[] = {kPosition, kSize};
// Ends with SpawnHeal5 for 514 and SpawnHeal6 for 515. SpawnHeal7 doesn't follow directly, because
// 516 constructs CHeal with six arguments. That shifts the numbering, so SpawnHeal7 is 517 and
// SpawnHeal8 is 518.
constexpr std::string_view o511[] = {"SpawnSkillCircleBlue", "SpawnMagicSquarePair", "SpawnBloodSplash", "SpawnHeal5", "SpawnHeal6"};
// Opens a repeating group: a direct CHeal at 516, 519 and 522, each followed by two SpawnHeal ids,
// and a last CHeal at 525. The four CHeal lists are identical apart from the colour.
constexpr arg_expr_t a516_0[] = {kPosition, colour(0xC8969632), size_over(3.0f), size_over(3.0f), integer(4), integer(1)};
constexpr arg_expr_t a517_0[] = {kPosition, kSize};
constexpr arg_expr_t a518_0[] = {kPosition, kSize};
constexpr arg_expr_t a519_0[] = {kPosition, colour(0xC86464C8), size_over(3.0f), size_over(3.0f), integer(4), integer(1)};
constexpr arg_expr_t a520_0[] = {kPosition, kSize};
constexpr arg_expr_t a521_0[] = {kPosition, kSize};
constexpr arg_expr_t a522_0[] = {kPosition, colour(0xC8643296), size_over(3.0f), size_over(3.0f), integer(4), integer(1)};
constexpr arg_expr_t a523_0[] = {kPosition, kSize};
constexpr arg_expr_t a524_0[] = {kPosition, kSize};
constexpr arg_expr_t a525_0[] = {kPosition, colour(0xC8C83296), size_over(3.0f), size_over(3.0f), integer(4), integer(1)};
// Same constructor as 527. The colours differ in the top byte as well as in the tint, 0xA0 here
// against 0x78 there, so copying just the low three bytes would not carry one look over to the
// other.
constexpr arg_expr_t a526_0[] = {kPosition, kPosition2, colour(0xA0C85032), kParam2, kSize};
constexpr arg_expr_t a527_0[] = {kPosition, kPosition2, colour(0x786464C8), kParam2, kSize};
constexpr arg_expr_t a528_0[] = {kPosition};
// Two runs of small, medium, large, first plain and then blue. The blue form of an id is three
// higher: 529 is SpawnFireMedium and 532 is SpawnBlueFireMedium. Inserting a name would break that
// spacing.
constexpr std::string_view o528[] = {"SpawnFireSmall", "SpawnFireMedium", "SpawnFireLarge", "SpawnBlueFireSmall", "SpawnBlueFireMedium", "SpawnBlueFireLarge"};
// The ice builders need the facing as well as the position, so they can't join the fire run before
// them or the thunder run after them, which pass the position alone.
constexpr arg_expr_t a534_0[] = {kPosition, kFacing};
constexpr std::string_view o534[] = {"SpawnIceSmall", "SpawnIceMedium", "SpawnIceLarge"};
constexpr arg_expr_t a537_0[] = {kPosition};
// The fourth name is no thunder effect. It belongs to 540 and shares the row because it too takes
// a bare position and its id follows on.
constexpr std::string_view o537[] = {"SpawnThunderSmall", "SpawnThunderMedium", "SpawnThunderLarge", "SpawnKaspenSkill1Flash"};
// Row 609 repeats this list with 1 in the second place. The same 0 and 1 pairing links 545 with
// 610 and 554 with 608, so a change to one of a pair usually needs a look at its partner.
constexpr arg_expr_t a541_0[] = {kPosition, integer(0), size_or(6.0f), integer(40), real(-0.1f)};
constexpr arg_expr_t a542_0[] = {kPosition};
constexpr std::string_view o542[] = {"SpawnDustRingHit", "SpawnDustPair", "SpawnRotateHitBlue"};
constexpr arg_expr_t a545_0[] = {kPosition, integer(0), kSize};
// Calls the wrapper builder with a fixed 6. Row 611 constructs CHoumeizan itself, with a size
// entry first and the position second, so the two lists are not interchangeable.
constexpr arg_expr_t a546_0[] = {kPosition, integer(6)};
constexpr arg_expr_t a547_0[] = {kPosition};
constexpr arg_expr_t a548_0[] = {kPosition};
// kFacingVector is used in this list alone. Other lists pass the facing as the single entry
// kFacing, or as three entries in 645 and 646.
constexpr arg_expr_t a549_0[] = {kPosition, kFacingVector, real(0.05f)};
// The second call of 549 is the effect that 547 spawns by itself, given the same position, so a
// change to SpawnRotateHitSmall affects both ids.
constexpr arg_expr_t a549_1[] = {kPosition};
constexpr arg_expr_t a550_0[] = {kPosition, kSize};
constexpr arg_expr_t a551_0[] = {kPosition, kFacing};
constexpr arg_expr_t a552_0[] = {kPosition, kFacing};
constexpr arg_expr_t a553_0[] = {kPosition, kSize};
constexpr arg_expr_t a554_0[] = {kPosition, integer(0), kFacing, kSize};
// This effect is driven by one parameter and gets no position or size. The rows for 555 and 556
// pass empty argument lists, which is why no arrays carry their numbers.
constexpr arg_expr_t a557_0[] = {kParam2};
constexpr arg_expr_t a558_0[] = {kPosition, kValue, kSize};
// Per-id values need not be integers: here each id supplies a colour, which lands in the second
// place of a558_0. Id 560 is entry 2, so it passes 0xC8648CFF. The top byte is 0xC8 in each of the
// five.
constexpr arg_expr_t v558[] = {colour(0xC8FF4646), colour(0xC8DCDC28), colour(0xC8648CFF), colour(0xC8A028FF), colour(0xC8C8C8C8)};
constexpr arg_expr_t a563_0[] = {kPosition};
// The first two calls of 564 match 491 in arguments and in the extra 8. What 564 adds is a third
// call, a second sound, making it the one row here with three calls.
constexpr arg_expr_t a564_0[] = {kPosition, kSize, kRepeatDelay};
constexpr arg_expr_t a564_1[] = {text("ef026"), integer(95), integer(0)};
constexpr arg_expr_t a564_2[] = {text("ef300"), integer(100), integer(0)};
constexpr arg_expr_t a565_0[] = {kPosition, kPosition2, kSize, integer(0)};
constexpr arg_expr_t a566_0[] = {kPosition, kSize};
// The second builder of the row is given size_times(0.5f) where the first gets kSize, so the two
// parts of the effect don't share one scale.
constexpr arg_expr_t a566_1[] = {kPosition, size_times(0.5f)};
constexpr arg_expr_t a567_0[] = {size_over(7.0f), kPosition};
constexpr arg_expr_t a568_0[] = {kPosition, kSize, kParam2};
// Four builders with the same three arguments. Id 572 spawns aura particles too, but its builder
// needs kIntParam3 between position and size, so it stands in a separate row.
constexpr std::string_view o568[] = {"SpawnAuraRingRed", "SpawnAuraParticles", "SpawnAuraRingBlue", "SpawnAuraParticlesBlue"};
constexpr arg_expr_t a572_0[] = {kPosition, kIntParam3, kSize, kParam2};
constexpr arg_expr_t a573_0[] = {kPosition, kSize, kFacing};
constexpr std::string_view o573[] = {"SpawnHitThrust2Warm", "SpawnHitThrust2Cool", "SpawnGodPower", "SpawnBubblePoisonGreen", "SpawnBubblePoisonOrange"};
constexpr arg_expr_t a578_0[] = {kPosition, kSize};
constexpr arg_expr_t a579_0[] = {kPosition, kSize};
constexpr arg_expr_t a580_0[] = {kPosition};
constexpr arg_expr_t a581_0[] = {kPosition, kSize};
constexpr std::string_view o581[] = {"SpawnBatPoison3", "SpawnStatusDark", "SpawnResonance"};
// Row 584 calls SpawnLightningRun4 twice at the same place and size. The third entry is the
// integer 0 in this call and the real 0.15f in the next, so the lists differ in kind as well as in
// value.
constexpr arg_expr_t a584_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a584_1[] = {kPosition, kSize, real(0.15f)};
constexpr arg_expr_t a585_0[] = {kIntParam2, kIntParam3, kSize, kIntFacing, integer(1)};
constexpr arg_expr_t a586_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a587_0[] = {kPosition, kSize};
constexpr arg_expr_t a588_0[] = {kPosition, kSize};
constexpr arg_expr_t a589_0[] = {kPosition, kSize, integer(0)};
// Puts size before position, the opposite of the first call in the same row. Each call has its own
// list because the two targets order their parameters differently.
constexpr arg_expr_t a589_1[] = {size_times(0.5f), kPosition};
// Ten entries, the longest list in the table; 591 matches it except for a 3 in the fourth place.
// The two final reals lie just under the largest finite float, so they are ordinary finite numbers
// and not infinity.
constexpr arg_expr_t a590_0[] = {integer(3), integer(0), integer(1), integer(4), integer(0), kPosition, integer(1), kSize, real(3.40282e+38f), real(3.40282e+38f)};
constexpr arg_expr_t a591_0[] = {integer(3), integer(0), integer(1), integer(3), integer(0), kPosition, integer(1), kSize, real(3.40282e+38f), real(3.40282e+38f)};
constexpr arg_expr_t a592_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a593_0[] = {kPosition, kSize};
// In each SpawnElementBlast list the last entry is one less than the second: 2 and 1 here, 7 and 6
// in 621, 4 and 3 in 626. Keep them in step when adding a row for this builder.
constexpr arg_expr_t a594_0[] = {kPosition, integer(2), kSize, integer(3), integer(1)};
constexpr arg_expr_t a595_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a596_0[] = {kPosition, kSize, kParam2};
// The first call of 596 is exactly what 595 does, and this second call lays a further effect over
// it at 1.2 times the size.
constexpr arg_expr_t a596_1[] = {integer(12), real(0.5f), real(0.8f), real(0.2f), kPosition, colour(0xF0C85032), size_times(1.2f)};
constexpr arg_expr_t a597_0[] = {kPosition, kPosition2, kParam3, kSize, integer(1), kParam2};
// The next row after 598 is 600: id 599 has no entry in the table, so the ids can't be treated as
// an unbroken run.
constexpr arg_expr_t a598_0[] = {kPosition, kIntParam2, kSize};
constexpr arg_expr_t a600_0[] = {kPosition, integer(1), colour(0xC8A050F0), integer(4), integer(0), kSize, kParam2};
constexpr arg_expr_t a601_0[] = {kPosition, kSize, kParam2};
constexpr std::string_view o601[] = {"SpawnHealing4", "SpawnIronClaw", "SpawnBearClaw", "SpawnFireClaw"};
constexpr arg_expr_t a605_0[] = {kPosition, kSize};
constexpr arg_expr_t a606_0[] = {kPosition, kSize};
constexpr arg_expr_t a606_1[] = {integer(2), integer(1), integer(0), kPosition, colour(0xF06464C8), kSize};
// Two fixed integers and a parameter come ahead of the positions, and the size comes last through
// size_or(5.0f), not as plain kSize.
constexpr arg_expr_t a607_0[] = {integer(1), integer(1), kParam2, kPosition, kPosition2, size_or(5.0f)};
constexpr arg_expr_t a608_0[] = {kPosition, integer(1), kFacing, kSize};
constexpr arg_expr_t a609_0[] = {kPosition, integer(1), size_or(6.0f), integer(40), real(-0.1f)};
constexpr arg_expr_t a610_0[] = {kPosition, integer(1), kSize};
constexpr arg_expr_t a611_0[] = {size_or(6.0f), kPosition};
constexpr arg_expr_t a612_0[] = {kPosition, kSize};
constexpr std::string_view o612[] = {"SpawnOlwynSkill7_2", "SpawnDownHitRings", "SpawnConcentrate6"};
constexpr arg_expr_t a615_0[] = {size_or(5.0f), integer(0), kPosition};
// Rows 616 and 617 construct the same class and differ in the colour alone, 0xA05050FF here and
// 0xA0C83232 there.
constexpr arg_expr_t a616_0[] = {kPosition, colour(0xA05050FF), integer(1), kSize};
constexpr arg_expr_t a617_0[] = {kPosition, colour(0xA0C83232), integer(1), kSize};
constexpr arg_expr_t a618_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a619_0[] = {kPosition, kSize};
constexpr arg_expr_t a620_0[] = {kPosition, integer(1), kSize, integer(3), integer(0)};
constexpr arg_expr_t a621_0[] = {kPosition, integer(7), kSize, kValue, integer(6)};
// Fills the fourth place of a621_0, so 621, 622 and 623 pass 1, 2 and 3 while the 7 and 6 around
// it stay fixed.
constexpr arg_expr_t v621[] = {integer(1), integer(2), integer(3)};
constexpr arg_expr_t a624_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a625_0[] = {kPosition, kSize};
constexpr arg_expr_t a626_0[] = {kPosition, integer(4), kSize, integer(3), integer(3)};
constexpr arg_expr_t a627_0[] = {kPosition, integer(6), kSize, integer(1), integer(5)};
constexpr arg_expr_t a628_0[] = {kPosition, kSize};
constexpr arg_expr_t a629_0[] = {kPosition, integer(6), kSize, integer(3), integer(5)};
constexpr arg_expr_t a630_0[] = {kPosition, integer(3), kSize, integer(1), integer(2)};
constexpr arg_expr_t a631_0[] = {kPosition, kSize};
constexpr arg_expr_t a632_0[] = {kPosition, integer(3), kSize, integer(3), integer(2)};
constexpr arg_expr_t a633_0[] = {kPosition, kSize};
// Seven names for 633-639. The suffixes follow no order, so read by place: 636 is entry 3,
// SpawnExorcismChime, and 638 is entry 5, SpawnUpper.
constexpr std::string_view o633[] = {"SpawnSqueeze", "SpawnThrustHitGreen", "SpawnThrustSkillGreen", "SpawnExorcismChime", "SpawnUpperHitEx2Blue", "SpawnUpper", "SpawnUpper3"};
// The last entry is kParam2Set, used in this list alone. The otherwise identical list of 644 ends
// in kParam2, so the two must not be exchanged when copying.
constexpr arg_expr_t a640_0[] = {kPosition, kParam1, kSize, kParam2Set};
constexpr std::string_view o640[] = {"SpawnCaptureCharm", "SpawnCaptureCharmHigh", "SpawnCaptureCharmSpecial"};
constexpr arg_expr_t a643_0[] = {kPosition, kSize};
constexpr arg_expr_t a644_0[] = {kPosition, kParam1, kSize, kParam2};
// The facing is spread over three entries ahead of the position, so the position is the fourth
// argument. Row 646 uses the same layout with a different builder.
constexpr arg_expr_t a645_0[] = {kFacing, kFacingY, kFacingZ, kPosition, kSize};
constexpr arg_expr_t a646_0[] = {kFacing, kFacingY, kFacingZ, kPosition, kSize};
constexpr arg_expr_t a647_0[] = {kPosition, kSize, integer(0), integer(2)};
constexpr arg_expr_t a648_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a649_0[] = {kPosition, kSize, integer(0)};
// Paired with 650: the same builder, position and size, with 0 here and 1 there.
constexpr arg_expr_t a650_0[] = {kPosition, kSize, integer(1)};
constexpr arg_expr_t a651_0[] = {kPosition, kSize};
constexpr arg_expr_t a652_0[] = {kIntParam2, kSize, kIntFacing};
constexpr arg_expr_t a653_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a654_0[] = {kParam1, kParam2, kPosition, kPosition2, size_or(3.0f)};
// The first call of 655, 656 and 657 is the same apart from the colour: 0xC8C83232, 0xC85A5AE6 and
// 0xC8FFD700. Timing and size changes to this shared part need repeating in three lists, while the
// second call gives each id its own mark.
constexpr arg_expr_t a655_0[] = {kPosition, colour(0xC8C83232), real(0.1f), size_times(0.7f), integer(1), real(0.1f)};
constexpr arg_expr_t a655_1[] = {size_times(1.5f), real(0.1f), kPosition, colour(0xC8DC4669), kSize, integer(0)};
constexpr arg_expr_t a656_0[] = {kPosition, colour(0xC85A5AE6), real(0.1f), size_times(0.7f), integer(1), real(0.1f)};
// Unlike the lists for 491 and 564, kRepeatDelay comes first here, because its place follows the
// builder's parameters. The call's extra number is 2.
constexpr arg_expr_t a656_1[] = {kRepeatDelay, kPosition, kSize};
constexpr arg_expr_t a657_0[] = {kPosition, colour(0xC8FFD700), real(0.1f), size_times(0.7f), integer(1), real(0.1f)};
constexpr arg_expr_t a657_1[] = {kPosition, kSize, real(0.1f), real(0.1f)};
constexpr arg_expr_t a658_0[] = {kPosition, kSize};
constexpr arg_expr_t a659_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a660_0[] = {kPosition, kSize};
constexpr arg_expr_t a661_0[] = {kPosition, kSize, integer(2)};
constexpr arg_expr_t a662_0[] = {kPosition, kSize};
// Ids 663 and 664 give the pair and quad builders. Their Bare counterparts take the same two
// arguments but sit at 679 and 680, outside this run.
constexpr std::string_view o662[] = {"SpawnFire7", "SpawnBlizzardPair", "SpawnBlizzardQuad"};
constexpr arg_expr_t a665_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a666_0[] = {kPosition, kSize};
constexpr arg_expr_t a667_0[] = {kPosition, kSize};
constexpr arg_expr_t a668_0[] = {kPosition, kSize};
constexpr arg_expr_t a669_0[] = {kPosition, kSize, kParam2};
constexpr arg_expr_t a670_0[] = {kPosition, kParam1, kSize};
constexpr arg_expr_t a671_0[] = {kPosition, kSize};
// Five names for 671-675, and the colours are not evenly grouped: green and red have a Ring form
// next to them, while gold at 673 has none.
constexpr std::string_view o671[] = {"SpawnPointCureGreen", "SpawnPointCureGreenRing", "SpawnPointCureGold", "SpawnPointCureRed", "SpawnPointCureRedRing"};
constexpr arg_expr_t a676_0[] = {kPosition, kSize, kParam2};
constexpr std::string_view o676[] = {"SpawnHealing5", "SpawnHealing6", "SpawnHealing7"};
constexpr arg_expr_t a679_0[] = {kPosition, kSize};
constexpr arg_expr_t a680_0[] = {kPosition, kSize};
constexpr arg_expr_t a681_0[] = {kPosition, kParam1, kSize, kParam2};
constexpr arg_expr_t a682_0[] = {kPosition};
constexpr arg_expr_t a683_0[] = {kPosition};
// Serves 684 and 686, listed as two one-id ranges since 685 lies between them and uses another
// builder. Spans from first to last id therefore overlap between rows, and a lookup has to test
// each listed range, not just the row's ends.
constexpr arg_expr_t a684_0[] = {kPosition, kParam2, kParam3Set};
// Same arguments as 684, for SpawnNumberPopup3, and shared by 685 and 689. Among these popup rows
// the digit in the builder name doesn't follow the id: 687 uses SpawnNumberPopup1 and 688 uses
// SpawnNumberPopup2.
constexpr arg_expr_t a685_0[] = {kPosition, kParam2, kParam3Set};
constexpr arg_expr_t a687_0[] = {kPosition, kParam2, kParam3Set};
constexpr arg_expr_t a688_0[] = {kPosition, kParam2, kParam3Set};
constexpr arg_expr_t a690_0[] = {kPosition, kParam2, kParam3Set};
constexpr arg_expr_t a691_0[] = {kPosition, kSize};
// The returns flag applies to the whole 691-694 row. Each row with that flag holds a single call,
// so there is no doubt about which call it concerns.
constexpr std::string_view o691[] = {"SpawnTwinkle", "SpawnCircleTrap", "SpawnMagicBarrier", "SpawnEncount"};
constexpr arg_expr_t a695_0[] = {kPosition, kSize, integer(0)};
constexpr arg_expr_t a695_1[] = {text("ef105"), integer(100), integer(0)};

// A row names only the fields it uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr effect_row_t kRows[] = {
    {.ids = {{{400, 400}}}, .calls = {{{"SpawnByako", a400_0}}}},
    {.ids = {{{401, 401}}}, .calls = {{{"SpawnPoisonSakeSlash", a401_0}}}},
    {.ids = {{{402, 402}}}, .calls = {{{"efEffect::CFlowerLight::CFlowerLight", a402_0}}}, .returns = true},
    {.ids = {{{403, 403}}}, .calls = {{{"SpawnDrainParticles", a403_0}}}},
    {.ids = {{{404, 404}}}, .calls = {{{"SpawnUpper10", a404_0}}}},
    {.ids = {{{405, 405}}}, .calls = {{{"SpawnUpper11", a405_0}}}},
    {.ids = {{{406, 406}}}, .calls = {{{"SpawnCutInVariant", a406_0}}}, .returns = true},
    {.ids = {{{407, 407}, {408, 408}}}, .calls = {{{"SpawnEnchantGather", a407_0}}}},
    {.ids = {{{409, 411}}}, .calls = {{{"", a409_0}}}, .order = o409},
    {.ids = {{{412, 414}}}, .calls = {{{"", a412_0}}}, .order = o412},
    {.ids = {{{415, 415}}}, .calls = {{{"SpawnStop", a415_0}}}},
    {.ids = {{{416, 416}}}, .calls = {{{"efEffect::CRevival::CRevival", a416_0}}}},
    {.ids = {{{417, 417}}}, .calls = {{{"efEffect::CRevival::CRevival", a417_0}}}},
    {.ids = {{{418, 418}}}, .calls = {{{"efEffect::CRevival::CRevival", a418_0}}}},
    {.ids = {{{419, 419}}}, .calls = {{{"efEffect::CWorldEnd::CWorldEnd", a419_0}}}},
    {.ids = {{{420, 420}}}, .calls = {{{"efEffect::CWorldEnd::CWorldEnd", a420_0}}}},
    {.ids = {{{421, 423}}}, .calls = {{{"", a421_0}}}, .order = o421},
    {.ids = {{{424, 424}}}, .calls = {{{"SpawnLightningVolt2", a424_0}}}},
    {.ids = {{{425, 425}}}, .calls = {{{"SpawnIceberg", a425_0}}}},
    {.ids = {{{426, 426}}}, .calls = {{{"SpawnCatastrophe", a426_0}}}},
    {.ids = {{{427, 427}}}, .calls = {{{"efEffect::CTempest::CTempest", a427_0}}}},
    {.ids = {{{428, 428}}}, .calls = {{{"SpawnConcentrate9", a428_0}}}},
    {.ids = {{{429, 433}}}, .calls = {{{"", a429_0}}}, .order = o429},
    {.ids = {{{434, 434}}}, .calls = {{{"SpawnSlashHit", a434_0}}}},
    {.ids = {{{435, 435}}}, .calls = {{{"SpawnStreamStrike", a435_0}}}},
    {.ids = {{{436, 436}}}, .calls = {{{"SpawnFireSpear3", a436_0}}}},
    {.ids = {{{437, 437}}}, .calls = {{{"SpawnSpearImpact", a437_0}}}},
    {.ids = {{{438, 438}}}, .calls = {{{"SpawnFireSpear4", a438_0}}}},
    {.ids = {{{439, 439}}}, .calls = {{{"SpawnFireSpear", a439_0}}}},
    {.ids = {{{440, 440}}}, .calls = {{{"SpawnFireSpear5", a440_0}}}},
    {.ids = {{{441, 443}}}, .calls = {{{"", a441_0}}}, .order = o441},
    {.ids = {{{444, 444}}}, .calls = {{{"SpawnConcentrate8", a444_0}}}},
    {.ids = {{{445, 445}}}, .calls = {{{"SpawnTorvekHold", a445_0}}}},
    {.ids = {{{446, 446}}}, .calls = {{{"SpawnTorvekSexy", a446_0}}}},
    {.ids = {{{447, 447}}}, .calls = {{{"SpawnTorvekGourai", a447_0}}}},
    {.ids = {{{448, 448}}}, .calls = {{{"SpawnFireSpear2", a448_0}}}},
    {.ids = {{{449, 449}}}, .calls = {{{"SpawnFireSpear2", a449_0}}}},
    {.ids = {{{450, 450}}}, .calls = {{{"SpawnTorvekAttack", a450_0}}}},
    {.ids = {{{451, 451}}}, .calls = {{{"SpawnPoisonClawHit", a451_0}}}},
    {.ids = {{{452, 452}}}, .calls = {{{"SpawnParalysisClawHit", a452_0}}}},
    {.ids = {{{453, 453}}}, .calls = {{{"SpawnDrainParticles", a453_0}, {"PlaySoundEffect", a453_1}}}},
    {.ids = {{{454, 454}}}, .calls = {{{"SpawnPoisonBlade", a454_0}, {"PlaySoundEffect", a454_1}}}},
    {.ids = {{{455, 460}}}, .calls = {{{"", a455_0}}}, .order = o455},
    {.ids = {{{461, 461}}}, .calls = {{{"SpawnFireBite", a461_0}}}},
    {.ids = {{{462, 462}}}, .calls = {{{"SpawnFireBreathFan", a462_0}}}},
    {.ids = {{{463, 468}}}, .calls = {{{"", a463_0}}}, .order = o463},
    {.ids = {{{469, 479}}}, .calls = {{{"", a469_0}}}, .order = o469, .returns = true},
    {.ids = {{{480, 482}}}, .calls = {{{"SpawnExplodeRed", a480_0}}}, .values = v480},
    {.ids = {{{483, 485}}}, .calls = {{{"SpawnExplodePurple", a483_0}}}, .values = v483},
    {.ids = {{{486, 486}}}, .calls = {{{"SpawnExplodeRed", a486_0}}}},
    {.ids = {{{487, 487}}}, .calls = {{{"SpawnIceBurstTriple", a487_0}}}},
    {.ids = {{{488, 488}}}, .calls = {{{"SpawnThunderBall", a488_0}}}},
    {.ids = {{{489, 489}}}, .calls = {{{"SpawnExplodeYellow", a489_0}}}},
    {.ids = {{{490, 490}}}, .calls = {{{"SpawnExplodeYellow", a490_0}}}},
    {.ids = {{{491, 491}}}, .calls = {{{"SpawnConcentrate7", a491_0, 8}, {"PlaySoundEffect", a491_1}}}},
    {.ids = {{{492, 495}}}, .calls = {{{"", a492_0}}}, .order = o492},
    {.ids = {{{496, 496}}}, .calls = {{{"SpawnBattleStatus", a496_0}}}},
    {.ids = {{{497, 497}}}, .calls = {{{"SpawnBattleStatus", a497_0}}}},
    {.ids = {{{498, 500}}}, .calls = {{{"", a498_0}}}, .order = o498},
    {.ids = {{{501, 501}}}, .calls = {{{"SpawnBattleStatus", a501_0}}}},
    {.ids = {{{502, 502}}}, .calls = {{{"SpawnBattleStatus", a502_0}}}},
    {.ids = {{{503, 503}}}, .calls = {{{"SpawnStatusAll", a503_0}}}},
    {.ids = {{{504, 504}}}, .calls = {{{"SpawnBall03Ring", a504_0}}}},
    {.ids = {{{505, 505}}}, .calls = {{{"SpawnBurstHitOrange", a505_0}}}},
    {.ids = {{{506, 506}}}, .calls = {{{"SpawnBurstHitBlue", a506_0}}}},
    {.ids = {{{507, 507}}}, .calls = {{{"SpawnCriticalHit", a507_0}}}},
    {.ids = {{{508, 508}}}, .calls = {{{"SpawnCriticalHit2", a508_0}}}},
    {.ids = {{{509, 509}}}, .calls = {{{"SpawnThunderBallSized", a509_0}}}},
    {.ids = {{{510, 510}}}, .calls = {{{"SpawnSkillCircleKind", a510_0}}}},
    {.ids = {{{511, 515}}}, .calls = {{{"", a511_0}}}, .order = o511},
    {.ids = {{{516, 516}}}, .calls = {{{"efEffect::CHeal::CHeal", a516_0}}}},
    {.ids = {{{517, 517}}}, .calls = {{{"SpawnHeal7", a517_0}}}},
    {.ids = {{{518, 518}}}, .calls = {{{"SpawnHeal8", a518_0}}}},
    {.ids = {{{519, 519}}}, .calls = {{{"efEffect::CHeal::CHeal", a519_0}}}},
    {.ids = {{{520, 520}}}, .calls = {{{"SpawnHeal9", a520_0}}}},
    {.ids = {{{521, 521}}}, .calls = {{{"SpawnHeal10", a521_0}}}},
    {.ids = {{{522, 522}}}, .calls = {{{"efEffect::CHeal::CHeal", a522_0}}}},
    {.ids = {{{523, 523}}}, .calls = {{{"SpawnHeal11", a523_0}}}},
    {.ids = {{{524, 524}}}, .calls = {{{"SpawnHeal12", a524_0}}}},
    {.ids = {{{525, 525}}}, .calls = {{{"efEffect::CHeal::CHeal", a525_0}}}},
    {.ids = {{{526, 526}}}, .calls = {{{"efEffect::CMoveFire::CMoveFire", a526_0}}}},
    {.ids = {{{527, 527}}}, .calls = {{{"efEffect::CMoveFire::CMoveFire", a527_0}}}},
    {.ids = {{{528, 533}}}, .calls = {{{"", a528_0}}}, .order = o528},
    {.ids = {{{534, 536}}}, .calls = {{{"", a534_0}}}, .order = o534},
    {.ids = {{{537, 540}}}, .calls = {{{"", a537_0}}}, .order = o537},
    {.ids = {{{541, 541}}}, .calls = {{{"SpawnKaspenSkill1Burst", a541_0}}}},
    {.ids = {{{542, 544}}}, .calls = {{{"", a542_0}}}, .order = o542},
    {.ids = {{{545, 545}}}, .calls = {{{"SpawnKaspenSkill1Strike", a545_0}}}},
    {.ids = {{{546, 546}}}, .calls = {{{"SpawnHoumeizan", a546_0}}}},
    {.ids = {{{547, 547}}}, .calls = {{{"SpawnRotateHitSmall", a547_0}}}},
    {.ids = {{{548, 548}}}, .calls = {{{"SpawnRotateHitLarge", a548_0}}}},
    {.ids = {{{549, 549}}}, .calls = {{{"SpawnThrustCones", a549_0}, {"SpawnRotateHitSmall", a549_1}}}},
    {.ids = {{{550, 550}}}, .calls = {{{"SpawnWaveImpact", a550_0}}}},
    {.ids = {{{551, 551}}}, .calls = {{{"SpawnDirImpact", a551_0}}}},
    {.ids = {{{552, 552}}}, .calls = {{{"SpawnConeRushHit", a552_0}}}},
    {.ids = {{{553, 553}}}, .calls = {{{"SpawnSkillHitBurst", a553_0}}}},
    {.ids = {{{554, 554}}}, .calls = {{{"SpawnMirethSkill7", a554_0}}}},
    {.ids = {{{555, 555}}}, .calls = {{{"SpawnCutIn10", {}}}}, .returns = true},
    {.ids = {{{556, 556}}}, .calls = {{{"SpawnCutIn20", {}}}}, .returns = true},
    {.ids = {{{557, 557}}}, .calls = {{{"SpawnCutInNumber", a557_0}}}, .returns = true},
    {.ids = {{{558, 562}}}, .calls = {{{"SpawnEnchantFlash", a558_0}}}, .values = v558},
    {.ids = {{{563, 563}}}, .calls = {{{"SpawnSmallGlaciation", a563_0}}}},
    {.ids = {{{564, 564}}}, .calls = {{{"SpawnConcentrate7", a564_0, 8}, {"PlaySoundEffect", a564_1}, {"PlaySoundEffect", a564_2}}}},
    {.ids = {{{565, 565}}}, .calls = {{{"SpawnDrain5", a565_0}}}},
    {.ids = {{{566, 566}}}, .calls = {{{"SpawnRotateHit5", a566_0}, {"SpawnRotateBlow", a566_1}}}},
    {.ids = {{{567, 567}}}, .calls = {{{"efEffect::CFireStorm::CFireStorm", a567_0}}}},
    {.ids = {{{568, 571}}}, .calls = {{{"", a568_0}}}, .order = o568},
    {.ids = {{{572, 572}}}, .calls = {{{"SpawnAuraParticlesByIndex", a572_0}}}},
    {.ids = {{{573, 577}}}, .calls = {{{"", a573_0}}}, .order = o573},
    {.ids = {{{578, 578}}}, .calls = {{{"SpawnPressHit", a578_0}}}},
    {.ids = {{{579, 579}}}, .calls = {{{"SpawnReflect", a579_0}}}},
    {.ids = {{{580, 580}}}, .calls = {{{"SpawnDustSquareHit", a580_0}}}},
    {.ids = {{{581, 583}}}, .calls = {{{"", a581_0}}}, .order = o581},
    {.ids = {{{584, 584}}}, .calls = {{{"SpawnLightningRun4", a584_0}, {"SpawnLightningRun4", a584_1}}}},
    {.ids = {{{585, 585}}}, .calls = {{{"SpawnCutInVariant", a585_0}}}, .returns = true},
    {.ids = {{{586, 586}}}, .calls = {{{"SpawnHokaku", a586_0}}}},
    {.ids = {{{587, 587}}}, .calls = {{{"SpawnUpperHitEx2Orange", a587_0}}}},
    {.ids = {{{588, 588}}}, .calls = {{{"SpawnDownHit", a588_0}}}},
    {.ids = {{{589, 589}}}, .calls = {{{"SpawnSlashHit2Skill", a589_0}, {"efEffect::CDownHitEx::CDownHitEx", a589_1}}}},
    {.ids = {{{590, 590}}}, .calls = {{{"SpawnSparkHit", a590_0}}}},
    {.ids = {{{591, 591}}}, .calls = {{{"SpawnSparkHit", a591_0}}}},
    {.ids = {{{592, 592}}}, .calls = {{{"SpawnWaterDrop", a592_0}}}},
    {.ids = {{{593, 593}}}, .calls = {{{"SpawnTorrent", a593_0}}}},
    {.ids = {{{594, 594}}}, .calls = {{{"SpawnElementBlast", a594_0}}}},
    {.ids = {{{595, 595}}}, .calls = {{{"SpawnCrossSlashHit", a595_0}}}},
    {.ids = {{{596, 596}}}, .calls = {{{"SpawnCrossSlashHit", a596_0}, {"SpawnHit2Primitives3", a596_1}}}},
    {.ids = {{{597, 597}}}, .calls = {{{"SpawnArrowArc3", a597_0}}}},
    {.ids = {{{598, 598}}}, .calls = {{{"SpawnMusicNote", a598_0}}}},
    {.ids = {{{600, 600}}}, .calls = {{{"efEffect::CHealing::CHealing", a600_0}}}},
    {.ids = {{{601, 604}}}, .calls = {{{"", a601_0}}}, .order = o601},
    {.ids = {{{605, 605}}}, .calls = {{{"SpawnThrustHitBlue", a605_0}}}},
    {.ids = {{{606, 606}}}, .calls = {{{"SpawnShardShineStreakHitBlue", a606_0}, {"SpawnCircleFlash", a606_1}}}},
    {.ids = {{{607, 607}}}, .calls = {{{"SpawnFierceBlade", a607_0}}}},
    {.ids = {{{608, 608}}}, .calls = {{{"SpawnMirethSkill7", a608_0}}}},
    {.ids = {{{609, 609}}}, .calls = {{{"SpawnKaspenSkill1Burst", a609_0}}}},
    {.ids = {{{610, 610}}}, .calls = {{{"SpawnKaspenSkill1Strike", a610_0}}}},
    {.ids = {{{611, 611}}}, .calls = {{{"efEffect::CHoumeizan::CHoumeizan", a611_0}}}},
    {.ids = {{{612, 614}}}, .calls = {{{"", a612_0}}}, .order = o612},
    {.ids = {{{615, 615}}}, .calls = {{{"efEffect::CReppa::CReppa", a615_0}}}},
    {.ids = {{{616, 616}}}, .calls = {{{"efEffect::CCureBadStatus::CCureBadStatus", a616_0}}}},
    {.ids = {{{617, 617}}}, .calls = {{{"efEffect::CCureBadStatus::CCureBadStatus", a617_0}}}},
    {.ids = {{{618, 618}}}, .calls = {{{"SpawnFire8", a618_0}}}},
    {.ids = {{{619, 619}}}, .calls = {{{"SpawnFlameBlast", a619_0}}}},
    {.ids = {{{620, 620}}}, .calls = {{{"SpawnElementBlast", a620_0}}}},
    {.ids = {{{621, 623}}}, .calls = {{{"SpawnElementBlast", a621_0}}}, .values = v621},
    {.ids = {{{624, 624}}}, .calls = {{{"SpawnStaticSpark", a624_0}}}},
    {.ids = {{{625, 625}}}, .calls = {{{"SpawnThunderBlast", a625_0}}}},
    {.ids = {{{626, 626}}}, .calls = {{{"SpawnElementBlast", a626_0}}}},
    {.ids = {{{627, 627}}}, .calls = {{{"SpawnElementBlast", a627_0}}}},
    {.ids = {{{628, 628}}}, .calls = {{{"SpawnQuakeBlast", a628_0}}}},
    {.ids = {{{629, 629}}}, .calls = {{{"SpawnElementBlast", a629_0}}}},
    {.ids = {{{630, 630}}}, .calls = {{{"SpawnElementBlast", a630_0}}}},
    {.ids = {{{631, 631}}}, .calls = {{{"SpawnGaleBlast", a631_0}}}},
    {.ids = {{{632, 632}}}, .calls = {{{"SpawnElementBlast", a632_0}}}},
    {.ids = {{{633, 639}}}, .calls = {{{"", a633_0}}}, .order = o633},
    {.ids = {{{640, 642}}}, .calls = {{{"", a640_0}}}, .order = o640},
    {.ids = {{{643, 643}}}, .calls = {{{"SpawnEmbrace", a643_0}}}},
    {.ids = {{{644, 644}}}, .calls = {{{"SpawnAria", a644_0}}}, .returns = true},
    {.ids = {{{645, 645}}}, .calls = {{{"SpawnHitThrust3_3", a645_0}}}},
    {.ids = {{{646, 646}}}, .calls = {{{"SpawnHitThrust3_4", a646_0}}}},
    {.ids = {{{647, 647}}}, .calls = {{{"SpawnLightningVolt2", a647_0}}}},
    {.ids = {{{648, 648}}}, .calls = {{{"SpawnSpecialFire", a648_0}}}},
    {.ids = {{{649, 649}}}, .calls = {{{"SpawnIceDrop", a649_0}}}},
    {.ids = {{{650, 650}}}, .calls = {{{"SpawnIceDrop", a650_0}}}},
    {.ids = {{{651, 651}}}, .calls = {{{"SpawnIceRain", a651_0}}}},
    {.ids = {{{652, 652}}}, .calls = {{{"SpawnCutInA", a652_0}}}, .returns = true},
    {.ids = {{{653, 653}}}, .calls = {{{"SpawnCombo4", a653_0}}}, .returns = true},
    {.ids = {{{654, 654}}}, .calls = {{{"SpawnFire4", a654_0}}}},
    {.ids = {{{655, 655}}}, .calls = {{{"SpawnHit2Primitives2", a655_0}, {"SpawnFireHitMark", a655_1}}}},
    {.ids = {{{656, 656}}}, .calls = {{{"SpawnHit2Primitives2", a656_0}, {"SpawnIceHitMark", a656_1, 2}}}},
    {.ids = {{{657, 657}}}, .calls = {{{"SpawnHit2Primitives2", a657_0}, {"SpawnLightningRun", a657_1}}}},
    {.ids = {{{658, 658}}}, .calls = {{{"SpawnDarkHitMark", a658_0}}}},
    {.ids = {{{659, 659}}}, .calls = {{{"SpawnThunderVoltStorm", a659_0}}}},
    {.ids = {{{660, 660}}}, .calls = {{{"SpawnIceStorm", a660_0}}}},
    {.ids = {{{661, 661}}}, .calls = {{{"SpawnConcentrate9", a661_0}}}},
    {.ids = {{{662, 664}}}, .calls = {{{"", a662_0}}}, .order = o662},
    {.ids = {{{665, 665}}}, .calls = {{{"SpawnEnergyBall", a665_0}}}, .returns = true},
    {.ids = {{{666, 666}}}, .calls = {{{"SpawnExplode4", a666_0}}}},
    {.ids = {{{667, 667}}}, .calls = {{{"SpawnMagma", a667_0}}}, .returns = true},
    {.ids = {{{668, 668}}}, .calls = {{{"SpawnIceCrystals", a668_0}}}},
    {.ids = {{{669, 669}}}, .calls = {{{"SpawnEnchantRise", a669_0}}}},
    {.ids = {{{670, 670}}}, .calls = {{{"SpawnFacingRingKind", a670_0}}}},
    {.ids = {{{671, 675}}}, .calls = {{{"", a671_0}}}, .order = o671},
    {.ids = {{{676, 678}}}, .calls = {{{"", a676_0}}}, .order = o676},
    {.ids = {{{679, 679}}}, .calls = {{{"SpawnBlizzardPairBare", a679_0}}}},
    {.ids = {{{680, 680}}}, .calls = {{{"SpawnBlizzardQuadBare", a680_0}}}},
    {.ids = {{{681, 681}}}, .calls = {{{"SpawnAuraParticlesByKind", a681_0}}}},
    {.ids = {{{682, 682}}}, .calls = {{{"SpawnPopupKind10", a682_0}}}},
    {.ids = {{{683, 683}}}, .calls = {{{"SpawnPopupKind11", a683_0}}}},
    {.ids = {{{684, 684}, {686, 686}}}, .calls = {{{"SpawnNumberPopup0", a684_0}}}},
    {.ids = {{{685, 685}, {689, 689}}}, .calls = {{{"SpawnNumberPopup3", a685_0}}}},
    {.ids = {{{687, 687}}}, .calls = {{{"SpawnNumberPopup1", a687_0}}}},
    {.ids = {{{688, 688}}}, .calls = {{{"SpawnNumberPopup2", a688_0}}}},
    {.ids = {{{690, 690}}}, .calls = {{{"SpawnNumberPopup4", a690_0}}}},
    {.ids = {{{691, 694}}}, .calls = {{{"", a691_0}}}, .order = o691, .returns = true},
    {.ids = {{{695, 695}}}, .calls = {{{"SpawnBall03Burst", a695_0}, {"PlaySoundEffect", a695_1}}}},
};
}  // namespace effect_rows_high

// The span refers to kRows without copying it, which holds because the table and its argument
// arrays are constexpr at namespace scope and live as long as the program. Its length comes from
// the array, so added rows are counted without an edit here. A const object at namespace scope is
// private to its source file unless an earlier declaration makes it extern.
const std::span<const effect_row_t> kEffectRowsHigh{effect_rows_high::kRows};
