#pragma once
// Layer models that remember: for the many runs of one path (the bands and hours of a chart, the receivers of a
// map), what does not depend on the frequency (the control points along the path, the zenith angle, foE, foF2,
// local time and height at each of them, and the secants of each elevation) is computed once and handed out
// again. (A ground loss costs less to work out than to look up.) Every figure is bit for bit what the plain models
// give: a value is reused only for inputs that are the same bit for bit.
#include <array>
#include <cstdint>
#include <unordered_map>

#include "raytrace/layer_models.h"

namespace hopwise {

class SharedLayers : public LayerModels {
 public:
  [[nodiscard]] GeoPoint PointAt(const GreatCircleWalk& path, float arcDeg) override;
  [[nodiscard]] ELayerResult ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                    float elevationDeg, float frequencyMhz) override;
  [[nodiscard]] F2Result F2Layer(const F2Inputs& inputs) override;

 private:
  template <std::size_t N>
  struct BitsHash {
    std::size_t operator()(const std::array<std::uint32_t, N>& key) const noexcept {
      std::uint64_t h = 0x9e3779b97f4a7c15ull;
      for (const std::uint32_t word : key) h = (h ^ word) * 0x100000001b3ull + (h >> 29);
      return static_cast<std::size_t>(h);
    }
  };
  template <std::size_t N, typename Value>
  using Memo = std::unordered_map<std::array<std::uint32_t, N>, Value, BitsHash<N>>;

  struct EAtPointValue {
    float raisedHourUtc = 0.0f;
    ELayerResult layer;
  };

  Memo<4, GeoPoint> points_;        // start latitude, longitude, bearing, arc
  Memo<5, EAtPointValue> eLayers_;  // hour, latitude, longitude, declination, sunspot number
  Memo<1, float> eSecants_;         // elevation
  Memo<7, F2Result> f2Layers_;      // point, hour, month, sunspot number, height base, declination
  Memo<2, float> f2Secants_;        // elevation, height
};

}  // namespace hopwise
