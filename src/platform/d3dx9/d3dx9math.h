// D3DX math: vectors, matrices, quaternions, planes and colours with the
// conventions the game was written against: row vectors (v × M), left-handed
// camera helpers beside the right-handed ones, matrices stored row by row.
// Everything is single precision; results follow the usual D3DX formulas, with
// the same argument order and the same null results for degenerate input.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

// The literal has more digits than a float keeps and rounds to about 3.14159274, so a sine or
// cosine that should be zero at a multiple of it comes out merely close to zero.
constexpr float D3DX_PI = 3.141592654f;
constexpr float D3DX_1BYPI = 0.318309886f;
// The bracketed factor is worked out once from constants and the argument is then multiplied by
// it: 90 becomes about 1.5708. The rotation and field-of-view functions below take radians, so
// angles kept in degrees must pass through here first.
constexpr float D3DXToRadian(float degree) { return degree * (D3DX_PI / 180.0f); }
// A trip through both conversions can change the last bit, so do not compare the result exactly
// with the angle it started from.
constexpr float D3DXToDegree(float radian) { return radian * (180.0f / D3DX_PI); }

constexpr float D3DX_16F_EPSILON = 4.8875809e-4f;
// 65504, which is (2 − 1/1024) × 2^15: the largest finite number a half float with ten mantissa
// bits can hold.
constexpr float D3DX_16F_MAX = 6.550400e+004f;

// A half-precision float as the 16-bit float formats store it.
struct D3DXFLOAT16 {
  // The raw bit pattern, not a number: 1.0 is stored as 0x3C00. Assigning an integer here sets
  // bits and converts nothing. It starts as zero, unlike the fields of the vector types below.
  uint16_t value = 0;
  D3DXFLOAT16() = default;
  // Explicit because narrowing loses precision and has to be asked for. The way back to float is
  // implicit since every half value fits a float exactly, so arithmetic on halves is done in
  // float.
  explicit D3DXFLOAT16(float f);
  operator float() const;
  // Compares bits, not numbers. Zero (0x0000) and minus zero (0x8000) are therefore different
  // here, and a NaN equals another with the same bits; convert both sides to float for the usual
  // numeric comparison.
  bool operator==(const D3DXFLOAT16& other) const { return value == other.value; }
  bool operator!=(const D3DXFLOAT16& other) const { return value != other.value; }
};

struct D3DXMATRIX;

struct D3DXVECTOR2 {
  float x, y;

  // Leaves the fields unset: a plain local `D3DXVECTOR2 v;` holds garbage until it is assigned,
  // while `D3DXVECTOR2 v{}` is zeroed. The other vector types and the matrix, quaternion, plane
  // and colour types declare their default constructors the same way.
  D3DXVECTOR2() = default;
  // Reads two floats from the pointer without a check, so it must not be null. Explicit, so that a
  // bare float pointer does not turn into a vector unnoticed in a call.
  explicit D3DXVECTOR2(const float* f) : x(f[0]), y(f[1]) {}
  D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}

  // Lets the vector be indexed (v[0] is x, v[1] is y) or passed where a float array is wanted. It
  // is a view, not a copy, and it depends on the fields staying adjacent and in this order.
  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  D3DXVECTOR2& operator*=(float f) {
    x *= f;
    y *= f;
    return *this;
  }
  // Divides once and multiplies by the reciprocal, which may differ from true division in the last
  // bit. There is no check for zero: the reciprocal is then infinite, so non-zero components
  // become infinite and zero components NaN. The other operators that divide by a float in this
  // header work the same way where their bodies are given.
  D3DXVECTOR2& operator/=(float f) {
    float inv = 1.0f / f;
    x *= inv;
    y *= inv;
    return *this;
  }

  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(float f) const { return D3DXVECTOR2(x * f, y * f); }
  D3DXVECTOR2 operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXVECTOR2(x * inv, y * inv);
  }
  // A friend rather than a member because the scalar stands on the left: it makes 2.0f * v work as
  // well as v * 2.0f.
  friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return D3DXVECTOR2(f * v.x, f * v.y); }

  // Exact comparison without a tolerance. Results computed along different routes can differ in
  // the last bit and compare unequal, and a vector holding a NaN is not even equal to itself.
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Adds no data to D3DVECTOR, only constructors and operators, so it has the same layout and can be
// handed to code that takes the plain structure. Keep it free of fields and virtual functions, or
// arrays of positions would change their stride.
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  explicit D3DXVECTOR3(const float* f) : D3DVECTOR{f[0], f[1], f[2]} {}
  // Implicit on purpose: a plain D3DVECTOR can be used directly in the operators below, at the
  // price of a temporary copy. Functions that take a D3DXVECTOR3 pointer do not get this
  // conversion.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3(float fx, float fy, float fz) : D3DVECTOR{fx, fy, fz} {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  D3DXVECTOR3& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  D3DXVECTOR3& operator/=(float f) {
    float inv = 1.0f / f;
    x *= inv;
    y *= inv;
    z *= inv;
    return *this;
  }

  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXVECTOR3(x * inv, y * inv, z * inv);
  }
  friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) {
    return D3DXVECTOR3(f * v.x, f * v.y, f * v.z);
  }

  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
  float x, y, z, w;

  D3DXVECTOR4() = default;
  explicit D3DXVECTOR4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  // Extends a 3-D vector with a chosen w. With fw = 1 the result is a point, which the translation
  // row of a matrix moves; with fw = 0 it is a direction, which that row leaves alone.
  D3DXVECTOR4(const D3DVECTOR& v, float fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
  D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  // w is summed like the rest. Adding two points with w = 1 gives w = 2, which after division by w
  // is their midpoint and not their sum.
  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    w += v.w;
    return *this;
  }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
    return *this;
  }
  // Scales w too, so a homogeneous point keeps its place: (2, 4, 6, 1) times 2 is (4, 8, 12, 2),
  // and dividing by w gives (2, 4, 6) again.
  D3DXVECTOR4& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  D3DXVECTOR4& operator/=(float f) {
    float inv = 1.0f / f;
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
    return *this;
  }

  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w);
  }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const {
    return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w);
  }
  D3DXVECTOR4 operator*(float f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  D3DXVECTOR4 operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXVECTOR4(x * inv, y * inv, z * inv, w * inv);
  }
  friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) {
    return D3DXVECTOR4(f * v.x, f * v.y, f * v.z, f * v.w);
  }

  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// With row vectors the translation sits in the fourth row (_41, _42, _43), and the fourth column
// produces w. The type adds no data to D3DMATRIX, so both share one layout of sixteen floats.
struct D3DXMATRIX : public D3DMATRIX {
  // Leaves the sixteen elements unset, and does not make an identity; call D3DXMatrixIdentity for
  // that.
  D3DXMATRIX() = default;
  explicit D3DXMATRIX(const float* f);
  D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
  // Arguments come row by row, so f41, f42 and f43 are the translation. A matrix written for
  // column vectors has to be transposed before its numbers are put here.
  D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
             float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44);

  // Indices count from zero while the field names count from one: mat(3, 0) is _41. Neither index
  // is checked, and both must be 0 to 3.
  float& operator()(unsigned row, unsigned col) { return m[row][col]; }
  float operator()(unsigned row, unsigned col) const { return m[row][col]; }

  // The flat view follows the rows: element (row, col) is at index row * 4 + col, so the x
  // translation _41 is at index 12.
  operator float*() { return &_11; }
  operator const float*() const { return &_11; }

  // The argument goes on the right. As vectors are multiplied from the left, M *= N means M's
  // transform first and N's after it; swapping the two generally gives a different transform.
  D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator+=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator-=(const D3DXMATRIX& mat);
  // Multiplies every element, the fourth column included, so it is no scaling transform: w grows
  // by the same factor and D3DXVec3TransformCoord divides it out again. Use D3DXMatrixScaling to
  // change the size of geometry.
  D3DXMATRIX& operator*=(float f);
  D3DXMATRIX& operator/=(float f);

  D3DXMATRIX operator+() const { return *this; }
  D3DXMATRIX operator-() const;
  D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator+(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator-(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator*(float f) const;
  D3DXMATRIX operator/(float f) const;
  friend D3DXMATRIX operator*(float f, const D3DXMATRIX& mat) { return mat * f; }

  bool operator==(const D3DXMATRIX& mat) const;
  bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

// The 16-byte aligned matrix of code that hands matrices to vector units.
struct alignas(16) D3DXMATRIXA16 : public D3DXMATRIX {
  D3DXMATRIXA16() = default;
  explicit D3DXMATRIXA16(const float* f) : D3DXMATRIX(f) {}
  D3DXMATRIXA16(const D3DMATRIX& mat) : D3DXMATRIX(mat) {}
  D3DXMATRIXA16(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                float f31, float f32, float f33, float f34, float f41, float f42, float f43, float f44)
      : D3DXMATRIX(f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44) {}
  // The matrix operators return a plain D3DXMATRIX. This overload copies such a result straight
  // into the aligned object, where otherwise a temporary D3DXMATRIXA16 would be built first.
  D3DXMATRIXA16& operator=(const D3DXMATRIX& mat) {
    D3DXMATRIX::operator=(mat);
    return *this;
  }
};

struct D3DXQUATERNION {
  // x, y, z are the vector part and w the real part, stored last. A turn by θ about a unit axis is
  // (axis × sin(θ/2), cos(θ/2)): 90° about z is about (0, 0, 0.7071, 0.7071), and no rotation is
  // (0, 0, 0, 1).
  float x, y, z, w;

  D3DXQUATERNION() = default;
  explicit D3DXQUATERNION(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  // Adds component by component, which blends and does not combine rotations; that is what the
  // product is for. The sum is in general not of unit length and needs D3DXQuaternionNormalize
  // before it serves as a rotation.
  D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) {
    x += q.x;
    y += q.y;
    z += q.z;
    w += q.w;
    return *this;
  }
  D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) {
    x -= q.x;
    y -= q.y;
    z -= q.z;
    w -= q.w;
    return *this;
  }
  // q *= r is D3DXQuaternionMultiply(q, q, r): the rotation q, then r.
  D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
  D3DXQUATERNION& operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  D3DXQUATERNION& operator/=(float f) {
    float inv = 1.0f / f;
    x *= inv;
    y *= inv;
    z *= inv;
    w *= inv;
    return *this;
  }

  D3DXQUATERNION operator+() const { return *this; }
  // Negating all four components gives the same rotation, not the opposite one. For the opposite
  // use D3DXQuaternionConjugate or D3DXQuaternionInverse.
  D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w);
  }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const {
    return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w);
  }
  // Same order as *=: a * b turns by a first and by b second, matching the order of matrix
  // products here and opposite to the textbook Hamilton reading.
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  D3DXQUATERNION operator*(float f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
  D3DXQUATERNION operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXQUATERNION(x * inv, y * inv, z * inv, w * inv);
  }
  friend D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) {
    return D3DXQUATERNION(f * q.x, f * q.y, f * q.z, f * q.w);
  }

  // Compares components, not rotations: q and −q turn things identically but are unequal here.
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a·x + b·y + c·z + d = 0.
struct D3DXPLANE {
  // (a, b, c) is the normal and d the negated dot product of the normal with a point on the plane.
  // The plane y = 2 facing up is (0, 1, 0, −2).
  float a, b, c, d;

  D3DXPLANE() = default;
  explicit D3DXPLANE(const float* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
  D3DXPLANE(float fa, float fb, float fc, float fd) : a(fa), b(fb), c(fc), d(fd) {}

  operator float*() { return &a; }
  operator const float*() const { return &a; }

  // All four coefficients are scaled, so for a non-zero factor the plane stays where it is. A
  // negative factor swaps its front and back, and distances read through D3DXPlaneDotCoord are
  // multiplied by the factor.
  D3DXPLANE& operator*=(float f) {
    a *= f;
    b *= f;
    c *= f;
    d *= f;
    return *this;
  }
  D3DXPLANE& operator/=(float f) {
    float inv = 1.0f / f;
    a *= inv;
    b *= inv;
    c *= inv;
    d *= inv;
    return *this;
  }
  D3DXPLANE operator+() const { return *this; }
  D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
  D3DXPLANE operator*(float f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }
  D3DXPLANE operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXPLANE(a * inv, b * inv, c * inv, d * inv);
  }
  friend D3DXPLANE operator*(float f, const D3DXPLANE& p) {
    return D3DXPLANE(f * p.a, f * p.b, f * p.c, f * p.d);
  }

  // Compares coefficients, so (0, 1, 0, −2) and (0, 2, 0, −4) are unequal although they describe
  // the same plane. Normalise both first when the geometry is what matters.
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// A colour of four float channels; converts to and from the packed 0xAARRGGBB
// form (channels clamped to 0..1 and rounded to the nearest step when packed).
struct D3DXCOLOR {
  // Red comes first in memory, while alpha is the top byte of the packed form. The D3DCOLORVALUE
  // conversions below reinterpret these four floats in place, so their order must not change.
  float r, g, b, a;

  D3DXCOLOR() = default;
  // Implicit, so a packed colour can be given wherever a D3DXCOLOR is expected. Each byte is
  // divided by 255: 0xFF800000 becomes r = 128/255, about 0.502, with g and b 0 and a 1.
  D3DXCOLOR(DWORD argb);
  explicit D3DXCOLOR(const float* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}

  // Packing loses precision: 0.25 × 255 = 63.75 is stored as 64, so (1, 0.25, 0, 1) becomes
  // 0xFFFF4000 and unpacks with g near 0.251.
  operator DWORD() const;
  operator float*() { return &r; }
  operator const float*() const { return &r; }
  operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
  operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
  operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
  operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }

  // Does not clamp. Channels may pass 1 or fall below 0 in between: 0.8 + 0.5 is kept as 1.3, and
  // taking 0.3 off later gives 1.0 again, which an early clamp would have lost.
  D3DXCOLOR& operator+=(const D3DXCOLOR& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  D3DXCOLOR& operator-=(const D3DXCOLOR& c) {
    r -= c.r;
    g -= c.g;
    b -= c.b;
    a -= c.a;
    return *this;
  }
  D3DXCOLOR& operator*=(float f) {
    r *= f;
    g *= f;
    b *= f;
    a *= f;
    return *this;
  }
  D3DXCOLOR& operator/=(float f) {
    float inv = 1.0f / f;
    r *= inv;
    g *= inv;
    b *= inv;
    a *= inv;
    return *this;
  }
  D3DXCOLOR operator+() const { return *this; }
  // Gives channels below zero for ordinary colours, which pack to 0. The complementary colour, 1
  // minus each of r, g and b, comes from D3DXColorNegative.
  D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
  D3DXCOLOR operator*(float f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
  D3DXCOLOR operator/(float f) const {
    float inv = 1.0f / f;
    return D3DXCOLOR(r * inv, g * inv, b * inv, a * inv);
  }
  friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) {
    return D3DXCOLOR(f * c.r, f * c.g, f * c.b, f * c.a);
  }

  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// ---- Half floats ----
float* D3DXFloat16To32Array(float* out, const D3DXFLOAT16* in, unsigned n);
// Converts n values and loses precision: a half keeps eleven significant bits, so whole numbers
// are exact only up to 2048 and 2049 already has no half of its own.
D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const float* in, unsigned n);

// ---- 2-D vectors ----
float D3DXVec2Length(const D3DXVECTOR2* v);
// Saves the square root when only comparing: test it against the squared limit, as in 3² + 4² = 25
// against 5².
inline float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
inline float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  return v1->x * v2->x + v1->y * v2->y;
}
// The z component of the 3-D cross product.
inline float D3DXVec2CCW(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  // Positive when v2 lies counter-clockwise from v1 with y pointing up: (1, 0) and (0, 1) give 1.
  // In screen coordinates, where y points down, the sense is reversed. Zero means the two are
  // parallel or one is zero.
  return v1->x * v2->y - v1->y * v2->x;
}
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
// Works on each component separately, so the result need not be either input: (1, 5) and (3, 2)
// give (1, 2). Together with the maximum this grows a bounding rectangle point by point.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s);
// v1 + s × (v2 − v1). s is not limited to 0..1; values outside it continue along the line beyond
// the end points.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, float s);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// The curve leaves v1 with tangent t1 at s = 0 and reaches v2 with tangent t2 at s = 1. Halfway it
// is v1/2 + v2/2 + (t1 − t2)/8.
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, float s);
// The curve runs from v1 to v2 only; v0 and v3 shape the tangents, (v2 − v0)/2 and (v3 − v1)/2. At
// s = 0.5 the result is (9 v1 + 9 v2 − v0 − v3)/16. Moving one point on for each segment joins
// them smoothly.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, float s);
// v1 + f × (v2 − v1) + g × (v3 − v1), so v1 has the weight 1 − f − g. The point is inside the
// triangle while f and g are not negative and f + g is at most 1. D3DXIntersectTri returns u and v
// that fit f and g.
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                 const D3DXVECTOR2* v3, float f, float g);
// (x, y, 0, 1) × M.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// (x, y, 0, 1) × M, divided by the resulting w.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// (x, y, 0, 0) × M.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// Strides are the distances in bytes from one element to the next, not counts of floats, so
// positions can be read out of larger vertex structures. Tightly packed D3DXVECTOR2 input has a
// stride of 8.
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR2* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n);
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, unsigned out_stride, const D3DXVECTOR2* v,
                                         unsigned v_stride, const D3DXMATRIX* m, unsigned n);
D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* out, unsigned out_stride, const D3DXVECTOR2* v,
                                          unsigned v_stride, const D3DXMATRIX* m, unsigned n);

// ---- 3-D vectors ----
float D3DXVec3Length(const D3DXVECTOR3* v);
inline float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
inline float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}
// Order matters: (1, 0, 0) × (0, 1, 0) is (0, 0, 1), and swapping the inputs negates it. Parallel
// inputs give the zero vector, which has no direction to normalise.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s);
// Interpolated directions get shorter: halfway between (1, 0, 0) and (0, 1, 0) the length is about
// 0.707, so normalise the result where a unit vector is needed.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s);
// A zero vector stays zero.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s);
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s);
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, float f, float g);
// (x, y, z, 1) × M.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) × M, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) × M.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Output elements are 16 bytes and packed input ones 12, so a tightly packed position array has no
// room to be transformed in place by this function.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR3* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n);
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                         unsigned v_stride, const D3DXMATRIX* m, unsigned n);
// Suited to directions. Surface normals under a non-uniform scale need the inverse transpose of
// the point matrix, or they stop being perpendicular to the surface, and usually have to be
// normalised afterwards.
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                          unsigned v_stride, const D3DXMATRIX* m, unsigned n);
// Object space to viewport pixels through world × view × projection (a null
// matrix counts as the identity; a null viewport leaves normalised coordinates).
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
// The inverse mapping; null when the combined matrix is singular.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                  unsigned v_stride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, unsigned n);
// The z of each input is a viewport depth. Unprojecting one pixel at the near and the far depth
// gives two points whose difference is the direction of a picking ray for the ray tests at the end
// of this header.
D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                    unsigned v_stride, const D3DVIEWPORT9* viewport,
                                    const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                    const D3DXMATRIX* world, unsigned n);

// ---- 4-D vectors ----
float D3DXVec4Length(const D3DXVECTOR4* v);
inline float D3DXVec4LengthSq(const D3DXVECTOR4* v) {
  return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w;
}
inline float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
  return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z + v1->w * v2->w;
}
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s);
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, float s);
// The 4-D cross product: the vector perpendicular to all three.
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                           const D3DXVECTOR4* v3);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                             const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, float s);
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, float s);
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                 const D3DXVECTOR4* v3, float f, float g);
// Uses the vector's own w and does not divide by the resulting one, so clip-space output keeps the
// w that perspective division needs.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR4* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n);

// ---- Matrices ----
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// Zero means the matrix is singular and D3DXMatrixInverse has no result. A negative value means
// the transform mirrors, which also reverses the winding of triangles.
float D3DXMatrixDeterminant(const D3DXMATRIX* m);
// Scale, rotation and translation of an affine matrix; D3DERR_INVALIDCALL when
// a scale is zero (the rotation cannot be recovered).
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* out_scale, D3DXQUATERNION* out_rotation,
                            D3DXVECTOR3* out_translation, const D3DXMATRIX* m);
// For a pure rotation the transpose is also the inverse. It is also the step between this
// row-vector layout and code that multiplies column vectors.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// m1 × m2: the transform m1, then m2. The output may be either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// transpose(m1 × m2).
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2);
// Null, with out untouched, when the matrix is singular; the determinant is
// stored when asked for either way.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
// At +90° the three axis rotations carry y to z (about x), z to x (about y) and x to y (about z)
// when applied to row vectors. Angles are in radians.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
// Expects a unit quaternion; one of another length gives a matrix that is not a pure rotation.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
// Msc⁻¹ × Msr⁻¹ × Ms × Msr × Msc × Mrc⁻¹ × Mr × Mrc × Mt; a null argument
// leaves its factors out.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scaling_center,
                                     const D3DXQUATERNION* scaling_rotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotation_center, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_center,
                                       float scaling_rotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotation_center, float rotation,
                                       const D3DXVECTOR2* translation);
// Ms × Mrc⁻¹ × Mr × Mrc × Mt.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotation_center,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, float scaling,
                                             const D3DXVECTOR2* rotation_center, float rotation,
                                             const D3DXVECTOR2* translation);
// The view matrix moves the eye to the origin. In the right-handed form the target lies on
// negative z, in the left-handed one on positive z: from eye (0, 0, 5) to the origin it lands at z
// = −5 or 5. Up must not be parallel to the viewing direction, and eye and target must differ.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// w and h are the size of the view volume at the near plane, not of the screen, so changing zn
// alone also changes the field of view.
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
// fovy is the full vertical angle in radians and aspect is width over height. The y scale is
// cot(fovy / 2) and the x scale that divided by aspect: 90° at 16:9 gives 1 and 0.5625. zn must be
// above zero, since with zn = 0 the depths collapse to one value.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf);
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf);
// The edges may be given in either direction: l = 0, r = width, b = height, t = 0 puts the origin
// at the top left with y downwards, as in pixel coordinates. Opposite edges must differ, as must
// zn and zf.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf);
// Flattens geometry onto the plane as seen from the light (w = 0: directional).
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane);
// A reflection reverses triangle winding, so geometry drawn through this matrix needs the opposite
// cull mode.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);

// ---- Quaternions ----
float D3DXQuaternionLength(const D3DXQUATERNION* q);
inline float D3DXQuaternionLengthSq(const D3DXQUATERNION* q) {
  return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
}
// For unit quaternions a magnitude near 1 means nearly the same orientation. A negative value
// means the two are on opposite signs, the case in which interpolation along the shorter arc has
// to flip one of them.
inline float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
  return q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
}
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle);
// Expects a pure rotation. A matrix with scale must have it removed first, as D3DXMatrixDecompose
// does.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle);
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll);
// The rotation q1, then q2 (the Hamilton product q2 · q1).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2);
// Rounding makes long chains of products drift from unit length; renormalising now and then keeps
// them valid rotations.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// For unit quaternions: ln(q) = (axis × θ, 0) and its inverse exp.
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// θ is half the turn: (0, 0, 0.7854, 0) gives about (0, 0, 0.7071, 0.7071), a 90° rotation about
// z. The w of the input plays no part.
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// Spherical interpolation along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t);
// Interpolates from q1 at t = 0 to c at t = 1; a and b are inner control points that bend the path
// and are in general not passed through. It mixes two slerps, q1 to c and a to b, with the weight
// 2t(1 − t).
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, float t);
D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                          const D3DXQUATERNION* q2, const D3DXQUATERNION* q3, float f,
                                          float g);

// ---- Planes ----
inline float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
// Treats v as a point (w = 1). With a unit normal the result is the signed distance, positive on
// the side the normal faces: plane (0, 1, 0, −2) and point (0, 5, 0) give 3.
inline float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
// Treats v as a direction (w = 0), so d plays no part. Zero means the direction runs parallel to
// the plane.
inline float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) {
  return p->a * v->x + p->b * v->y + p->c * v->z;
}
D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, const D3DXPLANE* p, float s);
// Divides d along with the normal, so the plane stays in place: (0, 2, 0, −4) becomes (0, 1, 0,
// −2). D3DXPlaneDotCoord gives true distances only after this.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Where the line through v1 and v2 meets the plane; null when it is parallel.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2);
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
// The normal is normalise((v2 − v1) × (v3 − v1)).
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3);
// (a, b, c, d) × M; M is the inverse transpose of the point transform.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);
// As for a single plane, m must already be the inverse transpose; it is the caller who prepares
// it, once for all n planes. The strides are in bytes.
D3DXPLANE* D3DXPlaneTransformArray(D3DXPLANE* out, unsigned out_stride, const D3DXPLANE* p, unsigned p_stride,
                                   const D3DXMATRIX* m, unsigned n);

// ---- Colours ----
D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c);
D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2);
D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2);
D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s);
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2);
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s);
// Blends between the colour's grey level and the colour itself: s = 0 gives grey, 1 leaves it
// unchanged and more than 1 strengthens it. Alpha is carried over.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, float s);
// Moves r, g and b towards or away from 0.5 by the factor s: 0.8 with s = 0.5 becomes 0.65. Alpha
// is carried over.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, float s);

// ---- Bounding volumes and ray tests (positions are the first three floats
// of each element of `stride` bytes) ----
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first_position, DWORD count, DWORD stride,
                               D3DXVECTOR3* out_min, D3DXVECTOR3* out_max);
// Centre: the mean of the positions; radius: the largest distance from it.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* first_position, DWORD count, DWORD stride,
                                  D3DXVECTOR3* out_center, float* out_radius);
// Whether the ray (origin + t × direction, t ≥ 0) meets the box or sphere.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* ray_position,
                       const D3DXVECTOR3* ray_direction);
// Only answers yes or no, without a distance, which makes it a cheap first test before trying the
// triangles of a mesh with D3DXIntersectTri.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* center, float radius, const D3DXVECTOR3* ray_position,
                          const D3DXVECTOR3* ray_direction);
// Ray against a triangle (both faces). On a hit: u and v weight p1 and p2
// (the point is p0 + u (p1 − p0) + v (p2 − p0)) and dist is the ray parameter.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* ray_position, const D3DXVECTOR3* ray_direction, float* u, float* v,
                      float* dist);
