/*
 * Turns one pop-up request into camera-facing billboards. A constructor stores the request,
 * splitting a number into digits, and registers the effect; Fire later reads the shared
 * effect_camera, works out the size and branches on the kind to digits or a label. Digits get
 * their place from PopupRight and PopupDigitOffset and their picture from PopupDigitCell, while
 * the easing functions shape movement and growth. The camera is read at firing, so later camera
 * moves do not re-space the row.
 */
#include "effect/catalogue/popups/popup.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "effect/camera/effect_camera.h"
#include "effect/recipes/item_builder.h"

namespace efEffect {

namespace {

// π as the curves take it: at single precision.
constexpr double kPi = static_cast<double>(3.14159265358979f);
constexpr int32_t kPopupPass = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kEchoColour = 0x28FFFFFFu;

constexpr double kDigitLife = 0.7;
constexpr double kLabelLife = 1.2;
constexpr double kEchoLife = 0.5;
// 0.36 s is 0.3 of the label's 1.2 s life, when EasePopupGrow reaches full size and the first hop
// lands, so the first echo leaves the label at that moment.
constexpr double kEchoDelay = 0.36;
constexpr double kEchoSpacing = 0.1;

// Digit half-extents and spacing at scale 1.
constexpr float kDigitHalfWidth = 0.84f * 0.93f;
constexpr float kDigitHalfHeight = 1.05f * 0.93f;
constexpr float kDigitSpacing = 1.12f;
constexpr float kDigitRise = 1.5f;
constexpr float kEmphasisStart = 3.0f;

// The digit sheet: ten columns of 32 texels, rows of 40 (the last 32).
constexpr float kSheetWidth = 320.0f, kSheetHeight = 192.0f;
constexpr int32_t kSheetRows = 5;

BillboardParams popup_params(const D3DXVECTOR3& at, float half_width, float half_height, uint32_t colour,
                             const float* uv = nullptr) {
  BillboardParams params;
  const float position[3] = {at.x, at.y, at.z}, size[2] = {half_width, half_height};
  InitBillboardParams(params, position, size, colour, 0.0f, uv);
  return params;
}

}  // namespace

float EasePopupHop(double x) {
  if (x < 0.3) {
    const double t = x / 0.3;
    const double hop = std::fabs(std::sin(kPi * t));
    // The falling half is squeezed into 1 to 0.5 so that the hop lands at 0.5. At t = 0.5 both
    // forms give 1, so the curve has no jump.
    return static_cast<float>(t < 0.5 ? hop : hop * 0.5 + 0.5);
  }
  if (x < 0.5) return static_cast<float>(std::fabs(std::sin(kPi * (x - 0.3) / 0.2)) * 0.25 + 0.5);
  return 0.5f;
}

float EasePopupGrow(double x) { return x < 0.3 ? static_cast<float>(x / 0.3) : 1.0f; }

float EasePopupPunch(double x) {
  if (x >= 0.2) return 1.0f;
  const double t = x / 0.2;
  return static_cast<float>(t * t);
}

// Growing with distance offsets the perspective shrinkage beyond 40 units: an emphasised pop-up at
// 80 units gets 1.5 × 80 / 40 = 3.
float PopupScale(bool emphasis, float distance) {
  float s = emphasis ? 1.5f : 1.0f;
  // A camera at no real distance leaves the size alone.
  if (distance > 40.0f && std::isfinite(distance)) s = s * distance / 40.0f;
  return s;
}

D3DXVECTOR3 PopupRight(const D3DXVECTOR3& direction) {
  const float dx = direction.x, dz = direction.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Straight down (or up, or no direction at all): the x axis.
  if (!(length > 0.0f) || !std::isfinite(length)) return D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  // The quotient may round a hair past ±1, where acos has no value.
  const float cosine = std::fmax(-1.0f, std::fmin(1.0f, dx / length));
  // The heading is an angle from the x axis, less a quarter turn. acos cannot tell +z from −z, so
  // a negative z is mirrored afterwards. Looking along +z gives (1, 0, 0), along −z (−1, 0, 0) and
  // along +x (0, 0, −1).
  float a = std::acos(cosine) * 57.295776f - 90.0f;
  if (dz < 0.0f) a = 180.0f - a;
  a *= 0.017453292f;
  return D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
}

// Index 0 is the ones digit and sits farthest right: three digits at scale 1 get 1.12, 0 and
// −1.12. The count must be at least 1, since count - 1 is unsigned and would wrap.
float PopupDigitOffset(uint32_t count, uint32_t index, float scale) {
  return static_cast<float>(count - 1) * 0.56f * scale - static_cast<float>(index) * kDigitSpacing * scale;
}

void PopupDigitCell(int32_t digit, int32_t row, float uv[4]) {
  // Leaving out a texel at both sides keeps texture filtering from picking up the neighbouring
  // digit: digit 3 in row 1 spans texels 97 to 127 across and 41 to 79 down.
  uv[0] = (32.0f * static_cast<float>(digit) + 1.0f) / kSheetWidth;
  uv[2] = (32.0f * static_cast<float>(digit) + 31.0f) / kSheetWidth;
  uv[1] = (40.0f * static_cast<float>(row) + 1.0f) / kSheetHeight;
  uv[3] = (40.0f * static_cast<float>(row) + (row == kSheetRows - 1 ? 32.0f : 39.0f)) / kSheetHeight;
}

float PopupLabelWidth(float distance) { return distance > 40.0f ? distance / 40.0f * 2.625f : 3.5f; }

CPopup::CPopup(const D3DXVECTOR3& at, int32_t k) : COneShot(16), position(at), kind(k) {
  digits.fill(-1);
  Register(kRegisterFreeSlot);
}

CPopup::CPopup(const D3DXVECTOR3& at, int32_t value, int32_t k, bool emphasised)
    : COneShot(16), position(at), kind(k), row(k), emphasis(emphasised) {
  digits.fill(-1);
  // In 64 bits: the magnitude of −2147483648 has no 32-bit signed form.
  uint64_t rest = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(value)));
  magnitude = static_cast<uint32_t>(rest);
  // The division loop would store nothing for zero, so its single 0 is set here. Otherwise −305 is
  // stored as 5, 0, 3, with the sign dropped.
  if (rest == 0) {
    digits[0] = 0;
    digit_count = 1;
  } else {
    while (rest != 0 && digit_count < kPopupMaxDigits) {
      digits[digit_count++] = static_cast<int32_t>(rest % 10);
      rest /= 10;
    }
  }
  Register(kRegisterFreeSlot);
}

void CPopup::Fire(double) {
  const float distance = effect_camera.distance;
  const float s = PopupScale(emphasis, distance);
  if (kind >= 0 && kind < kSheetRows)
    SpawnDigits(s);
  else if (kind == kPopupMiss || kind == kPopupLevelUp)
    SpawnLabel(s, distance);
}

void CPopup::SpawnDigits(float s) {
  const D3DXVECTOR3 right = PopupRight(effect_camera.direction);
  const float w = kDigitHalfWidth * s, h = kDigitHalfHeight * s;
  for (next_digit = 0; next_digit < digit_count; ++next_digit) {
    const uint32_t i = next_digit;
    D3DXVECTOR3 at = position + PopupDigitOffset(digit_count, i, s) * right;
    float uv[4];
    PopupDigitCell(digits[i], row, uv);
    if (!emphasis) {
      a_billboard(kDigitLife, popup_params(at, w, h, kWhite, uv), kPopupPass)
          .texture("bt_number")
          .drift(EaseSqrt, D3DXVECTOR3(0.0f, kDigitRise * s, 0.0f))
          .envelope(0.0f, 0.75f)
          .depth(false);
      continue;
    }
    // An emphasised digit does not drift: it appears at half the plain digit's rise, at three
    // times its final size, and shrinks in place during the first fifth of its life.
    at.y += kDigitRise * s * 0.5f;
    a_billboard(kDigitLife, popup_params(at, kEmphasisStart * w, kEmphasisStart * h, kWhite, uv), kPopupPass)
        .texture("bt_number")
        .size_to(EasePopupPunch, w, h)
        .envelope(0.2f, 0.75f)
        .depth(false);
  }
}

void CPopup::SpawnLabel(float s, float distance) {
  const float lift = 3.0f * s;
  const float w = PopupLabelWidth(distance);
  const char* picture = kind == kPopupMiss ? "bt_miss" : "B_lvup";
  a_billboard(kLabelLife, popup_params(position, w / 2.0f, w / 4.0f, kWhite), kPopupPass)
      .texture(picture)
      .drift(EasePopupHop, D3DXVECTOR3(0.0f, lift, 0.0f))
      .size_to(EasePopupGrow, w, w / 2.0f)
      .envelope(0.0f, 0.8f)
      .depth(false);
  const int echoes = kind == kPopupMiss ? 1 : 2;
  // The hop settles at half the lift, so the echoes are centred where the label comes to rest. The
  // level-up label's two start at 0.36 and 0.46 s.
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0.0f, lift / 2.0f, 0.0f);
  for (int i = 0; i < echoes; ++i)
    a_billboard(kEchoLife, popup_params(at, w, w / 2.0f, kEchoColour), kPopupPass)
        .texture(picture)
        .size_to(EaseSqrt, 2.0f * w, w)
        .envelope(0.0f, 0.5f)
        .delay(kEchoDelay + kEchoSpacing * i)
        .depth(false);
}

}  // namespace efEffect

efEffect::CPopup* SpawnMissPopup(const D3DXVECTOR3& position) {
  return new (std::nothrow) efEffect::CPopup(position, efEffect::kPopupMiss);
}

efEffect::CPopup* SpawnLevelUpPopup(const D3DXVECTOR3& position) {
  return new (std::nothrow) efEffect::CPopup(position, efEffect::kPopupLevelUp);
}

template <int32_t Row>
efEffect::CPopup* SpawnNumberPopupRow(const D3DXVECTOR3& position, int32_t value, bool emphasis) {
  static_assert(Row >= 0 && Row < 5, "a row of the digit sheet");
  return new (std::nothrow) efEffect::CPopup(position, value, Row, emphasis);
}
// The template's body is in this file and the header declares these instantiations extern, so a
// row missing here would fail at link time.
template efEffect::CPopup* SpawnNumberPopupRow<0>(const D3DXVECTOR3&, int32_t, bool);
template efEffect::CPopup* SpawnNumberPopupRow<1>(const D3DXVECTOR3&, int32_t, bool);
template efEffect::CPopup* SpawnNumberPopupRow<2>(const D3DXVECTOR3&, int32_t, bool);
template efEffect::CPopup* SpawnNumberPopupRow<3>(const D3DXVECTOR3&, int32_t, bool);
template efEffect::CPopup* SpawnNumberPopupRow<4>(const D3DXVECTOR3&, int32_t, bool);
