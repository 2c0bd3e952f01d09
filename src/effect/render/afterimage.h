// A camera-facing render item that leaves frozen copies of itself behind at
// a fixed interval: each copy stays where the item was and replays the
// item's other channels over the afterimage lifetime.
#pragma once

#include "effect/render/billboard.h"

class CBBAfter : public CBillboard {
 public:
  // The creator sets the interval and the afterimage lifetime.
  using CBillboard::CBillboard;

  // The item's own update; when it goes on and the step passed a multiple of
  // the interval, one afterimage is left.
  bool Update(double step) override;
  // Hands a plain copy of this item, made with the afterimage lifetime, to
  // the manager, frozen at the current position. True.
  virtual bool EmitAfterimage();

  double interval = 0;
  double afterimage_lifetime = 0;
};
