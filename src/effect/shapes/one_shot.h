// The one-shot effect: it does its whole work in its first update (or in its
// constructor, leaving Fire empty) and ends there.
#pragma once

#include "effect/base/effect.h"

class COneShot : public CEffect {
 public:
  // Fires once and ends.
  bool Update(double step) final;

 protected:
  using CEffect::CEffect;
  // The work of the first update; nothing by default.
  virtual void Fire(double step);
};
