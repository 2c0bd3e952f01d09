// The program's portrait model over the kit.
#include "script/l2d/live2d_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/log.h"
#include "script/l2d/live2d_manager.h"

using live2d::framework::L2DMatrix44;

namespace {
// Stands in when lipParam is empty, that is, when the motion or expression that turned lip sync on
// named no parameter of its own.
constexpr const char* kMouth = "PARAM_MOUTH_OPEN_Y";

// Works on its own copy, so the caller's string keeps its slashes.
std::string backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}
}  // namespace

CLive2DModel::CLive2DModel() { RegisterPortraitModel(this); }

// The global list holds plain pointers, so a model has to leave it before its memory goes, or the
// next pass over the list would use a dead one.
CLive2DModel::~CLive2DModel() { UnregisterPortraitModel(this); }

// modelDir is empty or ends in a separator, so plain joining is enough. With modelDir "data\a\"
// the name "tex/0.png" gives "data\a\tex\0.png"; a null name gives the folder itself.
std::string CLive2DModel::file_path(const char* name) const {
  return modelDir + backslashes(name ? name : "");
}

// Reads the settings file, then loads what it names, the model data first because the rest needs
// it. Success leaves updating true and motionsReady false, so Update and Draw do nothing until
// SetMotionGroup has been called. False means the file could not be read or no model came of it;
// settingPath is replaced even then.
bool CLive2DModel::Load(const char* path, int mipArgument) {
  motionsReady = false;
  updating = true;
  settingPath = path ? path : "";
  live2d::framework::IPlatformManager* pm = live2d::framework::Live2DFramework::getPlatformManager();
  size_t size = 0;
  unsigned char* bytes = pm ? pm->loadBytes(settingPath.c_str(), &size) : nullptr;
  if (!bytes) return false;
  setting = std::make_unique<ModelSettingJson>(reinterpret_cast<const char*>(bytes), size);
  // Given back before the next possible return, so no failure further down can leak the buffer.
  pm->releaseBytes(bytes);
  // Drive and folder: everything up to the last separator.
  const size_t cut = settingPath.find_last_of("\\/");
  // The cut keeps the separator: "data\a\m.json" has its last one at 6, so the first 7 characters,
  // "data\a\", remain. A bare file name leaves the folder empty.
  modelDir = cut == std::string::npos ? std::string() : settingPath.substr(0, cut + 1);

  // The clamp comes before the cast to unsigned: an argument of 0 or -3 gives 1 level, not a huge
  // count. With MipMap off the argument has no effect.
  const uint32_t mipLevels = MipMap ? static_cast<uint32_t>(std::max(mipArgument, 1)) : 1u;
  if (*setting->getModelFile()) {
    loadModelData(file_path(setting->getModelFile()).c_str());
    for (int i = 0; i < setting->getTextureCount(); ++i)
      loadTexture(i, file_path(setting->getTextureFile(i)).c_str(), mipLevels);
  }
  // Everything below uses the model without another test.
  if (!model) return false;
  for (int i = 0; i < setting->getExpressionCount(); ++i) {
    // Each part an expression names gets a motion manager and a slot: an
    // index the model has no part for would size both from the file.
    const char* name = setting->getExpressionName(i);
    const int part = setting->getExpressionPart(i, model->getPartsCount());
    // With 3 parts, an index of 2 is accepted and 3 is left out. SetExpression on a name left out
    // here finds no expression to start and returns false.
    if (part < 0) {
      LogPrintf("live2d: %s: expression %s names part %d, the model has %d parts; the expression is left out",
                settingPath.c_str(), name, setting->getExpressionPartsIndex(i), model->getPartsCount());
      continue;
    }
    loadExpression(name, file_path(setting->getExpressionFile(i)).c_str());
    // Assignment, not insertion: when two entries share a name, the later one decides the part.
    expressionParts[name] = part;
  }
  if (*setting->getPhysicsFile()) loadPhysics(file_path(setting->getPhysicsFile()).c_str());
  if (*setting->getPoseFile()) loadPose(file_path(setting->getPoseFile()).c_str());
  // Made once and kept if Load runs again.
  if (!eyeBlink) eyeBlink = new live2d::framework::L2DEyeBlink();
  std::map<std::string, float> layout;
  if (setting->getLayout(layout) && modelMatrix) modelMatrix->setupLayout(layout);
  for (int i = 0; i < setting->getInitParamCount(); ++i)
    model->setParamFloat(setting->getInitParamId(i), setting->getInitParamValue(i), 1.0f);
  for (int i = 0; i < setting->getInitPartsVisibleCount(); ++i)
    model->setPartsOpacity(setting->getInitPartsVisibleId(i), setting->getInitPartsVisibleValue(i));
  // Update begins each frame with loadParam, so the starting values have to be saved here to be
  // the base of the first frame.
  model->saveParam();
  return true;
}

// Starts one motion if the priority rule lets it. Priority -1 asks for one step above the last
// accepted motion, 3 forces its way in, and other values must beat what is reserved and playing.
// Gives -1 when refused or when there is no motion to play, else the motion manager's result.
int CLive2DModel::PlayMotion(const char* group, int index, int priority, int fadeIn) {
  if (!mainMotionManager || !setting) return -1;
  live2d::framework::L2DMotionManager& mm = *mainMotionManager;
  int p;
  bool force;
  if (priority == -1) {
    // With currentPriority 0 the request becomes 1 and with 1 it becomes 2, both unforced; from 2
    // upwards it is 3 and forced.
    if (currentPriority < -1) {
      p = -1;
      force = false;
    } else {
      p = std::min(currentPriority + 1, 3);
      force = currentPriority >= 2;
    }
  } else {
    p = priority;
    force = p == 3;
  }
  // An explicit priority must be above both the reserved and the current one: 2 against a playing
  // 2 is refused. An automatic request that loses the same test is not refused but reserves 3.
  if (force)
    mm.setReservePriority(3);
  else if (mm.getReservePriority() < p && mm.getCurrentPriority() < p)
    mm.setReservePriority(p);
  else if (priority != -1)
    return -1;
  else
    mm.setReservePriority(3);

  // Has to be built exactly as in PreloadMotionGroup ("idle" and 2 give "idle_2"), or preloaded
  // motions would not be found.
  const std::string key = std::string(group ? group : "") + "_" + std::to_string(index);
  live2d::AMotion* motion = nullptr;
  bool autoDelete = false;
  // A preloaded motion belongs to the motions map and will be played again, so the motion manager
  // must not delete it. One loaded here is in no map, and autoDelete hands it over.
  if (const auto found = motions.find(key); found != motions.end() && found->second) {
    motion = found->second;
  } else {
    motion = loadMotion(nullptr, file_path(setting->getMotionFile(group, index)).c_str());
    autoDelete = true;
  }
  if (!motion) return -1;
  // A fade of 0 or more from the caller wins, so 0 means no fade and only a negative value takes
  // the file's. Preloaded motions are shared between plays, so both fades are set again each time.
  motion->setFadeIn(fadeIn >= 0 ? fadeIn : setting->getMotionFadeIn(group, index));
  motion->setFadeOut(setting->getMotionFadeOut(group, index));
  // Each motion brings its whole lip setup and replaces what an earlier motion or expression set.
  // One without lip keys has weight 0, which turns lip sync off.
  lipParam = setting->getMotionLipId(group, index);
  lipOffset = setting->getMotionLipOffset(group, index);
  lipWeight = setting->getMotionLipWeight(group, index);
  lipScale = setting->getMotionLipScale(group, index);
  lipSync = lipWeight != 0.0f;

  // The base for the next automatic request. It keeps this value after the motion ends, while the
  // motion manager's own priority goes back to 0 in Update.
  currentPriority = p;
  return mm.startMotionPrio(motion, autoDelete, p);
}

// An empty group has to return before the modulo, which would divide by zero.
int CLive2DModel::PlayRandomMotion(const char* group, int priority, int fadeIn) {
  const int n = setting ? setting->getMotionCount(group) : 0;
  if (n <= 0) return -1;
  return PlayMotion(group, std::rand() % n, priority, fadeIn);
}

// Stores the group's motions under the keys PlayMotion looks up, so a later play needs no file
// access. Motions already there are kept, which makes repeated calls cheap.
void CLive2DModel::PreloadMotionGroup(const char* group) {
  if (!setting) return;
  for (int i = 0; i < setting->getMotionCount(group); ++i) {
    const std::string key = std::string(group ? group : "") + "_" + std::to_string(i);
    const auto found = motions.find(key);
    if (found == motions.end() || !found->second)
      loadMotion(key.c_str(), file_path(setting->getMotionFile(group, i)).c_str());
  }
}

// Mode 1 plays the group once through and then returns to the idle group; any other mode makes it
// the idle group. Mode 2 idles in order, the rest at random, and mode 3 also starts at random
// where the others start at entry 0.
int CLive2DModel::SetMotionGroup(const char* group, int mode) {
  const std::string name = group ? group : "";
  if (mode == 1) {
    // idleGroup is left as it was, since Update falls back to it when the sequence runs out.
    sequenceGroup = name;
  } else {
    sequenceGroup.clear();
    idleGroup = name;
    idleMode = mode;
  }
  motionIndex = 0;
  PreloadMotionGroup(name.c_str());
  // True only for the first call after a Load. It opens Update and Draw; later calls leave the
  // running motion to the priority rule.
  if (updating) {
    if (mainMotionManager) mainMotionManager->stopAllMotions();
    motionsReady = true;
    updating = false;
  }
  int index = 0;
  if (mode == 3) {
    const int n = setting ? setting->getMotionCount(name.c_str()) : 0;
    // The new group and the flags are already in force when this gives up.
    if (n <= 0) return -1;
    index = std::rand() % n;
  }
  return PlayMotion(name.c_str(), index, -1, -1);
}

// Reads the memo of the group's first entry. Without a group name it takes the running sequence,
// else the idle group.
std::string CLive2DModel::GetMotionMemo(const char* group) {
  if (!setting) return {};
  std::string g = group ? group : "";
  if (g.empty()) g = !sequenceGroup.empty() ? sequenceGroup : idleGroup;
  return setting->getMotionMemo(g.c_str(), 0);
}

// The result tells whether the expression turned lip sync on, not whether it was found: an
// expression that starts without lip keys also returns false.
bool CLive2DModel::SetExpression(const char* name) {
  const std::string key = name ? name : "";
  // emplace leaves an existing entry alone, so a part recorded by Load is not overwritten with 0.
  auto [entry, added] = expressionParts.emplace(key, 0);
  // Load entered only parts the model has; a name it did not load is noted
  // on part 0.
  const int part = std::max(entry->second, 0);
  lastExpressionPart = part;
  // Slots skipped by the growth stay empty strings, which Update passes over: part 4 with one slot
  // grows the list to 5 and leaves 1 to 3 empty.
  if (static_cast<size_t>(part) >= partExpressions.size())
    partExpressions.resize(static_cast<size_t>(part) + 1);
  partExpressions[static_cast<size_t>(part)] = key;
  const auto found = expressions.find(key);
  if (found == expressions.end() || !found->second) return false;
  // Not deleted after playing, because the expressions map still holds it for the next call.
  getMotionManager(part)->startMotion(found->second, false);
  const int k = static_cast<int>(std::distance(expressions.begin(), found));
  // Both keys are needed to take over the mouth; otherwise the lip setup already in force stays.
  if (setting && setting->hasExpressionLipId(k) && setting->hasExpressionLipWeight(k)) {
    lipParam = setting->getExpressionLipId(k);
    lipOffset = setting->getExpressionLipOffset(k);
    lipWeight = setting->getExpressionLipWeight(k);
    lipScale = setting->getExpressionLipScale(k);
    lipSync = lipWeight != 0.0f;
    return lipWeight != 0.0f;
  }
  return false;
}

// Builds one frame in layers. The saved parameters come back first, the motion or the blink
// changes them, and they are saved again. Expressions, drag, breathing, physics, lip sync and pose
// then go on top unsaved, so the next loadParam drops them and the additions do not pile up from
// frame to frame.
void CLive2DModel::Update() {
  if (updating || !motionsReady || !model || !mainMotionManager) return;
  dragTarget->update();
  dragX = dragTarget->getX();
  dragY = dragTarget->getY();
  model->loadParam();

  live2d::framework::L2DMotionManager& mm = *mainMotionManager;
  // A frame that finds the motion finished only picks and starts the next one; the new motion
  // first writes parameters on the following frame.
  if (mm.isFinished()) {
    const std::string group = !sequenceGroup.empty() ? sequenceGroup : idleGroup;
    const int n = setting->getMotionCount(group.c_str());
    if (!sequenceGroup.empty()) {
      const int j = setting->getMotionJumpIndex(sequenceGroup.c_str(), motionIndex);
      // A sequence jumps forwards only, so it must come to an end: from entry 2 a jump to 5 goes
      // to 5, while 1 or no jump goes to 3.
      motionIndex = j > motionIndex ? j : motionIndex + 1;
    } else if (idleMode == 2) {
      const int j = setting->getMotionJumpIndex(idleGroup.c_str(), motionIndex);
      // The idle loop may jump back as well: from entry 2 a jump to 0 restarts the group, and no
      // jump (-1) goes to 3.
      motionIndex = j >= 0 ? j : motionIndex + 1;
    } else {
      ++motionIndex;
    }
    int fade = -1;
    bool played = false;
    if (!sequenceGroup.empty()) {
      if (motionIndex < n) {
        PlayMotion(sequenceGroup.c_str(), motionIndex, 1, -1);
        played = true;
      } else {
        // Past the last entry the sequence is dropped and the idle group takes over in this same
        // frame, fading in over 500 instead of its own time.
        sequenceGroup.clear();
        motionIndex = 0;
        fade = 500;
      }
    }
    if (!played) {
      if (idleMode == 2) {
        const int m = setting->getMotionCount(idleGroup.c_str());
        // Wraps the index and also brings a jump past the end back into range: with 5 entries, 5
        // becomes 0 and 7 becomes 2. The test for 0 avoids a division by zero.
        motionIndex = m == 0 ? 0 : motionIndex % m;
        PlayMotion(idleGroup.c_str(), motionIndex, 1, fade);
      } else {
        PlayRandomMotion(idleGroup.c_str(), 1, fade);
      }
    }
  } else {
    const bool updated = mm.updateParam(*model);
    // Without this the next idle motion, requested at priority 1, would not be above the finished
    // one and would be refused.
    if (mm.isFinished()) mm.setCurrentPriority(0);
    // Blinks only on frames where the motion wrote nothing, so the two do not fight over the eyes.
    if (!updated && eyeBlink) eyeBlink->updateParam(*model);
  }
  // The line between what lasts and what holds for this frame only: what is written below is gone
  // at the next loadParam.
  model->saveParam();

  for (size_t i = 0; i < partMotionManagers.size(); ++i) {
    // The managers and the names can differ in length, and a part without a chosen expression has
    // nothing to apply.
    if (!partMotionManagers[i] || i >= partExpressions.size() || partExpressions[i].empty()) continue;
    partMotionManagers[i]->updateParam(*model);
    if (partMotionManagers[i]->isFinished()) partMotionManagers[i]->setCurrentPriority(0);
  }

  // Full drag to one side gives 0.4, hence 12 on the head angle, 4 on the body and 0.4 on the
  // eyes. Dragging into a corner (0.4 and 0.4) tilts the head by -4.8.
  const float dx = std::clamp(dragX, -1.0f, 1.0f) * 0.4f;
  const float dy = std::clamp(dragY, -1.0f, 1.0f) * 0.4f;
  model->addToParamFloat("PARAM_ANGLE_X", dx * 30.0f, 1.0f);
  model->addToParamFloat("PARAM_ANGLE_Y", dy * 30.0f, 1.0f);
  model->addToParamFloat("PARAM_ANGLE_Z", dx * dy * -30.0f, 1.0f);
  model->addToParamFloat("PARAM_BODY_ANGLE_X", dx * 10.0f, 1.0f);
  model->addToParamFloat("PARAM_EYE_BALL_X", dx, 1.0f);
  model->addToParamFloat("PARAM_EYE_BALL_Y", dy, 1.0f);

  if (breath) {
    // Elapsed seconds times two pi, so each divisor below is a period in seconds: the head's X
    // swing repeats every 6.5345 s. The differing periods keep the movement from looking
    // mechanical.
    const double t =
        static_cast<double>(live2d::UtSystem::getUserTimeMSec() - startTime) / 1000.0 * 2.0 * 3.14159;
    model->addToParamFloat("PARAM_ANGLE_X", static_cast<float>(15.0 * std::sin(t / 6.5345)), 0.5f);
    model->addToParamFloat("PARAM_ANGLE_Y", static_cast<float>(8.0 * std::sin(t / 3.5345)), 0.5f);
    model->addToParamFloat("PARAM_ANGLE_Z", static_cast<float>(10.0 * std::sin(t / 5.5345)), 0.5f);
    model->addToParamFloat("PARAM_BODY_ANGLE_X", static_cast<float>(4.0 * std::sin(t / 15.5345)), 0.5f);
  }
  // After drag and breathing, so that physics reacts to the angles they have just set.
  if (physics) physics->updateParam(*model);

  if (lipSync) {
    const char* id = lipParam.empty() ? kMouth : lipParam.c_str();
    if (model->getParamIndex(id) < 0 && !lipMissingLogged_) {
      // The mouth then reads 0 and nothing is written.
      LogPrintf("live2d: the model has no lip parameter %s", id);
      lipMissingLogged_ = true;
    }
    const float cur = model->getParamFloat(id);
    // A negative offset means none was given; the mouth's own value then gets what the weight
    // leaves, 0.3 beside a weight of 0.7.
    const float off = lipOffset < 0.0f ? 1.0f - lipWeight : lipOffset;
    // Mixed in unscaled units and scaled back on writing. Weight 0.7, lipSyncValue 0.5, offset
    // 0.3, scale 2 and a current value of 1 give 0.35 + 0.15 = 0.5, written as 1.0.
    const float v = std::clamp(lipWeight * lipSyncValue + off * cur / lipScale, -1.0f, 1.0f);
    model->setParamFloat(id, v * lipScale, 1.0f);
  }
  if (pose) pose->updateParam(*model);
  // Has to come last, so that every parameter written above counts in this frame.
  model->update();
}

// The next call, for whichever model, overwrites the matrix, so use or copy it before then. The
// origin is moved to zero before scaling and rotation, which therefore happen around it, and the
// position is added last.
const float* CLive2DModel::GetWorldMatrix() {
  static L2DMatrix44 world;
  if (!modelMatrix) return nullptr;
  const float W = g_D3DApp ? static_cast<float>(g_D3DApp->presentation.BackBufferWidth) : 1280.0f;
  const float H = g_D3DApp ? static_cast<float>(g_D3DApp->presentation.BackBufferHeight) : 720.0f;
  const float R = g_Live2DView ? g_Live2DView->view.getScreenRight() : 1.0f;
  const float B = g_Live2DView ? g_Live2DView->view.getScreenBottom() : -0.5625f;
  // The view's full width and height: the fallback bounds give 2 and -1.125. The height is
  // negative because pixels count downwards and the view upwards.
  const float kx = 2.0f * std::fabs(R), ky = -2.0f * std::fabs(B);
  world.setMatrix(modelMatrix->getArray());
  world.multTranslate(-originX / W * kx, -originY / H * ky);
  world.multScale(scaleX, scaleY);
  world.multRotateZ(rotation);
  // The middle of the back buffer maps to 0. With the fallback bounds, pixel (0, 0) maps to (-1,
  // 0.5625), the top left corner.
  world.multTranslate((posX / W - 0.5f) * kx, (posY / H - 0.5f) * ky);
  return world.getArray();
}

// Draws the model through the offscreen texture when there is one, else directly. The sampler
// states, render states and world transform it saves first are put back at the end, so there must
// be no return between the two.
void CLive2DModel::Draw() {
  if (!model || updating || !motionsReady || getAlpha() == 0.0f) return;
  IDirect3DDevice9* d = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!d) return;
  DWORD samplers[2][4];
  const D3DSAMPLERSTATETYPE kinds[4] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER,
                                        D3DSAMP_MAXANISOTROPY};
  for (DWORD s = 0; s < 2; ++s)
    for (int k = 0; k < 4; ++k) d->GetSamplerState(s, kinds[k], &samplers[s][k]);
  const D3DRENDERSTATETYPE states[6] = {D3DRS_SEPARATEALPHABLENDENABLE,
                                        D3DRS_SRCBLENDALPHA,
                                        D3DRS_DESTBLENDALPHA,
                                        D3DRS_SRCBLEND,
                                        D3DRS_DESTBLEND,
                                        D3DRS_CULLMODE};
  DWORD saved[6];
  for (int i = 0; i < 6; ++i) d->GetRenderState(states[i], &saved[i]);
  D3DMATRIX world{};
  const float* matrix = GetWorldMatrix();
  if (matrix) {
    d->GetTransform(D3DTS_WORLD, &world);
    // Multiplied onto the current world transform, not set in its place, so a transform the caller
    // has set still applies to the model.
    d->MultiplyTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(matrix));
  }
  model->setDevice(d);
  D3DTexture* offscreen = GetOffscreenTexture();
  // The whole figure is drawn first and then blended as one picture, so overlapping parts do not
  // show through each other when the model is half transparent.
  if (offscreen && offscreen->texture2d()) {
    BeginOffscreen();
    model->draw();
    EndOffscreen();
    d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const float rect[4] = {0, 0, static_cast<float>(g_Live2DOffscreen.width),
                           static_cast<float>(g_Live2DOffscreen.height)};
    // Truncates: alpha 0.5 gives 127, so the colour is 0x7FFFFFFF. White leaves the picture's
    // colours unchanged.
    const DWORD a = static_cast<DWORD>(getAlpha() * 255.0f);
    offscreen->Draw(rect, nullptr, (a << 24) | 0x00FFFFFFu, 0.0f);
  } else {
    model->draw();
  }
  if (matrix) d->SetTransform(D3DTS_WORLD, &world);
  for (DWORD s = 0; s < 2; ++s)
    for (int k = 0; k < 4; ++k) d->SetSamplerState(s, kinds[k], samplers[s][k]);
  for (int i = 0; i < 6; ++i) d->SetRenderState(states[i], saved[i]);
}

// Answers false for a model that is not fully opaque, so a fading portrait cannot be hit. On false
// the four outputs are left untouched.
bool CLive2DModel::getHitAreaRect(const char* name, float* left, float* top, float* right, float* bottom) {
  if (getAlpha() < 1.0f || !setting || !name) return false;
  int found = -1;
  for (int i = 0; i < setting->getHitAreaCount() && found < 0; ++i)
    if (std::strcmp(setting->getHitAreaName(i), name) == 0) found = i;
  if (found < 0) return false;
  float l, t, r, b;
  // The class name is needed: this method overrides the base one, and a plain call with the same
  // name would call itself.
  if (!L2DBaseModel::getHitAreaRect(setting->getHitAreaId(found), &l, &t, &r, &b)) return false;
  // Moves the rectangle so that its left edge lands on l / 2 plus the offset. With l 100, r 300
  // and offset 10 the shift is -40, giving 60 to 260.
  const float dx = setting->getHitAreaOffsetX(found) - l / 2.0f;
  const float dy = setting->getHitAreaOffsetY(found) - t / 2.0f;
  l += dx, r += dx, t += dy, b += dy;
  // Scales the width from the moved left edge: 60 to 260 at scale 0.5 becomes 60 to 160.
  r = l + (r - l) * setting->getHitAreaScaleX(found);
  b = t + (b - t) * setting->getHitAreaScaleY(found);
  const float s = static_cast<float>(SceneScale);
  *left = l * s + static_cast<float>(SceneRect.left);
  *right = r * s + static_cast<float>(SceneRect.left);
  *top = t * s + static_cast<float>(SceneRect.top);
  *bottom = b * s + static_cast<float>(SceneRect.top);
  return true;
}

// Loads the same settings file into the target and then copies the state. Motions are not copied
// mid-play: the target starts its group from the first entry.
bool CLive2DModel::Clone(CLive2DModel* target) {
  if (!target || !target->Load(settingPath.c_str(), cloneMipArgument)) return false;
  target->dragTarget->Set(dragTarget->getX(), dragTarget->getY());
  target->breath = breath;
  target->originX = originX, target->originY = originY, target->posX = posX, target->posY = posY;
  target->scaleX = scaleX, target->scaleY = scaleY, target->rotation = rotation;
  // A motion started below replaces these with its own lip setup; only lipSyncValue is sure to
  // stay.
  target->lipSync = lipSync;
  target->lipParam = lipParam;
  target->lipOffset = lipOffset, target->lipWeight = lipWeight, target->lipScale = lipScale;
  target->lipSyncValue = lipSyncValue;
  target->setAlpha(getAlpha());
  // Sharing the start time keeps both models breathing in step.
  target->startTime = startTime;
  // Mode 2 makes the group the target's looping idle group, even when it was a sequence here. The
  // call also opens Update and Draw for the target; with no group at all, it stays undrawn.
  if (!sequenceGroup.empty())
    target->SetMotionGroup(sequenceGroup.c_str(), 2);
  else if (!idleGroup.empty())
    target->SetMotionGroup(idleGroup.c_str(), 2);
  else
    LogPrintf("警告：複製したモデルにモーションがありません。%s", settingPath.c_str());
  // Set after the motion, so that the expression's lip setup is the one that lasts. Only part 0's
  // expression is carried over.
  if (!partExpressions.empty() && !partExpressions[0].empty())
    target->SetExpression(partExpressions[0].c_str());
  return true;
}

// The operations are null until this has run, so it has to come before the manager uses them.
void InstallPortraitModelOps() {
  g_PortraitModelOps.update = [](CLive2DModel* m) { m->Update(); };
  g_PortraitModelOps.release_device = [](CLive2DModel* m) {
    // A model whose Load failed or never ran is still in the global list and has nothing to drop.
    if (m->model) m->model->deleteDeviceObjects();
  };
  g_PortraitModelOps.owned = [](CLive2DModel* m) { return m->ownedByScene; };
  // The destructor takes the model out of the global list, so a caller walking that list must
  // expect it to shrink.
  g_PortraitModelOps.destroy = [](CLive2DModel* m) { delete m; };
}
