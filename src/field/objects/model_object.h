// An X-file model character of the older scene layer: a field map holding
// one model that plays named animation sets with short cross-fades and takes
// the object's colour into its vertices.
#pragma once

#include <memory>
#include <string>

#include "field/field_map.h"
#include "field/objects/scene_object.h"

namespace dravel {

// Cross-fade between two motions, seconds.
constexpr double kModelMotionFade = 0.2;

class CModelObj : public CObject {
 public:
  CModelObj();

  void Release() override;
  bool Load(const char* path) override;
  void ResetMotion() override;
  void PlayMotion(const char* name, bool loop, double start) override;
  double GetMotionLength(const char* name) override;
  void Update(double dt) override;

  // The loaded model; null before a load.
  CModel* model() const { return holder ? holder->model.get() : nullptr; }

  std::shared_ptr<CFieldMap> holder;
  std::string motion;            // the animation set now playing
  std::string requested_motion;  // the one PlayMotion asked for
};

// A field map held by a shared reference that releases it.
std::shared_ptr<CFieldMap> MakeFieldMapHolder();

// A field map holder loaded from `name` (in the mesh folder unless a full
// path) with the "FieldReduce" texture divisor, its material extension file
// when asked for; empty when it does not load.
std::shared_ptr<CFieldMap> LoadFieldMapHolder(const char* name, bool with_extend, void* caller,
                                              const D3DXMATRIX* load_matrix, bool private_copy);

// `name` in the mesh folder unless it is a full path; ".x" added to a name
// without an extension.
std::string ResolveMeshPath(const char* name);

}  // namespace dravel
