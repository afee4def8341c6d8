#pragma once
// Layer models that remember: for the many runs of one path (the bands and hours of a chart), what does not depend
// on the frequency (the zenith angle, foE, foF2, local time and height at each control point and hour) is computed
// once and handed out again; the control points themselves and the secants of a candidate's elevation are kept by
// the run's layer models underneath. (A ground loss costs less to work out than to look up.) Every figure is bit for bit what the plain models
// give: a value is reused only for inputs that are the same bit for bit.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "raytrace/layer_models.h"

namespace hopwise {

class SharedLayers : public LayerModels {
 public:
  // The control points and the secants are the run's layer models' own: the points kept by arc for the path's
  // walk, the secants of the last elevation (which stays the same for a whole candidate).
  [[nodiscard]] ELayerResult ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                    float elevationDeg, float frequencyMhz) override;
  [[nodiscard]] F2Result F2Layer(const F2Inputs& inputs) override;

 private:
  // A table of values under keys of N float bit patterns, open addressing with linear probing: no allocation per
  // entry and a lookup of a few compares.
  template <std::size_t N, typename Value>
  class Memo {
   public:
    using Key = std::array<std::uint32_t, N>;
    // The value under `key`, and whether it was added just now (then the caller fills it in). The pointer holds
    // until the next FindOrAdd on this table.
    std::pair<Value*, bool> FindOrAdd(const Key& key) {
      if (2 * (used_ + 1) > slots_.size()) Grow();
      for (std::size_t i = Hash(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[i];
        if (!slot.used) {
          slot.used = true;
          slot.key = key;
          ++used_;
          return {&slot.value, true};
        }
        if (SameKey(slot.key, key)) return {&slot.value, false};
      }
    }

   private:
    struct Slot {
      Key key{};
      Value value{};
      bool used = false;
    };
    static bool SameKey(const Key& a, const Key& b) {
      for (std::size_t i = 0; i < N; ++i) {
        if (a[i] != b[i]) return false;
      }
      return true;
    }
    static std::size_t Hash(const Key& key) {
      std::uint64_t h = 0x9e3779b97f4a7c15ull;
      for (const std::uint32_t word : key) h = (h ^ word) * 0xff51afd7ed558ccdull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
    void Grow() {
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
      used_ = 0;
      for (Slot& slot : old) {
        if (slot.used) *FindOrAdd(slot.key).first = slot.value;
      }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };

  struct EAtPointValue {
    float raisedHourUtc = 0.0f;
    ELayerResult layer;
  };

  Memo<5, EAtPointValue> eLayers_;  // hour, latitude, longitude, declination, sunspot number
  Memo<7, F2Result> f2Layers_;      // point, hour, month, sunspot number, height base, declination
};

}  // namespace hopwise
