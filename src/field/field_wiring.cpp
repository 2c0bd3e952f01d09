/*
 * Connects the 3-D layer to CFieldMap: register_field installs a factory, and each adapter it
 * makes forwards drawing and advancing to its own map, turning the viewport's origin and size into
 * edges.
 */
#include "field/field_wiring.h"

#include "core/view/field_environment.h"

void field_adapter_t::draw(SFieldEnvironment& environment, const D3DVIEWPORT9& viewport) {
  const RECT rect{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                  static_cast<LONG>(viewport.X + viewport.Width),
                  static_cast<LONG>(viewport.Y + viewport.Height)};
  CFieldMap::Draw(nullptr, &environment, &rect, map_);
}

void field_adapter_t::advance(double step) { AdvanceAllModels(step, map_); }

void register_field() {
  plovik::core::layer3d::services().make_field = [] { return std::make_shared<field_adapter_t>(); };
}
