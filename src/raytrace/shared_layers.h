#pragma once
// Layer models that remember, for the many runs of one path (the bands and hours of a chart): the control points are
// placed once for the whole chart and kept by arc, each with what the F2 model works out there whatever the hour
// (the equator distance, season factors and foF2's latitude factors); at each point the E and F2 layers of the
// latest hour asked for (the zenith angle, foE, foF2, local time and height, which do not depend on the frequency)
// are kept for every band of that hour, with the F2 secant and MUF of the last mode asked for there. What is the same
// every hour is kept for the chart: the ground cell of each point, the candidates' elevations and the modes' budgets
// (by the bits of every input). A worker of a chart takes its hours one after the other, so one hour per
// point is all that is ever asked for again. Every figure is bit for bit what the plain models give: a value is
// reused only for inputs that are the same bit for bit, and any other point is handed to the plain models.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "raytrace/layer_models.h"

namespace hopwise {

class SharedLayers final : public LayerModels {
 public:
  [[nodiscard]] GeoPoint PointAt(GeoPoint start, float bearingDeg, float arcDeg) override;
  // A chart's points are kept for the whole chart, with what is known there: the point asked for is placed (or found)
  // as PointAt places it, so that the layers asked next find its place; nothing is worked out ahead.
  [[nodiscard]] GeoPoint PointAndNextAt(GeoPoint start, float bearingDeg,
                                        const std::array<float, kPointsAhead>& arcsDeg,
                                        LayersAhead /*layerAt*/) override {
    return PointAt(start, bearingDeg, arcsDeg[0]);
  }
  [[nodiscard]] ELayerResult ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                    float elevationDeg, float frequencyMhz) override;
  [[nodiscard]] F2Result F2Layer(const F2Inputs& inputs) override;
  // The point found or placed, and the layer worked out at its place straight away.
  [[nodiscard]] ELayerResult ELayerAhead(GeoPoint start, float bearingDeg,
                                         const std::array<float, kPointsAhead>& arcsDeg, LayersAhead layerAt,
                                         GeoPoint& point, float& hourUtc, float declinationDeg, float sunspotNumber,
                                         float elevationDeg, float frequencyMhz) override;
  [[nodiscard]] F2Result F2LayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                                      LayersAhead layerAt, F2Inputs& inputs) override;
  // The ground cell of a point is looked up once for the chart.
  [[nodiscard]] float GroundLossDb(const GroundMap& map, GeoPoint point, float elevationDeg) override;
  // The candidates' elevations and the modes' budgets are the same every hour (and the elevations every band).
  [[nodiscard]] float HopElevationDeg(float halfArcDeg, float radiusRatio) override;
  [[nodiscard]] float PathBudgetDb(const BudgetInputs& inputs) override;

 private:
  // Figures of a plain function kept by the bits of its N inputs: open addressing, at most half full, started
  // afresh once it holds kMostFigures (a caller with inputs without end).
  template <std::size_t N>
  class KeptFigures {
   public:
    using Key = std::array<std::uint32_t, N>;
    [[nodiscard]] const float* Find(const Key& key) const;
    void Keep(const Key& key, float figure);

   private:
    struct Entry {
      Key key{};
      float figure = 0.0f;
      bool used = false;
    };
    static constexpr std::size_t kFirstEntries = 256;  // about twice the figures of a chart's path
    static constexpr std::size_t kMostFigures = 4096;
    [[nodiscard]] static std::size_t FirstSlot(const Key& key, std::size_t slotCount);
    [[nodiscard]] static bool SameKey(const Key& a, const Key& b);
    void Insert(const Key& key, float figure);
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
  };

  // A point of the walk and what is known there. A figure counts only while its generation is the current one of
  // its layer (0 = never worked out): a new declination, sunspot number, date or height base starts a new one.
  struct Place {
    std::uint32_t arcBits = 0;
    WalkedPoint walked;
    std::uint32_t eGeneration = 0;
    std::uint32_t eHourBits = 0;
    float eRaisedHourUtc = 0.0f;
    ELayerResult e;
    std::uint32_t f2TermsGeneration = 0;
    F2PointTerms f2Terms;
    std::uint32_t f2Generation = 0;
    std::uint32_t f2HourBits = 0;
    F2Result f2;
    // The F2 layer of that hour with the secant and MUF of the last mode asked for (the days wait for the
    // frequency), kept with the elevation, minimum F hops and path length they are of.
    bool f2ModeKept = false;
    std::uint32_t f2ModeElevationBits = 0;
    std::uint32_t f2ModeMinHopsBits = 0;
    std::uint32_t f2ModeDistanceBits = 0;
    F2Result f2Mode;
    std::optional<GroundCell> groundCell;
  };
  // What the E and F2 layers read besides the point and the hour, the same for a whole chart.
  struct EContext {
    std::uint32_t declinationBits = 0;
    std::uint32_t sunspotBits = 0;
  };
  struct F2Context {
    std::uint32_t monthBits = 0;
    std::uint32_t sunspotBits = 0;
    std::uint32_t heightBaseBits = 0;
    std::uint32_t declinationBits = 0;
  };

  // The place of the point `arcDeg` along the walk from `start`, placed now when it is not yet; it becomes the last.
  [[nodiscard, gnu::always_inline]] inline Place& PlaceAt(GeoPoint start, float bearingDeg, float arcDeg);
  // Places a point not placed yet on the walk from `start` (a new walk forgets the old one's places).
  [[gnu::noinline]] Place& PlaceNew(GeoPoint start, float bearingDeg, float arcDeg);
  // The layers at `place`, the place of `point`.
  [[nodiscard, gnu::always_inline]] inline ELayerResult EAtPlace(Place& place, float& hourUtc, GeoPoint point,
                                                                 float declinationDeg, float sunspotNumber,
                                                                 float elevationDeg, float frequencyMhz);
  [[nodiscard, gnu::always_inline]] inline F2Result F2AtPlace(Place& place, const F2Inputs& inputs);
  // The place of the last point placed, when `point` is that point (bit for bit); null otherwise.
  [[nodiscard]] Place* LastPlaceAt(GeoPoint point) {
    if (lastPlace_ == kNoPlace) return nullptr;
    Place& place = places_[lastPlace_];
    return std::bit_cast<std::uint32_t>(place.walked.point.latitudeDeg) ==
                       std::bit_cast<std::uint32_t>(point.latitudeDeg) &&
                   std::bit_cast<std::uint32_t>(place.walked.point.longitudeDeg) ==
                       std::bit_cast<std::uint32_t>(point.longitudeDeg)
               ? &place
               : nullptr;
  }
  void ForgetPlaces();
  // Indexes the place just added, in a larger table when it would be more than half full.
  void Index(std::size_t place);
  void Insert(std::size_t place);

  // A slot of the index by arc: the arc's bits and 1 + the place's index (0 = free), so that a lookup reads the
  // index alone.
  struct Slot {
    std::uint32_t arcBits = 0;
    std::uint32_t place = 0;
  };
  static constexpr std::size_t kNoPlace = ~std::size_t{0};

  std::optional<GreatCircleWalk> walk_;
  std::uint32_t walkLatitudeBits_ = 0;
  std::uint32_t walkLongitudeBits_ = 0;
  std::uint32_t walkBearingBits_ = 0;
  std::vector<Place> places_;
  std::vector<Slot> slots_;  // open addressing by arc, at most half full
  std::size_t lastPlace_ = kNoPlace;
  EContext eContext_;
  std::uint32_t eGeneration_ = 0;
  F2Context f2Context_;
  std::uint32_t f2Generation_ = 0;
  KeptFigures<2> elevations_;
  KeptFigures<9> budgets_;
};

}  // namespace hopwise
