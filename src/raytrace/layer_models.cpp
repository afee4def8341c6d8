#include "raytrace/layer_models.h"

#include <bit>
#include <cstdint>

namespace hopwise {

GeoPoint LayerModels::PointAt(GeoPoint start, float bearingDeg, float arcDeg) {
  return WalkFrom(start, bearingDeg).PointAt(arcDeg);
}

const GreatCircleWalk& LayerModels::WalkFrom(GeoPoint start, float bearingDeg) {
  const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  if (!walk_ || !same(walk_->Start().latitudeDeg, start.latitudeDeg) ||
      !same(walk_->Start().longitudeDeg, start.longitudeDeg) || !same(walk_->BearingDeg(), bearingDeg)) {
    walk_.emplace(start, bearingDeg);
  }
  return *walk_;
}

ELayerResult LayerModels::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                 float elevationDeg, float frequencyMhz) {
  return ELayerAtPoint(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

float LayerModels::ESecantAt(float elevationDeg) { return ESecant(elevationDeg); }

F2Result LayerModels::F2Layer(const F2Inputs& inputs) { return F2AtControlPoint(inputs); }

}  // namespace hopwise
