/*
 * Implements vector, matrix, quaternion, plane, colour and half-float arithmetic, together with
 * ray tests and bounding volumes, as free functions that take pointers and return their output
 * pointer or a status. Matrices act on row vectors: v · m, with translation in the fourth row, so
 * in a product the left factor takes effect first. Larger operations are built from smaller ones;
 * projection, for instance, goes through matrix multiply, inverse and point transform. Many
 * routines finish computing before they store, and callers here rely on this to pass one object as
 * both input and output. Array forms step by byte strides and apply the single-element function to
 * each item.
 */
#include "platform/d3dx9/d3dx9math.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Element `i` of an array whose elements are `stride` bytes apart.
template <typename T>
T* strided(T* base, unsigned stride, unsigned i) {
  using byte_t = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  // Offsets are counted in bytes, not in elements, so a T can be picked out of a larger struct:
  // stride 32 and i = 3 lands 96 bytes past base. Widening stride to size_t before multiplying
  // keeps a large offset from wrapping at 32 bits where size_t is wider.
  return reinterpret_cast<T*>(reinterpret_cast<byte_t*>(base) + static_cast<size_t>(stride) * i);
}

// Element (I / 4, I % 4) of the product a b, summed left to right.
template <size_t I>
float product_element(const D3DMATRIX& a, const D3DMATRIX& b) {
  constexpr size_t i = I / 4, j = I % 4;
  return a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

// Every element is computed before any is written (the product may go over
// either side) and each is named by a constant, so each side's sixteen
// values are read once: the models' frames multiply thousands of these a
// frame.
template <size_t... I>
void store_product(D3DMATRIX& out, const D3DMATRIX& a, const D3DMATRIX& b, std::index_sequence<I...>) {
  // The pack fixes the array's length, so the caller's index sequence must cover 0 to 15; with a
  // shorter one, the remaining elements of out would keep their old values.
  const float r[] = {product_element<I>(a, b)...};
  ((out.m[I / 4][I % 4] = r[I]), ...);
}

// Gives world_view_projection a neutral start, so a factor that is left out simply drops from the
// product.
D3DXMATRIX identity_matrix() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Combines world, then view, then projection, the order in which a row vector meets them. A null
// pointer counts as identity, and three nulls yield the identity matrix. The caller's matrices are
// only read.
D3DXMATRIX world_view_projection(const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                 const D3DXMATRIX* world) {
  D3DXMATRIX m = identity_matrix();
  if (world) m = *world;
  // Multiplying in place works because store_product computes all sixteen sums before it writes
  // the first.
  if (view) D3DXMatrixMultiply(&m, &m, view);
  if (projection) D3DXMatrixMultiply(&m, &m, projection);
  return m;
}

}  // namespace

// ---- Half floats ----

D3DXFLOAT16::D3DXFLOAT16(float f) {
  // Copying the bytes reads the float's bit pattern without breaking the aliasing rules, as a
  // pointer cast would.
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  // The sign moves from bit 31 to bit 15 and is carried into every outcome, so negative zero and
  // negative infinity survive.
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t exponent = (bits >> 23) & 0xFFu;
  uint32_t mantissa = bits & 0x7FFFFFu;
  if (exponent == 0xFF) {  // Infinity stays infinity; NaN stays a quiet NaN.
    value = static_cast<uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    return;
  }
  // Changes the exponent bias from 127 to 15. For 1.0f the stored exponent is 127, so e = 15 and
  // the result is 0x3C00.
  const int e = static_cast<int>(exponent) - 127 + 15;
  // Exponents from 31 up have no finite half, so the value becomes a signed infinity: 65536.0f has
  // exponent 143, which gives e = 31.
  if (e >= 31) {
    value = static_cast<uint16_t>(sign | 0x7C00u);
    return;
  }
  if (e <= 0) {
    // Magnitudes below 2^-25 are less than half of the smallest half denormal, 2^-24, and become
    // signed zero. Float denormals end here too, so the implicit leading one added below is only
    // ever given to normal floats.
    if (e < -10) {
      value = static_cast<uint16_t>(sign);
      return;
    }
    // Denormal: shift the full mantissa, round to nearest even.
    mantissa |= 0x800000u;
    // With e between -10 and 0 the shift lies between 14 and 24, within the width of the type. For
    // 2^-24, e = -9 and the shift is 23, which turns 0x800000 into 1, the smallest denormal.
    const int shift = 14 - e;
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    // Exactly 2^-25 is a tie with an even zero and stays zero, while anything above it rounds up
    // to 1. Rounding 0x3FF up gives 0x400, which is already the correct encoding of the smallest
    // normal half.
    if (rest > halfway || (rest == halfway && (half & 1))) ++half;
    value = static_cast<uint16_t>(sign | half);
    return;
  }
  uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
  // The 13 bits that do not fit decide the rounding, and a tie goes to the even result. For
  // 65520.0f, half is 0x7BFF and rest is exactly 0x1000, so the odd value steps up to 0x7C00,
  // infinity.
  const uint32_t rest = mantissa & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;  // may carry into the exponent: correct
  value = static_cast<uint16_t>(sign | half);
}

// Widening is exact, since a float can represent each half value; only the exponent bias and the
// bit positions change.
D3DXFLOAT16::operator float() const {
  const uint32_t sign = (value & 0x8000u) << 16;
  const uint32_t exponent = (value >> 10) & 0x1Fu;
  uint32_t mantissa = value & 0x3FFu;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // Normalises a half denormal by shifting until the leading one reaches bit 10. The loop ends
      // because mantissa is nonzero here. For mantissa 1 it shifts ten times, leaving e = 9 and a
      // float exponent of 127 - 15 - 9 = 103, which is 2^-24.
      int e = -1;
      do {
        ++e;
        mantissa <<= 1;
      } while (!(mantissa & 0x400u));
      bits = sign | (static_cast<uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
    }
  } else if (exponent == 31) {
    // A zero mantissa gives infinity; a nonzero one stays nonzero after the shift, so NaN remains
    // NaN.
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else {
    // For 0x3C00 the exponent 15 becomes 127 and the result is 1.0.
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The arrays must not overlap: a float is twice as wide as a half, so writing out[0] would cover
// in[1] before it is read.
float* D3DXFloat16To32Array(float* out, const D3DXFLOAT16* in, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
  return out;
}

// Each element goes through the rounding constructor, so values too large for a half arrive as
// infinity and very small ones as zero.
D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const float* in, unsigned n) {
  for (unsigned i = 0; i < n; ++i) out[i] = D3DXFLOAT16(in[i]);
  return out;
}

// ---- Matrix members ----

D3DXMATRIX::D3DXMATRIX(const float* f) { std::memcpy(&_11, f, sizeof(float) * 16); }

// Arguments come row by row, which puts a translation in f41, f42 and f43.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43,
                       float f44) {
  _11 = f11;
  _12 = f12;
  _13 = f13;
  _14 = f14;
  _21 = f21;
  _22 = f22;
  _23 = f23;
  _24 = f24;
  _31 = f31;
  _32 = f32;
  _33 = f33;
  _34 = f34;
  _41 = f41;
  _42 = f42;
  _43 = f43;
  _44 = f44;
}

// Appends mat on the right, so for row vectors the current transform still acts first and mat
// second.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  D3DXMatrixMultiply(this, this, &mat);
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] *= f;
  return *this;
}

// Multiplies by the reciprocal, so results can differ in the last bit from dividing each element.
// f must be nonzero for finite elements.
D3DXMATRIX& D3DXMATRIX::operator/=(float f) { return *this *= 1.0f / f; }

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, this, &mat);
  return out;
}

// Works on a copy through the compound operator, which leaves both operands unchanged; the
// subtraction and scalar forms below follow the same pattern.
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
  D3DXMATRIX out = *this;
  return out += mat;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
  D3DXMATRIX out = *this;
  return out -= mat;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const {
  D3DXMATRIX out = *this;
  return out *= f;
}

D3DXMATRIX D3DXMATRIX::operator/(float f) const {
  D3DXMATRIX out = *this;
  return out /= f;
}

// Compares exactly, with no tolerance. 0.0 and -0.0 count as equal, while a matrix holding a NaN
// is not equal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != mat.m[i][j]) return false;
  return true;
}

// The product turns by the current rotation first and by q second, matching the order of the
// matrix operator.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
  D3DXQUATERNION out;
  D3DXQuaternionMultiply(&out, this, &q);
  return out;
}

// ---- Colour members ----

D3DXCOLOR::D3DXCOLOR(DWORD argb) {
  // Scales the byte range 0..255 to 0..1, with alpha in the top byte: 0x80FF0000 gives red 1 and
  // alpha of about 0.502.
  constexpr float scale = 1.0f / 255.0f;
  r = static_cast<float>((argb >> 16) & 0xFF) * scale;
  g = static_cast<float>((argb >> 8) & 0xFF) * scale;
  b = static_cast<float>(argb & 0xFF) * scale;
  a = static_cast<float>((argb >> 24) & 0xFF) * scale;
}

D3DXCOLOR::operator DWORD() const {
  // Written as a negated comparison so that NaN, as well as zero and negative values, becomes 0;
  // converting a NaN to an integer would be undefined.
  auto channel = [](float f) -> DWORD {
    if (!(f > 0.0f)) return 0;
    // Clamping before the cast keeps a large channel from spilling into its neighbour when the
    // bytes are packed. Adding 0.5 then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    if (f >= 1.0f) return 255;
    return static_cast<DWORD>(f * 255.0f + 0.5f);
  };
  return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// ---- 2-D vectors ----

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }

// The new vector is complete before it is assigned, so out may be v1 or v2.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  *out = D3DXVECTOR2(v1->x + v2->x, v1->y + v2->y);
  return out;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  *out = D3DXVECTOR2(v1->x - v2->x, v1->y - v2->y);
  return out;
}

// Works component by component, so the result may be equal to neither input: (1, 5) and (3, 2)
// give (1, 2). If either component is NaN the comparison fails and v2's component is taken.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  *out = D3DXVECTOR2(v1->x < v2->x ? v1->x : v2->x, v1->y < v2->y ? v1->y : v2->y);
  return out;
}

D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
  *out = D3DXVECTOR2(v1->x > v2->x ? v1->x : v2->x, v1->y > v2->y ? v1->y : v2->y);
  return out;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, float s) {
  *out = D3DXVECTOR2(v->x * s, v->y * s);
  return out;
}

// s is not clamped: 0 gives v1, 1 gives v2 up to rounding, and values outside that range
// extrapolate along the line.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, float s) {
  *out = D3DXVECTOR2(v1->x + s * (v2->x - v1->x), v1->y + s * (v2->y - v1->y));
  return out;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  const float length = D3DXVec2Length(v);
  // A zero vector has no direction, so it yields zero instead of the NaNs that 0 / 0 would give.
  if (length == 0.0f) {
    *out = D3DXVECTOR2(0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR2(v->x / length, v->y / length);
  }
  return out;
}

namespace {

// The four weights of the cubic Hermite and Catmull-Rom curves.
struct hermite_weights_t {
  // Each weight is named after the input it multiplies: the two end points and the tangents at
  // them.
  float v1, t1, v2, t2;
};

// At s = 0 the weights are {1, 0, 0, 0} and at s = 1 they are {0, 0, 1, 0}, so the curve meets
// both end points. Halfway they are {0.5, 0.125, 0.5, -0.125}: the point weights still sum to 1
// and the tangents pull in opposite directions.
hermite_weights_t hermite_weights(float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return {2.0f * s3 - 3.0f * s2 + 1.0f, s3 - 2.0f * s2 + s, -2.0f * s3 + 3.0f * s2, s3 - s2};
}

struct catmull_weights_t {
  // Weights for four consecutive control points, in order.
  float w0, w1, w2, w3;
};

// The weights are {0, 1, 0, 0} at s = 0 and {0, 0, 1, 0} at s = 1, so the curve runs from the
// second point to the third and the outer two only shape it. At s = 0.5 they are {-0.0625, 0.5625,
// 0.5625, -0.0625}, which sum to 1.
catmull_weights_t catmull_weights(float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return {0.5f * (-s3 + 2.0f * s2 - s), 0.5f * (3.0f * s3 - 5.0f * s2 + 2.0f),
          0.5f * (-3.0f * s3 + 4.0f * s2 + s), 0.5f * (s3 - s2)};
}

}  // namespace

// One set of weights serves all components, so the curve is evaluated at the same s on each axis.
// The same holds for the 3-D and 4-D forms.
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, float s) {
  const hermite_weights_t w = hermite_weights(s);
  *out = D3DXVECTOR2(w.v1 * v1->x + w.t1 * t1->x + w.v2 * v2->x + w.t2 * t2->x,
                     w.v1 * v1->y + w.t1 * t1->y + w.v2 * v2->y + w.t2 * t2->y);
  return out;
}

// Joining segments needs the points to advance by one: the next segment takes v1, v2, v3 and a new
// point, and starts exactly where this one ends.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, float s) {
  const catmull_weights_t w = catmull_weights(s);
  *out = D3DXVECTOR2(w.w0 * v0->x + w.w1 * v1->x + w.w2 * v2->x + w.w3 * v3->x,
                     w.w0 * v0->y + w.w1 * v1->y + w.w2 * v2->y + w.w3 * v3->y);
  return out;
}

// The corners carry weights 1 - f - g, f and g, so f = 1, g = 0 gives v2. Nothing is clamped; a
// negative weight puts the point outside the triangle.
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                 const D3DXVECTOR2* v3, float f, float g) {
  *out = D3DXVECTOR2(v1->x + f * (v2->x - v1->x) + g * (v3->x - v1->x),
                     v1->y + f * (v2->y - v1->y) + g * (v3->y - v1->y));
  return out;
}

// Treats v as (x, y, 0, 1): the third row of m plays no part and the fourth is added whole. The
// homogeneous w is returned undivided.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y;
  *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + m->_41, x * m->_12 + y * m->_22 + m->_42,
                     x * m->_13 + y * m->_23 + m->_43, x * m->_14 + y * m->_24 + m->_44);
  return out;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y;
  // An affine matrix gives w = 1 and the division changes nothing; with a projection it applies
  // the perspective. w must be nonzero for a finite result.
  const float w = x * m->_14 + y * m->_24 + m->_44;
  *out = D3DXVECTOR2((x * m->_11 + y * m->_21 + m->_41) / w, (x * m->_12 + y * m->_22 + m->_42) / w);
  return out;
}

// Leaves out the fourth row, so a direction is rotated and scaled but not translated, and there is
// no division by w.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y;
  *out = D3DXVECTOR2(x * m->_11 + y * m->_21, x * m->_12 + y * m->_22);
  return out;
}

// The strides are byte distances, so vectors embedded in larger vertex records can be read and
// written. With n = 0 nothing is touched and out is returned.
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR2* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i) D3DXVec2Transform(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

// Can run in place when both pointers and both strides match, since each element is computed in
// full before it is stored.
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, unsigned out_stride, const D3DXVECTOR2* v,
                                         unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    D3DXVec2TransformCoord(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* out, unsigned out_stride, const D3DXVECTOR2* v,
                                          unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    D3DXVec2TransformNormal(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

// ---- 3-D vectors ----

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

// The order of the operands sets the sign: (1, 0, 0) × (0, 1, 0) is (0, 0, 1), and swapping them
// negates it. Parallel or zero inputs give the zero vector, which look_at and D3DXPlaneFromPoints
// can meet.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z,
                     v1->x * v2->y - v1->y * v2->x);
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->x + v2->x, v1->y + v2->y, v1->z + v2->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->x - v2->x, v1->y - v2->y, v1->z - v2->z);
  return out;
}

// Out may be v1, which is how D3DXComputeBoundingBox keeps a running minimum. A comparison with
// NaN takes v2's component.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->x < v2->x ? v1->x : v2->x, v1->y < v2->y ? v1->y : v2->y,
                     v1->z < v2->z ? v1->z : v2->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
  *out = D3DXVECTOR3(v1->x > v2->x ? v1->x : v2->x, v1->y > v2->y ? v1->y : v2->y,
                     v1->z > v2->z ? v1->z : v2->z);
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
  return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s) {
  *out = D3DXVECTOR3(v1->x + s * (v2->x - v1->x), v1->y + s * (v2->y - v1->y), v1->z + s * (v2->z - v1->z));
  return out;
}

// Out may be v, as look_at and D3DXPlaneFromPoints use it. (3, 0, 4) has length 5 and becomes
// (0.6, 0, 0.8).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  // Zero input returns zero rather than NaN, so callers that need a true unit vector must pass a
  // nonzero one.
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s) {
  const hermite_weights_t w = hermite_weights(s);
  *out = D3DXVECTOR3(w.v1 * v1->x + w.t1 * t1->x + w.v2 * v2->x + w.t2 * t2->x,
                     w.v1 * v1->y + w.t1 * t1->y + w.v2 * v2->y + w.t2 * t2->y,
                     w.v1 * v1->z + w.t1 * t1->z + w.v2 * v2->z + w.t2 * t2->z);
  return out;
}

D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, float s) {
  const catmull_weights_t w = catmull_weights(s);
  *out = D3DXVECTOR3(w.w0 * v0->x + w.w1 * v1->x + w.w2 * v2->x + w.w3 * v3->x,
                     w.w0 * v0->y + w.w1 * v1->y + w.w2 * v2->y + w.w3 * v3->y,
                     w.w0 * v0->z + w.w1 * v1->z + w.w2 * v2->z + w.w3 * v3->z);
  return out;
}

// Takes the same f and g as the u and v returned by D3DXIntersectTri, so vertex positions passed
// in that order give the hit point.
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, float f, float g) {
  *out = D3DXVECTOR3(v1->x + f * (v2->x - v1->x) + g * (v3->x - v1->x),
                     v1->y + f * (v2->y - v1->y) + g * (v3->y - v1->y),
                     v1->z + f * (v2->z - v1->z) + g * (v3->z - v1->z));
  return out;
}

// Treats v as the point (x, y, z, 1), so the fourth row moves it. The result keeps its w for a
// later perspective division.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR4(
      x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
      x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
  return out;
}

// Unlike D3DXVec3Transform this divides by w, which suits projection matrices and their inverses.
// w must be nonzero for a finite result.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
  *out = D3DXVECTOR3((x * m->_11 + y * m->_21 + z * m->_31 + m->_41) / w,
                     (x * m->_12 + y * m->_22 + z * m->_32 + m->_42) / w,
                     (x * m->_13 + y * m->_23 + z * m->_33 + m->_43) / w);
  return out;
}

// Applies only the upper 3×3 part and does not renormalise. To keep surface normals perpendicular
// under uneven scaling, m has to be the inverse transpose of the matrix used for positions.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z;
  *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                     x * m->_13 + y * m->_23 + z * m->_33);
  return out;
}

D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR3* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i) D3DXVec3Transform(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

// The division by w is done separately for each element, since w depends on the point.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                         unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    D3DXVec3TransformCoord(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                          unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    D3DXVec3TransformNormal(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

namespace {

// Takes the combined matrix ready-made, so the array form builds it only once.
void project_point(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                   const D3DXMATRIX& m) {
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, v, &m);
  // Without a viewport the point stays in the coordinates left after the division by w.
  if (viewport) {
    // Maps x from -1..1 to the viewport's width: with X = 0 and Width = 800, 0.5 becomes 1.5 · 800
    // · 0.5 = 600.
    p.x = static_cast<float>(viewport->X) + (1.0f + p.x) * static_cast<float>(viewport->Width) * 0.5f;
    // y is flipped because screen rows count downwards: with Y = 0 and Height = 600, 0.5 becomes
    // 0.5 · 600 · 0.5 = 150.
    p.y = static_cast<float>(viewport->Y) + (1.0f - p.y) * static_cast<float>(viewport->Height) * 0.5f;
    p.z = viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ);
  }
  *out = p;
}

// Undoes project_point step by step; inv must be the inverse of the matrix that was used there.
void unproject_point(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                     const D3DXMATRIX& inv) {
  D3DXVECTOR3 p = *v;
  if (viewport) {
    // Inverse of the viewport mapping: 600 in a width of 800 gives 2 · 600 / 800 - 1 = 0.5. Width
    // and Height must be nonzero and MinZ must differ from MaxZ, as each range is a divisor.
    p.x = 2.0f * (p.x - static_cast<float>(viewport->X)) / static_cast<float>(viewport->Width) - 1.0f;
    p.y = 1.0f - 2.0f * (p.y - static_cast<float>(viewport->Y)) / static_cast<float>(viewport->Height);
    p.z = (p.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
  }
  // The division by w inside this call is what removes the perspective, so a plain transform would
  // not do.
  D3DXVec3TransformCoord(out, &p, &inv);
}

}  // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  project_point(out, v, viewport, world_view_projection(projection, view, world));
  return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world) {
  D3DXMATRIX m = world_view_projection(projection, view, world);
  // Inverting in place works because D3DXMatrixInverse fills a local result first. A singular
  // product returns null and leaves out untouched.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  unproject_point(out, v, viewport, m);
  return out;
}

D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                  unsigned v_stride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, unsigned n) {
  // The product is the same for the whole batch, so it is formed once ahead of the loop.
  const D3DXMATRIX m = world_view_projection(projection, view, world);
  for (unsigned i = 0; i < n; ++i)
    project_point(strided(out, out_stride, i), strided(v, v_stride, i), viewport, m);
  return out;
}

D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, unsigned out_stride, const D3DXVECTOR3* v,
                                    unsigned v_stride, const D3DVIEWPORT9* viewport,
                                    const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                    const D3DXMATRIX* world, unsigned n) {
  D3DXMATRIX m = world_view_projection(projection, view, world);
  // The check comes before the loop, so on failure no element has been written.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  for (unsigned i = 0; i < n; ++i)
    unproject_point(strided(out, out_stride, i), strided(v, v_stride, i), viewport, m);
  return out;
}

// ---- 4-D vectors ----

float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
  *out = *v1 + *v2;
  return out;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
  *out = *v1 - *v2;
  return out;
}

D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
  *out = D3DXVECTOR4(v1->x < v2->x ? v1->x : v2->x, v1->y < v2->y ? v1->y : v2->y,
                     v1->z < v2->z ? v1->z : v2->z, v1->w < v2->w ? v1->w : v2->w);
  return out;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
  *out = D3DXVECTOR4(v1->x > v2->x ? v1->x : v2->x, v1->y > v2->y ? v1->y : v2->y,
                     v1->z > v2->z ? v1->z : v2->z, v1->w > v2->w ? v1->w : v2->w);
  return out;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, float s) {
  *out = *v * s;
  return out;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, float s) {
  *out = D3DXVECTOR4(v1->x + s * (v2->x - v1->x), v1->y + s * (v2->y - v1->y), v1->z + s * (v2->z - v1->z),
                     v1->w + s * (v2->w - v1->w));
  return out;
}

// Builds a vector perpendicular to all three inputs, and zero if they are linearly dependent. The
// order sets the sign: the x, y and z unit vectors give (0, 0, 0, -1).
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* u, const D3DXVECTOR4* v,
                           const D3DXVECTOR4* w) {
  // Cofactor expansion of the determinant with the unit vectors in the first row.
  const float a = v->z * w->w - v->w * w->z;
  const float b = v->y * w->w - v->w * w->y;
  const float c = v->y * w->z - v->z * w->y;
  const float d = v->x * w->w - v->w * w->x;
  const float e = v->x * w->z - v->z * w->x;
  const float f = v->x * w->y - v->y * w->x;
  *out = D3DXVECTOR4(u->y * a - u->z * b + u->w * c, -(u->x * a - u->z * d + u->w * e),
                     u->x * b - u->y * d + u->w * f, -(u->x * c - u->y * e + u->z * f));
  return out;
}

// The length covers all four components, w included, so this is not the division that turns a
// homogeneous point back into a 3-D one.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  const float length = D3DXVec4Length(v);
  if (length == 0.0f) {
    *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXVECTOR4(v->x / length, v->y / length, v->z / length, v->w / length);
  }
  return out;
}

D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                             const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, float s) {
  const hermite_weights_t w = hermite_weights(s);
  *out = D3DXVECTOR4(w.v1 * v1->x + w.t1 * t1->x + w.v2 * v2->x + w.t2 * t2->x,
                     w.v1 * v1->y + w.t1 * t1->y + w.v2 * v2->y + w.t2 * t2->y,
                     w.v1 * v1->z + w.t1 * t1->z + w.v2 * v2->z + w.t2 * t2->z,
                     w.v1 * v1->w + w.t1 * t1->w + w.v2 * v2->w + w.t2 * t2->w);
  return out;
}

D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, float s) {
  const catmull_weights_t w = catmull_weights(s);
  *out = D3DXVECTOR4(w.w0 * v0->x + w.w1 * v1->x + w.w2 * v2->x + w.w3 * v3->x,
                     w.w0 * v0->y + w.w1 * v1->y + w.w2 * v2->y + w.w3 * v3->y,
                     w.w0 * v0->z + w.w1 * v1->z + w.w2 * v2->z + w.w3 * v3->z,
                     w.w0 * v0->w + w.w1 * v1->w + w.w2 * v2->w + w.w3 * v3->w);
  return out;
}

D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                 const D3DXVECTOR4* v3, float f, float g) {
  *out = D3DXVECTOR4(
      v1->x + f * (v2->x - v1->x) + g * (v3->x - v1->x), v1->y + f * (v2->y - v1->y) + g * (v3->y - v1->y),
      v1->z + f * (v2->z - v1->z) + g * (v3->z - v1->z), v1->w + f * (v2->w - v1->w) + g * (v3->w - v1->w));
  return out;
}

// Uses v's own w as the weight of the fourth row: 1 moves a point by the translation, 0 leaves a
// direction unmoved.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const float x = v->x, y = v->y, z = v->z, w = v->w;
  *out = D3DXVECTOR4(
      x * m->_11 + y * m->_21 + z * m->_31 + w * m->_41, x * m->_12 + y * m->_22 + z * m->_32 + w * m->_42,
      x * m->_13 + y * m->_23 + z * m->_33 + w * m->_43, x * m->_14 + y * m->_24 + z * m->_34 + w * m->_44);
  return out;
}

D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* out, unsigned out_stride, const D3DXVECTOR4* v,
                                    unsigned v_stride, const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i) D3DXVec4Transform(strided(out, out_stride, i), strided(v, v_stride, i), m);
  return out;
}

// ---- Matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  // All-zero bytes are 0.0f in the IEEE format, so only the diagonal remains to be set.
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

// Exact test without tolerance: a matrix multiplied by its computed inverse can miss by a rounding
// error and return FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m->m[i][j] != (i == j ? 1.0f : 0.0f)) return FALSE;
  return TRUE;
}

namespace {

// The six 2×2 minors of the lower two rows, shared by the determinant and the
// inverse.
struct lower_minors_t {
  float s0, s1, s2, s3, s4, s5;  // columns (0,1) (0,2) (0,3) (1,2) (1,3) (2,3) of rows 2 and 3
  float c0, c1, c2, c3, c4, c5;  // the same for rows 0 and 1
};

// Each minor is left × lower right minus lower left × right for one pair of columns. Computing the
// twelve once spares the inverse from expanding a 3×3 determinant for each of its sixteen
// elements.
lower_minors_t minors(const D3DXMATRIX& a) {
  const auto& m = a.m;
  lower_minors_t r;
  r.c0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  r.c1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  r.c2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  r.c3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  r.c4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  r.c5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  r.s0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  r.s1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  r.s2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  r.s3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  r.s4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  r.s5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  return r;
}

// Pairs each minor of the top two rows with the minor of the bottom rows on the other two columns,
// which is why c0 meets s5 and c1 meets s4. The signs follow the column order. For the identity
// only c0 · s5 = 1 remains.
float determinant_of(const lower_minors_t& r) {
  return r.c0 * r.s5 - r.c1 * r.s4 + r.c2 * r.s3 + r.c3 * r.s2 - r.c4 * r.s1 + r.c5 * r.s0;
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return determinant_of(minors(*m)); }

// Divides the matrix of cofactors, transposed, by the determinant.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* mat) {
  const lower_minors_t r = minors(*mat);
  const float det = determinant_of(r);
  // Stored before the test below, so the caller receives the determinant even when the inversion
  // fails.
  if (determinant) *determinant = det;
  // Zero means there is no inverse; infinity or NaN means the input or the products left the float
  // range. In both cases out is not written.
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const auto& m = mat->m;
  const float inv = 1.0f / det;
  // A separate result lets out be the same matrix as mat, whose elements are read until the last
  // line.
  D3DXMATRIX result;
  auto& o = result.m;
  // The first two columns of the result use the minors of the bottom rows, the last two those of
  // the top rows. For diag(2, 2, 2, 1), s5 = 2 and det = 8, so this element is 2 · 2 / 8 = 0.5.
  o[0][0] = (m[1][1] * r.s5 - m[1][2] * r.s4 + m[1][3] * r.s3) * inv;
  o[0][1] = (-m[0][1] * r.s5 + m[0][2] * r.s4 - m[0][3] * r.s3) * inv;
  o[0][2] = (m[3][1] * r.c5 - m[3][2] * r.c4 + m[3][3] * r.c3) * inv;
  o[0][3] = (-m[2][1] * r.c5 + m[2][2] * r.c4 - m[2][3] * r.c3) * inv;
  o[1][0] = (-m[1][0] * r.s5 + m[1][2] * r.s2 - m[1][3] * r.s1) * inv;
  o[1][1] = (m[0][0] * r.s5 - m[0][2] * r.s2 + m[0][3] * r.s1) * inv;
  o[1][2] = (-m[3][0] * r.c5 + m[3][2] * r.c2 - m[3][3] * r.c1) * inv;
  o[1][3] = (m[2][0] * r.c5 - m[2][2] * r.c2 + m[2][3] * r.c1) * inv;
  o[2][0] = (m[1][0] * r.s4 - m[1][1] * r.s2 + m[1][3] * r.s0) * inv;
  o[2][1] = (-m[0][0] * r.s4 + m[0][1] * r.s2 - m[0][3] * r.s0) * inv;
  o[2][2] = (m[3][0] * r.c4 - m[3][1] * r.c2 + m[3][3] * r.c0) * inv;
  o[2][3] = (-m[2][0] * r.c4 + m[2][1] * r.c2 - m[2][3] * r.c0) * inv;
  o[3][0] = (-m[1][0] * r.s3 + m[1][1] * r.s1 - m[1][2] * r.s0) * inv;
  o[3][1] = (m[0][0] * r.s3 - m[0][1] * r.s1 + m[0][2] * r.s0) * inv;
  o[3][2] = (-m[3][0] * r.c3 + m[3][1] * r.c1 - m[3][2] * r.c0) * inv;
  o[3][3] = (m[2][0] * r.c3 - m[2][1] * r.c1 + m[2][2] * r.c0) * inv;
  *out = result;
  return out;
}

// Splits a matrix made of scaling, then rotation, then translation. Shear has no output of its
// own, so the rows are expected to be perpendicular.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* out_scale, D3DXQUATERNION* out_rotation,
                            D3DXVECTOR3* out_translation, const D3DXMATRIX* m) {
  if (!out_scale || !out_rotation || !out_translation || !m) return D3DERR_INVALIDCALL;
  *out_translation = D3DXVECTOR3(m->_41, m->_42, m->_43);
  D3DXVECTOR3 rows[3] = {D3DXVECTOR3(m->_11, m->_12, m->_13), D3DXVECTOR3(m->_21, m->_22, m->_23),
                         D3DXVECTOR3(m->_31, m->_32, m->_33)};
  // For such a matrix each of the first three rows is a unit axis times its scale, so the row's
  // length is the scale. A length cannot be negative.
  const D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
  *out_scale = scale;
  // A zero row has no direction to recover. By this point translation and scale have been stored,
  // but the rotation output is left as it was.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return D3DERR_INVALIDCALL;
  D3DXMATRIX rotation;
  D3DXMatrixIdentity(&rotation);
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int i = 0; i < 3; ++i) {
    // Removing the scale leaves unit rows, which the quaternion conversion needs: (0, 2, 0)
    // becomes (0, 1, 0).
    rotation.m[i][0] = rows[i].x / s[i];
    rotation.m[i][1] = rows[i].y / s[i];
    rotation.m[i][2] = rows[i].z / s[i];
  }
  D3DXQuaternionRotationMatrix(out_rotation, &rotation);
  return S_OK;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Writing directly into out would destroy elements still to be read when out and m are the same
  // matrix.
  D3DXMATRIX t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = m->m[j][i];
  *out = t;
  return out;
}

// Out may be m1, m2 or both. For row vectors the result applies m1 first and m2 second.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  store_product(*out, *m1, *m2, std::make_index_sequence<16>());
  return out;
}

// Transposes the finished product; it does not multiply by a transposed m2.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, m1, m2);
  return D3DXMatrixTranspose(out, &r);
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

// A positive angle turns +y towards +z: at 90 degrees the second row becomes (0, 0, 1) up to
// rounding.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_22 = c;
  out->_23 = s;
  out->_32 = -s;
  out->_33 = c;
  return out;
}

// The signs are placed the other way round from X and Z, because a positive angle here turns +z
// towards +x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_13 = -s;
  out->_31 = s;
  out->_33 = c;
  return out;
}

// A positive angle turns +x towards +y, the sense that z_rotation also gives in quaternion form.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  D3DXMatrixIdentity(out);
  out->_11 = c;
  out->_12 = s;
  out->_21 = -s;
  out->_22 = c;
  return out;
}

// Works from a normalised copy of the axis, so its length does not matter but it must not be zero.
// Angles are in radians.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  // t weights the part along the axis, which the rotation keeps, while s adds the sideways part.
  // For the axis (0, 0, 1) the elements reduce to those of D3DXMatrixRotationZ.
  const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
  D3DXMatrixIdentity(out);
  out->_11 = t * v.x * v.x + c;
  out->_12 = t * v.x * v.y + s * v.z;
  out->_13 = t * v.x * v.z - s * v.y;
  out->_21 = t * v.x * v.y - s * v.z;
  out->_22 = t * v.y * v.y + c;
  out->_23 = t * v.y * v.z + s * v.x;
  out->_31 = t * v.x * v.z + s * v.y;
  out->_32 = t * v.y * v.z - s * v.x;
  out->_33 = t * v.z * v.z + c;
  return out;
}

// Expects a unit quaternion and does not normalise it; another length would mix scaling into the
// result. A quarter turn about z has z = w = 0.7071, so _11 = 0 and _12 = 1.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1.0f - 2.0f * (y * y + z * z);
  out->_12 = 2.0f * (x * y + z * w);
  out->_13 = 2.0f * (x * z - y * w);
  out->_21 = 2.0f * (x * y - z * w);
  out->_22 = 1.0f - 2.0f * (x * x + z * z);
  out->_23 = 2.0f * (y * z + x * w);
  out->_31 = 2.0f * (x * z + y * w);
  out->_32 = 2.0f * (y * z - x * w);
  out->_33 = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  // All three sines and cosines are taken once because the product reuses them. With roll and
  // pitch zero the elements reduce to those of D3DXMatrixRotationY.
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  const float sr = std::sin(roll), cr = std::cos(roll);
  // RotationZ(roll) × RotationX(pitch) × RotationY(yaw), multiplied out.
  D3DXMatrixIdentity(out);
  out->_11 = cr * cy + sr * sp * sy;
  out->_12 = sr * cp;
  out->_13 = sr * sp * cy - cr * sy;
  out->_21 = cr * sp * sy - sr * cy;
  out->_22 = cr * cp;
  out->_23 = sr * sy + cr * sp * cy;
  out->_31 = cp * sy;
  out->_32 = -sp;
  out->_33 = cp * cy;
  return out;
}

// Appends the steps in the order a point meets them: scaling about its centre along rotated axes,
// rotation about its centre, then translation. Any pointer but out may be null and its step is
// skipped; the scaling centre and scaling rotation count only when scaling is given, and the
// rotation centre only with a rotation.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scaling_center,
                                     const D3DXQUATERNION* scaling_rotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotation_center, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
  D3DXMATRIX m, t;
  D3DXMatrixIdentity(&m);
  if (scaling) {
    D3DXMATRIX sr, sr_inv;
    D3DXMatrixIdentity(&sr);
    D3DXMatrixIdentity(&sr_inv);
    // The transpose equals the inverse only for a pure rotation, so scaling_rotation must be of
    // unit length.
    if (scaling_rotation) {
      D3DXMatrixRotationQuaternion(&sr, scaling_rotation);
      D3DXMatrixTranspose(&sr_inv, &sr);  // a rotation's inverse
    }
    // Moving the centre to the origin and back afterwards keeps that point fixed while the rest
    // scales around it.
    if (scaling_center) {
      D3DXMatrixTranslation(&t, -scaling_center->x, -scaling_center->y, -scaling_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
    // Turns the chosen scaling axes onto x, y and z, scales there, then turns back. Without a
    // scaling rotation both turns are the identity.
    D3DXMatrixMultiply(&m, &m, &sr_inv);
    D3DXMatrixScaling(&t, scaling->x, scaling->y, scaling->z);
    D3DXMatrixMultiply(&m, &m, &t);
    D3DXMatrixMultiply(&m, &m, &sr);
    if (scaling_center) {
      D3DXMatrixTranslation(&t, scaling_center->x, scaling_center->y, scaling_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
  }
  if (rotation) {
    // The same shift pair as for scaling: a centre at (1, 0, 0) goes to the origin, is unmoved by
    // the rotation and returns to (1, 0, 0).
    if (rotation_center) {
      D3DXMatrixTranslation(&t, -rotation_center->x, -rotation_center->y, -rotation_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
    D3DXMatrixRotationQuaternion(&t, rotation);
    D3DXMatrixMultiply(&m, &m, &t);
    if (rotation_center) {
      D3DXMatrixTranslation(&t, rotation_center->x, rotation_center->y, rotation_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
  }
  // Comes last so that the offset is neither scaled nor rotated.
  if (translation) {
    D3DXMatrixTranslation(&t, translation->x, translation->y, translation->z);
    D3DXMatrixMultiply(&m, &m, &t);
  }
  *out = m;
  return out;
}

namespace {

// A quaternion holds half the angle: a half turn gives z = 1 and w of about 0.
D3DXQUATERNION z_rotation(float angle) {
  return D3DXQUATERNION(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The callers choose z by role: 0 for centres and offsets, 1 for scales.
D3DXVECTOR3 lift(const D3DXVECTOR2& v, float z) { return D3DXVECTOR3(v.x, v.y, z); }

}  // namespace

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_center,
                                       float scaling_rotation, const D3DXVECTOR2* scaling,
                                       const D3DXVECTOR2* rotation_center, float rotation,
                                       const D3DXVECTOR2* translation) {
  // Missing inputs become values that change nothing: zero for centres and offset, one for scale.
  // That lets the 3-D routine run with all its steps present.
  const D3DXVECTOR3 sc = scaling_center ? lift(*scaling_center, 0.0f) : D3DXVECTOR3(0, 0, 0);
  // The 1 keeps z at its own size while x and y are scaled.
  const D3DXVECTOR3 s = scaling ? lift(*scaling, 1.0f) : D3DXVECTOR3(1, 1, 1);
  const D3DXVECTOR3 rc = rotation_center ? lift(*rotation_center, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 t = translation ? lift(*translation, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXQUATERNION sr = z_rotation(scaling_rotation);
  const D3DXQUATERNION r = z_rotation(rotation);
  return D3DXMatrixTransformation(out, &sc, &sr, &s, &rc, &r, &t);
}

// Scales uniformly about the origin first, then rotates about the centre, then translates. The
// centre is therefore a point in the already scaled space.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotation_center,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation) {
  D3DXMATRIX m, t;
  D3DXMatrixScaling(&m, scaling, scaling, scaling);
  if (rotation) {
    if (rotation_center) {
      D3DXMatrixTranslation(&t, -rotation_center->x, -rotation_center->y, -rotation_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
    D3DXMatrixRotationQuaternion(&t, rotation);
    D3DXMatrixMultiply(&m, &m, &t);
    if (rotation_center) {
      D3DXMatrixTranslation(&t, rotation_center->x, rotation_center->y, rotation_center->z);
      D3DXMatrixMultiply(&m, &m, &t);
    }
  }
  if (translation) {
    D3DXMatrixTranslation(&t, translation->x, translation->y, translation->z);
    D3DXMatrixMultiply(&m, &m, &t);
  }
  *out = m;
  return out;
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, float scaling,
                                             const D3DXVECTOR2* rotation_center, float rotation,
                                             const D3DXVECTOR2* translation) {
  // Leaves _33 as the only element through which the scaling reaches z, since a turn about z does
  // not mix z with x or y.
  const D3DXQUATERNION r = z_rotation(rotation);
  const D3DXVECTOR3 rc = rotation_center ? lift(*rotation_center, 0.0f) : D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 t = translation ? lift(*translation, 0.0f) : D3DXVECTOR3(0, 0, 0);
  D3DXMatrixAffineTransformation(out, scaling, &rc, &r, &t);
  out->_33 = 1.0f;  // the 2-D form leaves z unscaled
  return out;
}

namespace {

// Builds the matrix that takes world positions into the camera's frame. forward is the direction
// of the camera's +z axis, and the two handed forms differ only in which way they point it.
D3DXMATRIX* look_at(D3DXMATRIX* out, const D3DXVECTOR3& eye, const D3DXVECTOR3& forward,
                    const D3DXVECTOR3& up) {
  D3DXVECTOR3 zaxis, xaxis, yaxis;
  D3DXVec3Normalize(&zaxis, &forward);
  // up needs neither unit length nor a right angle to forward, since the cross products straighten
  // it. It must not be parallel to forward, which would give a zero x axis.
  D3DXVec3Cross(&xaxis, &up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  // Needs no normalising: zaxis and xaxis are already perpendicular unit vectors. The axes then go
  // into the columns, which is the inverse of the camera's rotation, and the last row brings the
  // eye to the origin.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0.0f, xaxis.y, yaxis.y, zaxis.y, 0.0f, xaxis.z, yaxis.z,
                    zaxis.z, 0.0f, -D3DXVec3Dot(&xaxis, &eye), -D3DXVec3Dot(&yaxis, &eye),
                    -D3DXVec3Dot(&zaxis, &eye), 1.0f);
  return out;
}

}  // namespace

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // z points from the target back to the eye, so what the camera sees has negative z.
  return look_at(out, *eye, *eye - *at, *up);
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // z points from the eye to the target, so visible points have positive z.
  return look_at(out, *eye, *at - *eye, *up);
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  // Starts from zero rather than identity because _44 must be 0: w then comes from z alone.
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = 2.0f * zn / w;
  out->_22 = 2.0f * zn / h;
  // Together with _43 this maps the near plane to depth 0 and the far plane to 1. With zn = 1 and
  // zf = 3 both elements are -1.5: z = -3 gives 4.5 - 1.5 = 3, and dividing by w = 3 gives 1. zn
  // and zf must differ.
  out->_33 = zf / (zn - zf);
  out->_34 = -1.0f;
  out->_43 = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  std::memset(out->m, 0, sizeof(out->m));
  // w and h are the size of the view on the near plane, so a point at x = w / 2, z = zn lands on 1
  // after the division.
  out->_11 = 2.0f * zn / w;
  out->_22 = 2.0f * zn / h;
  out->_33 = zf / (zf - zn);
  // Copies z into w unchanged, since points in front have positive z here; the right-handed forms
  // use -1 to make w positive.
  out->_34 = 1.0f;
  out->_43 = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  // fovy is the full vertical angle in radians. At 90 degrees tan(45°) = 1, so y_scale is 1, and
  // an aspect of 2 (width over height) makes _11 equal 0.5.
  const float y_scale = 1.0f / std::tan(fovy * 0.5f);
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = y_scale / aspect;
  out->_22 = y_scale;
  out->_33 = zf / (zn - zf);
  out->_34 = -1.0f;
  out->_43 = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  const float y_scale = 1.0f / std::tan(fovy * 0.5f);
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = y_scale / aspect;
  out->_22 = y_scale;
  out->_33 = zf / (zf - zn);
  out->_34 = 1.0f;
  // The same value as in D3DXMatrixPerspectiveLH, with both signs turned round.
  out->_43 = -zn * zf / (zf - zn);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf) {
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = 2.0f * zn / (r - l);
  out->_22 = 2.0f * zn / (t - b);
  // Shifts an off-centre window back to the middle. The bounds are taken on the near plane; for l
  // = -r and b = -t both terms vanish and the matrix equals the centred form.
  out->_31 = (l + r) / (r - l);
  out->_32 = (t + b) / (t - b);
  out->_33 = zf / (zn - zf);
  out->_34 = -1.0f;
  out->_43 = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf) {
  std::memset(out->m, 0, sizeof(out->m));
  out->_11 = 2.0f * zn / (r - l);
  out->_22 = 2.0f * zn / (t - b);
  // The signs are opposite to the right-handed form because z is positive in front of the camera
  // here.
  out->_31 = (l + r) / (l - r);
  out->_32 = (t + b) / (b - t);
  out->_33 = zf / (zf - zn);
  out->_34 = 1.0f;
  out->_43 = zn * zf / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  // Keeping the identity's _44 = 1 and zero _34 leaves w at 1, so size does not change with
  // distance.
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  // Depth is linear: z = -zn gives 0 and z = -zf gives 1.
  out->_33 = 1.0f / (zn - zf);
  out->_43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  out->_33 = 1.0f / (zf - zn);
  out->_43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / (r - l);
  out->_22 = 2.0f / (t - b);
  out->_33 = 1.0f / (zn - zf);
  // Moves the window's centre to zero. With l = 0 and r = 800, _11 is 0.0025 and this is -1, so x
  // = 0 maps to -1 and x = 800 to 1.
  out->_41 = (l + r) / (l - r);
  out->_42 = (t + b) / (b - t);
  out->_43 = zn / (zn - zf);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
  D3DXMatrixIdentity(out);
  out->_11 = 2.0f / (r - l);
  // b may be greater than t, which turns y over. With b = 600 and t = 0, this is -1/300 and _42 is
  // 1, so y = 0 maps to 1 and y = 600 to -1, as pixel coordinates need.
  out->_22 = 2.0f / (t - b);
  out->_33 = 1.0f / (zf - zn);
  out->_41 = (l + r) / (l - r);
  out->_42 = (t + b) / (b - t);
  out->_43 = zn / (zn - zf);
  return out;
}

// Flattens points onto the plane along lines from the light. light->w of 0 means a direction and 1
// a position; in the latter case the result needs the division by w.
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, plane);
  const float dot = D3DXPlaneDot(&p, light);
  const float pl[4] = {p.a, p.b, p.c, p.d};
  const float l[4] = {light->x, light->y, light->z, light->w};
  // A point v becomes dot · v - (v · plane) · light, so points on the plane keep their place. With
  // plane y = 0 and light (0, 1, 0, 0), the point (3, 5, 0) goes to (3, 0, 0).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = (i == j ? dot : 0.0f) - pl[i] * l[j];
  return out;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
  D3DXPLANE p;
  // The factor 2 · n · n below is a reflection only for a unit normal, and d must be scaled along
  // with it.
  D3DXPlaneNormalize(&p, plane);
  const float n[4] = {p.a, p.b, p.c, p.d};
  D3DXMatrixIdentity(out);
  // The inner loop stops at 3 so the fourth column stays (0, 0, 0, 1) and w is preserved. For the
  // plane y = 2, (0, 1, 0, -2), _22 is -1 and _42 is 4, so y = 5 goes to -5 + 4 = -1.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) out->m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
  return out;
}

// ---- Quaternions ----

float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionLengthSq(q)); }

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  return out;
}

// Exact comparison. (0, 0, 0, -1) also stands for no rotation but returns FALSE.
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q) {
  return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

// Reverses the rotation of a unit quaternion; for other lengths D3DXQuaternionInverse also divides
// by the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
  return out;
}

// Expects a unit quaternion, as acos needs w within -1..1. The axis is the raw vector part, so its
// length is sin(angle / 2), not 1. Either output may be null.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, float* angle) {
  if (axis) *axis = D3DXVECTOR3(q->x, q->y, q->z);
  if (angle) *angle = 2.0f * std::acos(q->w);
}

// m must be a pure rotation, as in D3DXMatrixDecompose, which removes the scale first.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  // The branches choose a component that is not near zero, because the others are divided by s,
  // four times that component. For the identity, trace = 3, s = 4 and w = 1.
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    q.w = 0.25f * s;
    q.x = (m->_23 - m->_32) / s;
    q.y = (m->_31 - m->_13) / s;
    q.z = (m->_12 - m->_21) / s;
  } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
    // A half turn about x is diag(1, -1, -1) with trace -1, where the first formula would divide
    // by zero. Here s = 4, which gives x = 1 and zeros elsewhere.
    const float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
    q.x = 0.25f * s;
    q.y = (m->_12 + m->_21) / s;
    q.z = (m->_13 + m->_31) / s;
    q.w = (m->_23 - m->_32) / s;
  } else if (m->_22 >= m->_33) {
    const float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
    q.x = (m->_12 + m->_21) / s;
    q.y = 0.25f * s;
    q.z = (m->_23 + m->_32) / s;
    q.w = (m->_31 - m->_13) / s;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
    q.x = (m->_13 + m->_31) / s;
    q.y = (m->_23 + m->_32) / s;
    q.z = 0.25f * s;
    q.w = (m->_12 - m->_21) / s;
  }
  *out = q;
  return out;
}

// The axis is normalised and the half angle used, so the result has unit length for any nonzero
// axis.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  const float s = std::sin(angle * 0.5f);
  *out = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f));
  return out;
}

// The product of three half-angle rotations multiplied out: roll first, then pitch, then yaw, the
// same order as the matrix version.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
  const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
  const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
  *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                        cy * cp * cr + sy * sp * sr);
  return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2) {
  // The operands are swapped so that the result turns by q1 first and then by q2, like
  // D3DXMatrixMultiply. With q1 = (1, 0, 0, 0) and q2 = (0, 1, 0, 0) it is (0, 0, -1, 0). The
  // copies let out be either input.
  const D3DXQUATERNION a = *q2, b = *q1;  // Hamilton product a · b
  *out = D3DXQUATERNION(
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float length = D3DXQuaternionLength(q);
  if (length == 0.0f) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXQUATERNION(q->x / length, q->y / length, q->z / length, q->w / length);
  }
  return out;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  // Dividing the conjugate by the squared length inverts quaternions of other lengths too; the
  // length must be nonzero.
  const float norm = D3DXQuaternionLengthSq(q);
  *out = D3DXQUATERNION(-q->x / norm, -q->y / norm, -q->z / norm, q->w / norm);
  return out;
}

// Turns a unit quaternion into its axis times half the angle, with w = 0. A quarter turn about z,
// (0, 0, 0.7071, 0.7071), becomes z = 0.7854.
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  // Rounding can push w slightly past ±1, where acos would return NaN.
  const float w = q->w > 1.0f ? 1.0f : (q->w < -1.0f ? -1.0f : q->w);
  const float theta = std::acos(w);
  const float s = std::sin(theta);
  // theta / sin(theta) tends to 1 as theta goes to 0, so 1 is the right factor for the identity
  // and avoids 0 / 0.
  const float k = s != 0.0f ? theta / s : 1.0f;
  *out = D3DXQUATERNION(q->x * k, q->y * k, q->z * k, 0.0f);
  return out;
}

// Undoes D3DXQuaternionLn: z = 0.7854 gives back (0, 0, 0.7071, 0.7071). The input's w is ignored.
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float theta = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
  const float k = theta != 0.0f ? std::sin(theta) / theta : 1.0f;
  *out = D3DXQUATERNION(q->x * k, q->y * k, q->z * k, std::cos(theta));
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t) {
  float dot = D3DXQuaternionDot(q1, q2);
  float sign = 1.0f;
  // A quaternion and its negative are the same rotation. Flipping one when the dot product is
  // negative makes the blend take the shorter way round.
  if (dot < 0.0f) {
    dot = -dot;
    sign = -1.0f;
  }
  float k1 = 1.0f - t, k2 = t;
  // Close to parallel, sin(theta) nears zero, so the plain linear weights stay in force. The limit
  // corresponds to about 2.6 degrees between unit quaternions, and a dot rounded above 1 also
  // stays away from acos.
  if (1.0f - dot > 0.001f) {
    const float theta = std::acos(dot);
    const float s = std::sin(theta);
    // The weights keep the turning speed even over t. For a dot of 0 and t = 0.5 both are sin(45°)
    // / sin(90°) = 0.7071.
    k1 = std::sin((1.0f - t) * theta) / s;
    k2 = std::sin(t * theta) / s;
  }
  // Applied after both ways of choosing the weights, so the short path holds for the linear one
  // too. At t = 1 the result may therefore be -q2, the same rotation.
  k2 *= sign;
  *out = D3DXQUATERNION(k1 * q1->x + k2 * q2->x, k1 * q1->y + k2 * q2->y, k1 * q1->z + k2 * q2->z,
                        k1 * q1->w + k2 * q2->w);
  return out;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, float t) {
  // The blend runs from q1 to c, with a and b as inner control points that only bend the path.
  D3DXQUATERNION outer, inner;
  D3DXQuaternionSlerp(&outer, q1, c, t);
  D3DXQuaternionSlerp(&inner, a, b, t);
  // The weight 2t(1 - t) is 0 at both ends, so the curve starts at q1 and ends at c; it peaks at
  // 0.5 for t = 0.5.
  return D3DXQuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                          const D3DXQUATERNION* q2, const D3DXQUATERNION* q3, float f,
                                          float g) {
  // Handled first because the last blend divides by f + g.
  if (f + g == 0.0f) {
    *out = *q1;
    return out;
  }
  D3DXQUATERNION a, b;
  // Goes the same fraction from q1 towards q2 and towards q3, then splits between the two by g's
  // share. With f = g = 0.25, all three blends use 0.5.
  D3DXQuaternionSlerp(&a, q1, q2, f + g);
  D3DXQuaternionSlerp(&b, q1, q3, f + g);
  return D3DXQuaternionSlerp(out, &a, &b, g / (f + g));
}

// ---- Planes ----

D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, const D3DXPLANE* p, float s) {
  *out = *p * s;
  return out;
}

// Divides d by the normal's length too, so the plane stays where it is: (0, 2, 0, -4) becomes (0,
// 1, 0, -2). D3DXMatrixShadow and D3DXMatrixReflect start from this form.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  const float norm = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (norm == 0.0f) {
    *out = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    *out = D3DXPLANE(p->a / norm, p->b / norm, p->c / norm, p->d / norm);
  }
  return out;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2) {
  const D3DXVECTOR3 direction = *v2 - *v1;
  const float dot = D3DXPlaneDotNormal(p, &direction);
  // The line runs parallel to the plane, or lies within it, so there is no single crossing point;
  // out is left unwritten.
  if (dot == 0.0f) return nullptr;
  // The hit is not limited to the stretch between v1 and v2. For the plane y = 0, v1 = (0, 4, 0)
  // and v2 = (0, 2, 0), dot is -2 and t is -2, which leads to the origin beyond v2.
  const float t = D3DXPlaneDotCoord(p, v1) / dot;
  *out = *v1 - t * direction;
  return out;
}

// d is chosen so that the plane equation is zero at point: (0, 2, 0) with normal (0, 1, 0) gives d
// = -2. The normal is used at its given length.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
  *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
  return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3) {
  // The order of the points decides which side the normal faces: the origin, (1, 0, 0) and (0, 1,
  // 0) give +z. Points on one line give a zero normal and so an all-zero plane.
  const D3DXVECTOR3 e1 = *v2 - *v1, e2 = *v3 - *v1;
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &e1, &e2);
  D3DXVec3Normalize(&normal, &normal);
  return D3DXPlaneFromPointNormal(out, v1, &normal);
}

// Multiplies the plane as a row vector, so to follow points moved by some matrix, m must be that
// matrix's inverse transpose.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
  const D3DXVECTOR4 v(p->a, p->b, p->c, p->d);
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &v, m);
  *out = D3DXPLANE(r.x, r.y, r.z, r.w);
  return out;
}

// As each plane is transformed through a temporary, the array can be updated in place with equal
// strides.
D3DXPLANE* D3DXPlaneTransformArray(D3DXPLANE* out, unsigned out_stride, const D3DXPLANE* p, unsigned p_stride,
                                   const D3DXMATRIX* m, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    D3DXPlaneTransform(strided(out, out_stride, i), strided(p, p_stride, i), m);
  return out;
}

// ---- Colours ----

D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c) {
  *out = D3DXCOLOR(1.0f - c->r, 1.0f - c->g, 1.0f - c->b, c->a);
  return out;
}

D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = *c1 + *c2;
  return out;
}

D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = *c1 - *c2;
  return out;
}

D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, float s) {
  *out = *c * s;
  return out;
}

// Alpha is multiplied along with the colour channels, so modulating by opaque white changes
// nothing.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
  *out = D3DXCOLOR(c1->r * c2->r, c1->g * c2->g, c1->b * c2->b, c1->a * c2->a);
  return out;
}

// Blends alpha as well. s is not clamped, so values outside 0..1 can push channels out of range;
// the conversion to DWORD limits them later.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s) {
  *out = D3DXCOLOR(c1->r + s * (c2->r - c1->r), c1->g + s * (c2->g - c1->g), c1->b + s * (c2->b - c1->b),
                   c1->a + s * (c2->a - c1->a));
  return out;
}

D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, float s) {
  // The weights sum to 1, so a neutral grey is unchanged. s = 0 gives full grey (pure red becomes
  // 0.2125 in each channel), 1 keeps the colour and larger values strengthen it. Alpha passes
  // through.
  const float grey = c->r * 0.2125f + c->g * 0.7154f + c->b * 0.0721f;
  *out = D3DXCOLOR(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey), c->a);
  return out;
}

D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, float s) {
  *out = D3DXCOLOR(0.5f + s * (c->r - 0.5f), 0.5f + s * (c->g - 0.5f), 0.5f + s * (c->b - 0.5f), c->a);
  return out;
}

// ---- Bounding volumes ----

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first_position, DWORD count, DWORD stride,
                               D3DXVECTOR3* out_min, D3DXVECTOR3* out_max) {
  if (!first_position || !out_min || !out_max) return D3DERR_INVALIDCALL;
  // With no points there is nothing to start the minimum and maximum from; the outputs stay
  // untouched.
  if (count == 0) return D3DERR_INVALIDCALL;
  // Starts from a real point, since starting at zero would wrongly draw the origin into the box.
  // The loop can therefore begin at the second.
  D3DXVECTOR3 lo = *first_position, hi = *first_position;
  for (DWORD i = 1; i < count; ++i) {
    // stride is the size in bytes of a whole vertex, with the position at the same offset in each.
    const D3DXVECTOR3* p = strided(first_position, stride, i);
    D3DXVec3Minimize(&lo, &lo, p);
    D3DXVec3Maximize(&hi, &hi, p);
  }
  *out_min = lo;
  *out_max = hi;
  return S_OK;
}

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* first_position, DWORD count, DWORD stride,
                                  D3DXVECTOR3* out_center, float* out_radius) {
  if (!first_position || !out_center || !out_radius) return D3DERR_INVALIDCALL;
  if (count == 0) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
  for (DWORD i = 0; i < count; ++i) sum += *strided(first_position, stride, i);
  // The centre is the average of the points, so the sphere encloses them but need not be the
  // smallest: x values 0, 0 and 3 give centre 1 and radius 2, where 1.5 around 1.5 would do.
  const D3DXVECTOR3 center = sum / static_cast<float>(count);
  float radius = 0.0f;
  // A second pass is needed because the distances can only be measured once the centre is final.
  for (DWORD i = 0; i < count; ++i) {
    const D3DXVECTOR3 d = *strided(first_position, stride, i) - center;
    const float length = D3DXVec3Length(&d);
    if (length > radius) radius = length;
  }
  *out_center = center;
  *out_radius = radius;
  return S_OK;
}

BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* ray_position,
                       const D3DXVECTOR3* ray_direction) {
  // Starting at 0 limits the test to the part ahead of the ray's origin, so a box wholly behind it
  // is missed and an origin inside the box counts as a hit.
  float t_near = 0.0f;
  float t_far = INFINITY;
  const float lo[3] = {min->x, min->y, min->z};
  const float hi[3] = {max->x, max->y, max->z};
  const float p[3] = {ray_position->x, ray_position->y, ray_position->z};
  const float d[3] = {ray_direction->x, ray_direction->y, ray_direction->z};
  for (int axis = 0; axis < 3; ++axis) {
    // Handled apart because the divisions below need a nonzero direction component.
    if (d[axis] == 0.0f) {
      // Parallel to this slab: inside it or never.
      if (p[axis] < lo[axis] || p[axis] > hi[axis]) return FALSE;
      continue;
    }
    float t1 = (lo[axis] - p[axis]) / d[axis];
    float t2 = (hi[axis] - p[axis]) / d[axis];
    // A negative direction meets the high face first, so the two distances are put in order.
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > t_near) t_near = t1;
    if (t2 < t_far) t_far = t2;
    // The ray is inside the box only where all slabs overlap. For direction (1, 1, 0) from the
    // origin, x in 1..2 gives the span 1..2 and y in 3..4 gives 3..4; near 3 exceeds far 2, a
    // miss.
    if (t_near > t_far) return FALSE;
  }
  return TRUE;
}

BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* center, float radius, const D3DXVECTOR3* ray_position,
                          const D3DXVECTOR3* ray_direction) {
  const D3DXVECTOR3 m = *ray_position - *center;
  // a, b and c are the coefficients of the quadratic in t for the distance to the centre equalling
  // the radius. The direction need not be of unit length.
  const float a = D3DXVec3LengthSq(ray_direction);
  const float b = 2.0f * D3DXVec3Dot(&m, ray_direction);
  const float c = D3DXVec3LengthSq(&m) - radius * radius;
  // A zero direction leaves a single point, which hits if it lies in or on the sphere; the formula
  // below would divide by zero.
  if (a == 0.0f) return c <= 0.0f;
  const float discriminant = b * b - 4.0f * a * c;
  // No real root means the whole line passes the sphere by.
  if (discriminant < 0.0f) return FALSE;
  // The far root: the sphere lies at least partly ahead of the origin.
  const float t_far = (-b + std::sqrt(discriminant)) / (2.0f * a);
  // With radius 1 at the origin and a ray from (3, 0, 0) along +x, b = 6 and c = 8, so t_far = (-6
  // + 2) / 2 = -2: the sphere is behind. An origin inside has a positive far root and counts as a
  // hit.
  return t_far >= 0.0f;
}

// Solves for the hit as p0 + u · (p1 - p0) + v · (p2 - p0) and, at once, as a distance along the
// ray. Each output may be null, and they are written only on a hit.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* ray_position, const D3DXVECTOR3* ray_direction, float* u, float* v,
                      float* dist) {
  const D3DXVECTOR3 e1 = *p1 - *p0, e2 = *p2 - *p0;
  D3DXVECTOR3 pvec, qvec;
  D3DXVec3Cross(&pvec, ray_direction, &e2);
  const float det = D3DXVec3Dot(&e1, &pvec);
  // Zero means the ray is parallel to the triangle's plane or the triangle has no area. Its sign
  // is not tested, so both faces can be hit.
  if (det == 0.0f) return FALSE;
  const float inv = 1.0f / det;
  const D3DXVECTOR3 tvec = *ray_position - *p0;
  // For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, -2) along +z, det is -1
  // and fu is 0.25; the steps below then give fv = 0.25 and t = 2.
  const float fu = D3DXVec3Dot(&tvec, &pvec) * inv;
  if (fu < 0.0f || fu > 1.0f) return FALSE;
  D3DXVec3Cross(&qvec, &tvec, &e1);
  const float fv = D3DXVec3Dot(ray_direction, &qvec) * inv;
  // fv needs no upper test of its own: with fu at least 0, the limit on the sum covers it and cuts
  // off the far side of the third edge.
  if (fv < 0.0f || fu + fv > 1.0f) return FALSE;
  // Measured in lengths of ray_direction, so it is a true distance only when that vector has unit
  // length. Negative values lie behind the origin.
  const float t = D3DXVec3Dot(&e2, &qvec) * inv;
  if (t < 0.0f) return FALSE;
  if (u) *u = fu;
  if (v) *v = fv;
  if (dist) *dist = t;
  return TRUE;
}
