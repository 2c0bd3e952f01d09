/*
 * Turns the text of an environment file into changes on an SFieldEnvironment record.
 * LoadFieldExtend checks that the file exists and runs a loader over it; Parse walks the tokens
 * keyword by keyword, and Directive pulls the operands from the same token stream and writes the
 * record. Parsing stops at the first error, and whatever was stored before it stays in the record.
 * Angles in the text are degrees and are stored as radians, except in the camera speed, which is
 * kept as read.
 */
#include "field/field_extend.h"

#include <cmath>

#include "field/extend_messages.h"
#include "plib/archive.h"

using namespace extend_messages;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// Unit vector for a yaw around the vertical axis and a pitch above the ground: 0, 0 gives (1, 0,
// 0), a yaw of 90 gives (0, 0, 1) and a pitch of -90 points straight down.
D3DVECTOR light_direction(float yaw_degrees, float pitch_degrees) {
  const float y = yaw_degrees * kDegree, p = pitch_degrees * kDegree;
  D3DXVECTOR3 v(std::cos(y) * std::cos(p), std::sin(p), std::sin(y) * std::cos(p));
  D3DXVec3Normalize(&v, &v);
  return D3DVECTOR{v.x, v.y, v.z};
}

}  // namespace

// Elements before the failing one are already written, so the callers read into scratch space and
// copy to the record only on success.
bool CFieldExtend::TakeFloats(float* out, int n) {
  for (int i = 0; i < n; ++i)
    if (!TakeFloat(&out[i])) return false;
  return true;
}

// `out` is written only once all three numbers are in. There is no clamping: 255 becomes 1.0 and
// 510 becomes 2.0.
bool CFieldExtend::TakeColor(D3DCOLORVALUE* out) {
  int rgb[3];
  for (int& c : rgb)
    if (!TakeInt(&c)) return false;
  *out = D3DCOLORVALUE{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
  return true;
}

// The mask keeps the low eight bits, so 256 wraps to 0 and -1 to 255; 255 128 0 gives 0xFFFF8000.
// `out` is untouched on failure.
bool CFieldExtend::TakeArgb(D3DCOLOR* out) {
  int rgb[3];
  for (int& c : rgb)
    if (!TakeInt(&c)) return false;
  *out = 0xFF000000u + (static_cast<D3DCOLOR>(rgb[0]) & 0xFF) * 65536u +
         (static_cast<D3DCOLOR>(rgb[1]) & 0xFF) * 256u + (static_cast<D3DCOLOR>(rgb[2]) & 0xFF);
  return true;
}

// A null `first` is an empty text and succeeds.
bool CFieldExtend::Parse(const char* first) {
  for (const char* token = first; token; token = NextToken()) {
    const int keyword = LookupExtendKeyword(token);
    // The two ranges rest on the order of the keyword constants; a keyword outside them is refused
    // like an unknown word.
    const bool field_directive =
        (keyword >= kKwTitle && keyword <= kKwBgForm) || (keyword >= kKwSky && keyword <= kKwGlare);
    if (!field_directive) {
      Error(kMsgBadExtend, token);
      return false;
    }
    // Directive has already written its error line, so nothing is reported here.
    if (!Directive(keyword)) return false;
  }
  return true;
}

// Each case has to consume exactly its own operands and push back a word it does not use, because
// Parse reads the next token as a keyword.
bool CFieldExtend::Directive(int keyword) {
  SFieldEnvironment& env = *environment_;
  auto fail = [this](const char* message) {
    Error(message, Current());
    return false;
  };
  // Scratch for the operands; six is the largest group a case reads.
  float f[6];
  switch (keyword) {
    case kKwTitle: {
      if (!TakeName()) return fail(kMsgTitle);
      // The title's numbers are checked for form only and then dropped: six are required and up to
      // five more may follow.
      int number;
      for (int i = 0; i < 6; ++i)
        if (!TakeInt(&number)) return fail(kMsgTitle);
      for (int i = 0; i < 5; ++i) {
        const optional_t got = OptionalInt(&number);
        if (got == optional_t::bad) return fail(kMsgTitle);
        if (got == optional_t::absent) return true;
      }
      // One more word after the eleventh number belongs to the title too.
      if (const char* extra = NextToken(); extra && IsDirective(extra)) PushBack();
      return true;
    }
    case kKwBgImage: {
      const char* name = TakeName();
      if (!name) return fail(kMsgBgImage);
      env.bg_image = name;
      if (!TakeFloats(f, 2)) return fail(kMsgBgImage);
      env.bg_image_value1 = f[0];
      env.bg_image_value2 = f[1];
      // Zero stands for a colour not set, and white leaves the image untinted. TakeArgb always
      // sets the alpha, so a black chosen in the text is 0xFF000000 and is not mistaken for unset.
      if (env.bg_color == 0) env.bg_color = 0xFFFFFFFF;
      return true;
    }
    case kKwBgColor:
      return TakeArgb(&env.bg_color) ? true : fail(kMsgBgColor);
    case kKwBgForm: {
      const int word = LookupExtendKeyword(NextToken());
      if (word < kKwFlat || word > kKwLandscape) return fail(kMsgBgForm);
      // The form is the distance from kKwFlat, so flat is 0; the order of these keywords must
      // agree with the switch in draw_background.
      env.bg_form = word - kKwFlat;
      // Only the landscape takes a number, its ground height; when it is absent the former value
      // stays.
      if (word == kKwLandscape && OptionalFloat(&env.bg_form_value) == optional_t::bad)
        return fail(kMsgBgForm);
      return true;
    }
    case kKwSky: {
      const char* name = TakeName();
      if (!name) return fail(kMsgSky);
      env.sky = name;
      if (!TakeFloats(f, 2)) return fail(kMsgSky);
      env.sky_scroll_u = f[0];
      env.sky_scroll_v = f[1];
      return true;
    }
    case kKwCamera:
      if (!TakeFloats(f, 6)) return fail(kMsgCamera);
      env.camera = SFieldCamera(f[0], f[1], f[2], f[3] * kDegree, f[4] * kDegree, f[5]);
      return true;
    case kKwCameraPos:
      if (!TakeFloats(f, 6)) return fail(kMsgCameraPos);
      // Only the position limits are set here; yaw, pitch and distance limits have directives of
      // their own, so their order in the text does not matter.
      env.camera_min.x = f[0], env.camera_min.y = f[1], env.camera_min.z = f[2];
      env.camera_max.x = f[3], env.camera_max.y = f[4], env.camera_max.z = f[5];
      return true;
    case kKwCameraAxis: {
      if (!TakeFloats(f, 2)) return fail(kMsgCameraAxis);
      const float low = f[0] * kDegree;
      float high = f[1] * kDegree;
      // Tested before the turn count is computed, so that neither limit is stored from an infinity
      // or a NaN.
      if (!std::isfinite(low) || !std::isfinite(high)) return fail(kMsgCameraAxis);
      // The maximum is raised by whole turns above the minimum in one step.
      if (low > high) {
        // Example: 170 to -170 degrees differ by 340, which is rounded up to one turn, and the
        // maximum becomes 190.
        high += std::ceil((low - high) / kTwoPi) * kTwoPi;
        // Where a turn is below the float's resolution.
        if (low > high) high = low;
      }
      env.camera_min.yaw = low;
      env.camera_max.yaw = high;
      return true;
    }
    case kKwCameraAngle:
      if (!TakeFloats(f, 2)) return fail(kMsgCameraAngle);
      env.camera_min.pitch = f[0] * kDegree;
      env.camera_max.pitch = f[1] * kDegree;
      return true;
    case kKwCameraZoom:
      if (!TakeFloats(f, 2)) return fail(kMsgCameraZoom);
      env.camera_min.distance = f[0];
      env.camera_max.distance = f[1];
      return true;
    case kKwCameraSpeed:
      if (!TakeFloats(f, 6)) return fail(kMsgCameraSpeed);
      env.camera_speed = SFieldCamera(f[0], f[1], f[2], f[3], f[4], f[5]);
      return true;
    case kKwCameraOffset:
      if (!TakeFloats(f, 3)) return fail(kMsgCameraOffset);
      env.camera_offset = D3DXVECTOR3(f[0], f[1], f[2]);
      return true;
    case kKwPerspective: {
      if (!TakeFloats(f, 3)) return fail(kMsgPerspective);
      env.perspective.fov = f[0] * kDegree;
      env.perspective.near_plane = f[1];
      env.perspective.far_plane = f[2];
      const optional_t got = OptionalFloat(&env.perspective.aspect);
      if (got == optional_t::bad) return fail(kMsgPerspective);
      // Without a fourth number the aspect comes from the screen settings and not from the value
      // already in the record.
      if (got == optional_t::absent) env.perspective.aspect = ScreenSettingsAspect();
      return true;
    }
    case kKwLight: {
      D3DCOLORVALUE color;
      if (!TakeColor(&color) || !TakeFloats(f, 2)) return fail(kMsgLight);
      D3DLIGHT9& light = env.lights[0];
      light.Diffuse = color;
      light.Specular = color;
      // The ambient part is a tenth of the light's colour, so 255 0 0 gives an ambient red of 0.1.
      light.Ambient = D3DCOLORVALUE{color.r * 0.1f, color.g * 0.1f, color.b * 0.1f, 0.1f};
      light.Direction = light_direction(f[0], f[1]);
      env.light_switch[0] = 1;
      return true;
    }
    // A diffuse colour also switches light 0 on; the specular, ambient and direction directives
    // change its values but not its switch.
    case kKwLightDiffuse:
      if (!TakeColor(&env.lights[0].Diffuse)) return fail(kMsgLightDiffuse);
      env.light_switch[0] = 1;
      return true;
    case kKwLightSpecular:
      return TakeColor(&env.lights[0].Specular) ? true : fail(kMsgLightSpecular);
    case kKwLightAmbient:
      return TakeColor(&env.lights[0].Ambient) ? true : fail(kMsgLightAmbient);
    case kKwLightDir:
      if (!TakeFloats(f, 2)) return fail(kMsgLightDir);
      env.lights[0].Direction = light_direction(f[0], f[1]);
      return true;
    case kKwAmbient:
      return TakeArgb(&env.ambient) ? true : fail(kMsgAmbient);
    case kKwSpecular:
      env.specular = 1;
      return true;
    case kKwFog:
      if (!TakeFloats(f, 2) || !TakeArgb(&env.fog_color)) return fail(kMsgFog);
      env.fog_start = f[0];
      env.fog_end = f[1];
      env.fog = 1;
      return true;
    case kKwShadow:
      if (!TakeFloats(f, 2)) return fail(kMsgShadow);
      env.shadow1 = f[0];
      env.shadow2 = f[1];
      return OptionalFloat(&env.shadow3) == optional_t::bad ? fail(kMsgShadow) : true;
    case kKwShadowmap: {
      // Set first, so the bare keyword means 0.7 and 0.01. A written first value of 0 makes
      // SetupRenderTargets drop the shadow features.
      env.shadowmap1 = 0.7f;
      env.shadowmap2 = 0.01f;
      // Never an error: whatever is no decimal is left for the main loop.
      for (float* value : {&env.shadowmap1, &env.shadowmap2}) {
        const char* token = NextToken();
        if (!IsDecimal(token)) {
          if (token) PushBack();
          break;
        }
        *value = ToFloat(token);
      }
      return true;
    }
    case kKwGlare: {
      // The defaults for a bare keyword. The values are read in the order b, c, a, count1, count2,
      // and the first one absent ends the reading: a lone 0.5 changes glare_b and leaves the other
      // four as set here.
      env.glare_b = 0.3f;
      env.glare_c = 0.0f;
      env.glare_a = 0.06f;
      env.glare_count1 = 4;
      env.glare_count2 = 2;
      optional_t got = optional_t::taken;
      for (float* value : {&env.glare_b, &env.glare_c, &env.glare_a})
        if (got == optional_t::taken) got = OptionalFloat(value);
      for (int* count : {&env.glare_count1, &env.glare_count2})
        if (got == optional_t::taken) got = OptionalInt(count);
      return got == optional_t::bad ? fail(kMsgGlare) : true;
    }
    default:
      return fail(kMsgBadExtend);
  }
}

// A missing file and a failed parse both answer false, so the result alone does not tell them
// apart.
bool LoadFieldExtend(SFieldEnvironment& environment, const char* path) {
  if (!path || !FileExists(path)) return false;
  CFieldExtend loader(&environment);
  return loader.LoadFile(path);
}
