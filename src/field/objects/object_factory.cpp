// The character factory.
#include "field/objects/object_factory.h"

#include "field/objects/model_object.h"
#include "field/objects/sprite_object.h"

namespace dravel {

ObjectRef CreateObject(int32_t kind, const char* name) {
  ObjectRef object;
  if (kind == kObjectSprite)
    object = std::make_shared<CSpriteObj>();
  else if (kind == kObjectModel)
    object = std::make_shared<CModelObj>();
  else
    return {};
  // A failed load returns before AddObject, so this function lists only objects that loaded.
  if (!object->Load(name)) return {};
  if (kind == kObjectModel)
    if (CModel* model = static_cast<CModelObj*>(object.get())->model())
      model->flags &= static_cast<uint8_t>(~kModelGlobalClock);
  AddObject(object);
  return object;
}

}  // namespace dravel
