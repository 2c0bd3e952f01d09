// The floating numbers of a battle (HP lost or gained and other amounts),
// the miss label and the level-up label: a one-shot effect that lays its
// camera-facing items out along the camera's right axis in pass 8 and ends;
// the items rise, grow and fade on their own.
#pragma once

#include <array>
#include <cstdint>

#include "effect/shapes/one_shot.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// Kinds 0..4 are numbers (the row of the digit sheet); these are the labels.
constexpr int32_t kPopupMiss = 10;
constexpr int32_t kPopupLevelUp = 11;
// A 32-bit magnitude has at most ten decimal digits.
constexpr int kPopupMaxDigits = 10;

// Registered in pass 16; spawns everything in its first update and ends there.
class CPopup : public COneShot {
 public:
  // A label (kinds 10 and 11).
  CPopup(const D3DXVECTOR3& position, int32_t kind);
  // A number: splits |value| into its digits at once (−2147483648 shows as
  // 2147483648).
  CPopup(const D3DXVECTOR3& position, int32_t value, int32_t kind, bool emphasis);

  D3DXVECTOR3 position;
  uint32_t magnitude = 0;
  int32_t kind;
  // Least significant first; −1 past the count.
  std::array<int32_t, kPopupMaxDigits> digits;
  uint32_t digit_count = 0;
  uint32_t next_digit = 0;
  int32_t row = 0;
  bool emphasis = false;

 protected:
  void Fire(double step) override;

 private:
  void SpawnDigits(float scale);
  void SpawnLabel(float scale, float distance);
};

// The pop-up's own curves.
// A hop to 1 at 0.15, down to 0.5 at 0.3, a smaller hop to 0.75 at 0.4, then 0.5.
float EasePopupHop(double x);
// x / 0.3, then 1.
float EasePopupGrow(double x);
// (x / 0.2)², then 1.
float EasePopupPunch(double x);

// The size factor: 1.5 with emphasis, times D / 40 when the camera is
// farther than 40 units (D not a number counts as near).
float PopupScale(bool emphasis, float distance);
// The horizontal right direction of a camera looking along `direction`; the
// x axis when it looks straight up or down.
D3DXVECTOR3 PopupRight(const D3DXVECTOR3& direction);
// Along the right direction: where digit i of n sits from the centre.
float PopupDigitOffset(uint32_t count, uint32_t index, float scale);
// The cell of digit d in row r of the 320 × 192 digit sheet: left, top,
// right, bottom as fractions (row 4 is 32 texels high and ends at 1).
void PopupDigitCell(int32_t digit, int32_t row, float uv[4]);
// The labels' width W at camera distance D.
float PopupLabelWidth(float distance);

}  // namespace efEffect

// The spawners of ids 682 to 690; each returns its pop-up (registered, owned
// by the effect table), null when it cannot be made.
efEffect::CPopup* SpawnMissPopup(const D3DXVECTOR3& position);
efEffect::CPopup* SpawnLevelUpPopup(const D3DXVECTOR3& position);
// A number in row `Row` (0..4) of the digit sheet.
template <int32_t Row>
efEffect::CPopup* SpawnNumberPopupRow(const D3DXVECTOR3& position, int32_t value, bool emphasis);
extern template efEffect::CPopup* SpawnNumberPopupRow<0>(const D3DXVECTOR3&, int32_t, bool);
extern template efEffect::CPopup* SpawnNumberPopupRow<1>(const D3DXVECTOR3&, int32_t, bool);
extern template efEffect::CPopup* SpawnNumberPopupRow<2>(const D3DXVECTOR3&, int32_t, bool);
extern template efEffect::CPopup* SpawnNumberPopupRow<3>(const D3DXVECTOR3&, int32_t, bool);
extern template efEffect::CPopup* SpawnNumberPopupRow<4>(const D3DXVECTOR3&, int32_t, bool);
