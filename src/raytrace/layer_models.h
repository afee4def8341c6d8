#pragma once
// The two layer models the hop tracer asks at its control points, and where those points are. A run uses the E and F2
// models of the ionosphere; a test puts scripted layers in their place to lead the tracer down each of its paths.
#include <array>
#include <cstdint>
#include <optional>

#include "geo/coordinates.h"
#include "geo/great_circle.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"
#include "iono/ground_map.h"
#include "iono/signal_budget.h"

namespace hopwise {

class LayerModels {
 public:
  virtual ~LayerModels() = default;

  // The control point `arcDeg` along the great circle from `start` on the initial bearing (PointAlongPath).
  [[nodiscard]] virtual GeoPoint PointAt(GeoPoint start, float bearingDeg, float arcDeg);
  // PointAt(arcsDeg[0]), with the arcs after it those the caller will most likely ask for next, in that order: when
  // the first point is not kept yet, it and the next ones up to the first that is are worked out side by side, which
  // costs little more time than one, and kept for their turn. Bit i of `layerAt` (LayerAt(i)) says that the caller
  // expects to ask a layer at arcsDeg[i], not only the ground: only those points get their zenith angles worked out
  // alongside. A wrong guess costs time only, never a figure.
  static constexpr std::size_t kPointsAhead = 3;
  using LayersAhead = std::uint32_t;
  [[nodiscard]] static constexpr LayersAhead LayerAt(std::size_t i) { return LayersAhead{1} << i; }
  [[nodiscard]] virtual GeoPoint PointAndNextAt(GeoPoint start, float bearingDeg,
                                                const std::array<float, kPointsAhead>& arcsDeg, LayersAhead layerAt);

  // foE, E MUF and ratio f / E MUF at a point for the hour, which is raised by 24 in place when negative.
  [[nodiscard]] virtual ELayerResult ELayer(float& hourUtc, GeoPoint point, float declinationDeg, float sunspotNumber,
                                            float elevationDeg, float frequencyMhz);
  // The control point placed as PointAndNextAt places arcsDeg[0] (written to `point`) and the E layer there (ELayer),
  // or the F2 layer there (F2Layer, for `inputs` with their point set to the one placed), in one call: the tracer's
  // way to ask, one call where it would take two. These call this class's own PointAndNextAt and layers: a subclass
  // that overrides any of those overrides these two as well.
  [[nodiscard]] virtual ELayerResult ELayerAhead(GeoPoint start, float bearingDeg,
                                                 const std::array<float, kPointsAhead>& arcsDeg, LayersAhead layerAt,
                                                 GeoPoint& point, float& hourUtc, float declinationDeg,
                                                 float sunspotNumber, float elevationDeg, float frequencyMhz);
  [[nodiscard]] virtual F2Result F2LayerAhead(GeoPoint start, float bearingDeg,
                                              const std::array<float, kPointsAhead>& arcsDeg, LayersAhead layerAt,
                                              F2Inputs& inputs);
  // The secant at the E-layer height for an elevation (ESecant), for the E MUF and the absorption.
  [[nodiscard]] virtual float ESecantAt(float elevationDeg);
  // The F2 layer at a control point for the hour as given.
  [[nodiscard]] virtual F2Result F2Layer(const F2Inputs& inputs);

  // The loss in dB of a ground reflection at a control point for a ray at elevationDeg (GroundReflectionLoss).
  [[nodiscard]] virtual float GroundLossDb(const GroundMap& map, GeoPoint point, float elevationDeg);
  // The elevation in degrees of a hop of half arc halfArcDeg under a layer at radiusRatio (HopElevationAngle).
  [[nodiscard]] virtual float HopElevationDeg(float halfArcDeg, float radiusRatio);
  // A mode's budget in dB (PathBudget's budgetDb), with the terms of the last distance and the last elevation kept.
  struct BudgetInputs {
    int fHops = 0;
    int eHops = 0;
    int rHops = 0;
    int candidateHops = 0;
    float reflectionHeightKm = 0.0f;
    float distanceKm = 0.0f;
    float elevationDeg = 0.0f;
    float frequencyMhz = 0.0f;
    float txPowerDb = 0.0f;
  };
  [[nodiscard]] virtual float PathBudgetDb(const BudgetInputs& inputs);

 protected:
  // The great circle of the last PointAt, kept while the start and bearing stay the same (as they do for a path).
  [[nodiscard]] const GreatCircleWalk& WalkFrom(GeoPoint start, float bearingDeg);

  // What the models work out again and again with the same inputs, kept with the inputs they were worked out for
  // (compared bit for bit), so that every figure is what the plain models give: the sine and cosine of the latitude
  // of the last point placed (the zenith angle there wants them too), of the declination, the date's F2 terms, and
  // the secants of the last elevation (and F2 height) asked for, which stay the same for a whole candidate.
  [[nodiscard]] SineCosine LatitudeTrig(float latitudeDeg) const;
  [[nodiscard]] SineCosine DeclinationTrig(float declinationDeg);
  [[nodiscard]] const F2DateTerms& DateTerms(float fractionalMonth, float sunspotNumber);
  [[nodiscard]] float ESecantOf(float elevationDeg);
  [[nodiscard]] float F2SecantOf(float elevationDeg, float f2HeightKm);

 private:
  // The points of the current walk placed so far, by their arcs (compared bit for bit): a receiver's candidates
  // come back to the same arcs at every step of a run (every hour of a map) and now and then within one. Open
  // addressing over kPointSlots slots, forgotten all at once (a new generation) for a new walk or when half of
  // them are taken.
  static constexpr int kPointSlotBits = 8;
  static constexpr std::size_t kPointSlots = std::size_t{1} << kPointSlotBits;
  // The solar zenith angle at a point (SolarZenithAngleOfTrig) for the hour and declination it was worked out for.
  struct KeptZenith {
    std::uint32_t hourBits = 0;
    std::uint32_t declinationBits = 0;
    float zenithDeg = 0.0f;
    std::uint32_t kept = 0;  // 1 when worked out (a whole word, so that the record is copied in whole words)
  };
  struct PointSlot {
    std::uint32_t arcBits = 0;
    std::uint32_t generation = 0;  // taken in the generation of that number
    WalkedPoint point;
    KeptZenith zenith;
  };
  [[nodiscard]] static std::size_t SlotOf(std::uint32_t arcBits);
  // The slot that holds the arc's point, or the free slot where it goes.
  [[nodiscard]] std::size_t SlotFor(std::uint32_t arcBits) const;
  // Keeps a point just worked out in the free slot `slot` found for it.
  void Keep(std::size_t slot, std::uint32_t arcBits, const WalkedPoint& point, const KeptZenith& zenith);
  // The zenith angles of points just worked out, for the hour and declination last asked for (none before any),
  // side by side: each is a long chain of dependent functions, and the layers ask for them one after the other.
  template <std::size_t N>
  void ZenithsAhead(const std::array<WalkedPoint, N>& points, std::size_t count, LayersAhead layerAt,
                    std::array<KeptZenith, N>& out);
  // The zenith angle at `point` for the hour and declination: the one kept with the last point placed when that is
  // the point and it was worked out for the same hour and declination, else worked out now. Notes them as the last
  // asked for.
  [[nodiscard]] float ZenithAt(float hourUtc, GeoPoint point, float declinationDeg);
  void ForgetPoints();
  // ELayer's and F2Layer's work, written once for them and for the calls that place the point first.
  [[nodiscard, gnu::always_inline]] inline ELayerResult ELayerHere(float& hourUtc, GeoPoint point, float declinationDeg,
                                                                   float sunspotNumber, float elevationDeg,
                                                                   float frequencyMhz);
  [[nodiscard, gnu::always_inline]] inline F2Result F2LayerHere(const F2Inputs& inputs);

  std::optional<GreatCircleWalk> walk_;
  std::optional<PointTrig> walkStart_;  // the start of the last walk, with its latitude's sine and cosine
  std::array<PointSlot, kPointSlots> points_{};
  std::size_t pointsUsed_ = 0;
  std::uint32_t generation_ = 1;
  std::optional<WalkedPoint> lastPoint_;
  KeptZenith lastZenith_;            // of lastPoint_
  std::optional<float> sunHourUtc_;  // the hour and declination of the last zenith angle asked for
  float sunDeclinationDeg_ = 0.0f;
  std::optional<float> declinationDeg_;
  SineCosine declination_;
  std::optional<float> fractionalMonth_;
  float dateSunspotNumber_ = 0.0f;
  F2DateTerms dateTerms_;
  // The path budget's terms of the distance (the same for a whole run) and of the elevation (for a candidate, whose
  // budget is asked at its start and at its end).
  std::optional<float> budgetDistanceKm_;
  BudgetDistanceTerms budgetDistance_;
  std::optional<float> budgetElevationDeg_;
  BudgetElevationTerms budgetElevation_;
  std::optional<float> eSecantElevationDeg_;
  float eSecant_ = 0.0f;
  std::optional<float> f2SecantElevationDeg_;
  float f2SecantHeightKm_ = 0.0f;
  float f2Secant_ = 0.0f;
};

}  // namespace hopwise
