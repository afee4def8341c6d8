#pragma once

// The current point under the ray and what the layer models found there.

#include "geo/coordinates.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"

namespace hopwise {

struct ControlPoint {
  GeoPoint point;  // from PointAlongPath (or the E-penetration search)
  F2Result f2;     // from F2AtControlPoint
  ELayerResult e;  // from ELayerAtPoint
};

}  // namespace hopwise
