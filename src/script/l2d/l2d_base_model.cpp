// The base model: loading through the platform manager and the texture cache.
#include "script/l2d/l2d_base_model.h"

#include <algorithm>

#include "framework/graphics/d3d_texture.h"
#include "platform/l2d/l2d_kit.h"
#include "plib/log.h"

namespace live2d::framework {

namespace {
// Reads a whole file through the platform manager; the caller releases it.
struct file_bytes_t {
  // Without a platform manager, or when loading fails, bytes stays null; the loaders below test
  // that before parsing.
  explicit file_bytes_t(const char* path) {
    if (IPlatformManager* pm = Live2DFramework::getPlatformManager()) {
      platform = pm;
      bytes = pm->loadBytes(path, &size);
    }
  }
  // The bytes go back to the manager that supplied them, even if another has been installed in the
  // meantime.
  ~file_bytes_t() {
    if (platform && bytes) platform->releaseBytes(bytes);
  }
  // The parsers take an int length, so a larger size is capped at the greatest int instead of
  // turning negative.
  int length() const { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size); }
  IPlatformManager* platform = nullptr;
  unsigned char* bytes = nullptr;
  size_t size = 0;
};
}  // namespace

L2DBaseModel::L2DBaseModel()
    : mainMotionManager(new L2DMotionManager()),
      eyeBlink(new L2DEyeBlink()),
      dragTarget(new L2DTargetPoint()),
      startTime(UtSystem::getUserTimeMSec()) {}

// The virtual release calls made here run this class's own versions, since a derived part is
// already destroyed. The texture references are dropped last and singly, because releaseTextures
// frees only the descriptors.
L2DBaseModel::~L2DBaseModel() {
  delete model;
  delete physics;
  delete modelMatrix;
  delete pose;
  delete eyeBlink;
  delete dragTarget;
  releaseTextures();
  releaseMotions();
  releaseExpressions();
  for (D3DTexture* t : textures)
    if (t) t->Release();
}

void L2DBaseModel::releaseTextures() {
  for (L2DTextureDesc* d : textureDescs) delete d;
  textureDescs.clear();
}

void L2DBaseModel::releaseMotions() {
  // Motions playing with auto-delete go with the manager; stored ones after it.
  delete mainMotionManager;
  // Cleared so that a second call, such as the destructor's after an explicit release, deletes
  // nothing twice. No new main manager is made here.
  mainMotionManager = nullptr;
  for (auto& [key, motion] : motions) delete motion;
  motions.clear();
}

// The part managers go before the expressions they may still be playing, the same order as in
// releaseMotions.
void L2DBaseModel::releaseExpressions() {
  for (L2DMotionManager* m : partMotionManagers) delete m;
  partMotionManagers.clear();
  for (auto& [key, expression] : expressions) delete expression;
  expressions.clear();
}

void L2DBaseModel::loadModelData(const char* path) {
  IPlatformManager* pm = Live2DFramework::getPlatformManager();
  delete model;
  model = pm ? pm->loadLive2DModel(path) : nullptr;
  if (model) model->saveParam();
  // Both the library's error state and the pointer are checked. On failure model ends up null,
  // while a matrix from an earlier load stays.
  if (Live2D::getError() != L2D_NO_ERROR || !model) {
    LogPrintf("Error : Failed to loadModelData().");
    delete model;
    model = nullptr;
    return;
  }
  const float w = model->getCanvasWidth(), h = model->getCanvasHeight();
  delete modelMatrix;
  modelMatrix = new L2DModelMatrix(w, h);
  // Both axes are scaled by the width, which keeps the aspect ratio, and y is flipped to point up.
  // A 1000 by 2000 canvas gets scales 0.002 and -0.002 and offsets -1 and 2, so x runs from -1 to
  // 1 and y from 2 at the top to -2 at the bottom.
  const float sx = 2.0f / w, sy = -2.0f / w;
  modelMatrix->scale(sx, sy);
  modelMatrix->translate(-w * sx / 2.0f, -h * sy / 2.0f);
}

void L2DBaseModel::loadTexture(int index, const char* path, uint32_t mipLevels) {
  // A texture already in the cache is shared by taking one more reference, which the destructor
  // gives back with Release.
  D3DTexture* texture = D3DTexture::Find(path, false, D3DFMT_UNKNOWN);
  if (texture) {
    ++texture->ref_count;
  } else if (FAILED(LoadD3DTexture(path, &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, mipLevels)) ||
             !texture) {
    LogPrintf("Error : Failed to loadTexture().");
    return;
  }
  IPlatformManager* pm = Live2DFramework::getPlatformManager();
  // Descriptor and texture are appended as a pair, the descriptor null without a platform manager.
  // A failed load appends nothing, so a position in these vectors need not equal the index passed
  // in.
  textureDescs.push_back(pm ? pm->loadTexture(model, index, path) : nullptr);
  textures.push_back(texture);
}

AMotion* L2DBaseModel::loadMotion(const char* name, const char* path) {
  file_bytes_t file(path);
  if (!file.bytes) return nullptr;
  AMotion* motion = Live2DMotion::loadMotion(file.bytes, file.length(), path);
  // A motion that fails to parse does not get this far, so the one stored under the name before
  // stays.
  if (name && *name && motion) {
    const auto found = motions.find(name);
    if (found != motions.end()) {
      delete found->second;
      found->second = motion;
    } else
      motions.emplace(name, motion);
  }
  return motion;
}

// The old expression is removed before the file is read, so a failed load leaves the name without
// one. A null name is stored under the empty key.
void L2DBaseModel::loadExpression(const char* name, const char* path) {
  const std::string key = name ? name : "";
  if (const auto found = expressions.find(key); found != expressions.end()) {
    delete found->second;
    expressions.erase(found);
  }
  file_bytes_t file(path);
  if (!file.bytes) return;
  if (L2DExpressionMotion* e = L2DExpressionMotion::loadJson(file.bytes, file.length(), path))
    expressions.emplace(key, e);
}

// The new pose is parsed first and swapped in only on success, so a bad file keeps the current
// one.
void L2DBaseModel::loadPose(const char* path) {
  file_bytes_t file(path);
  if (!file.bytes) return;
  L2DPose* loaded = L2DPose::load(file.bytes, file.length(), path);
  if (!loaded) return;
  delete pose;
  pose = loaded;
}

void L2DBaseModel::loadPhysics(const char* path) {
  file_bytes_t file(path);
  if (!file.bytes) return;
  L2DPhysics* loaded = L2DPhysics::load(file.bytes, file.length(), path);
  if (!loaded) return;
  delete physics;
  physics = loaded;
}

bool L2DBaseModel::getHitAreaRect(const char* drawId, float* left, float* top, float* right, float* bottom) {
  if (!model) return false;
  const int index = model->getDrawDataIndex(drawId);
  if (index < 0) return false;
  int count = 0;
  const float* points = model->getTransformedPoints(index, &count);
  // The box starts inside out, so the first point inside the canvas sets all four sides. With no
  // points it stays inverted, the call still returns true, and hitTest finds nothing in it.
  float l = model->getCanvasWidth(), r = 0, t = model->getCanvasHeight(), b = 0;
  for (int i = 0; i < count; ++i) {
    l = std::min(l, points[2 * i]);
    r = std::max(r, points[2 * i]);
    t = std::min(t, points[2 * i + 1]);
    b = std::max(b, points[2 * i + 1]);
  }
  *left = l, *top = t, *right = r, *bottom = b;
  return true;
}

bool L2DBaseModel::hitTest(const char* drawId, float x, float y) {
  float l, t, r, b;
  if (!modelMatrix || !getHitAreaRect(drawId, &l, &t, &r, &b)) return false;
  // The point is taken back through the model matrix into canvas units, the space of the box,
  // whose edges count as hits.
  const float tx = modelMatrix->invertTransformX(x), ty = modelMatrix->invertTransformY(y);
  return l <= tx && tx <= r && t <= ty && ty <= b;
}

// Negative indices share slot 0. The vector grows with null slots and a manager is made on first
// request; growth moves only pointers, so managers handed out earlier stay valid until
// releaseExpressions.
L2DMotionManager* L2DBaseModel::getMotionManager(int index) {
  if (index < 0) index = 0;
  if (static_cast<size_t>(index) >= partMotionManagers.size())
    partMotionManagers.resize(static_cast<size_t>(index) + 1, nullptr);
  L2DMotionManager*& m = partMotionManagers[static_cast<size_t>(index)];
  if (!m) m = new L2DMotionManager();
  return m;
}

}  // namespace live2d::framework
