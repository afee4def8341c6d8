#include "raytrace/layer_models.h"

namespace hopwise {

GeoPoint LayerModels::PointAt(const GreatCircleWalk& path, float arcDeg) { return path.PointAt(arcDeg); }

ELayerResult LayerModels::ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                 float elevationDeg, float frequencyMhz) {
  return ELayerAtPoint(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
}

float LayerModels::ESecantAt(float elevationDeg) { return ESecant(elevationDeg); }

F2Result LayerModels::F2Layer(const F2Inputs& inputs) { return F2AtControlPoint(inputs); }

}  // namespace hopwise
