#include "raytrace/hop_tracer.h"

#include <array>
#include <cmath>

#include "geo/great_circle.h"
#include "iono/absorption.h"
#include "iono/antenna_gain.h"
#include "iono/ground_map.h"
#include "iono/mode_label.h"
#include "iono/signal_budget.h"

namespace hopwise {
namespace {

constexpr float kQuarterHop = 0.25f;
constexpr float kEPenetratedUpRatio = 1.05f;    // above it the ray passes the E layer on the way up
constexpr float kEPenetratedDownRatio = 1.05f;  // at or above it the ray passes it on the way down
constexpr float kEReflectsRatio = 0.95f;        // at or below it the E layer reflects the ray going up
constexpr float kCriticalAngleBoundDeg = 20.0f;
constexpr float kShortPathLimitKm = 1750.0f;
constexpr int kMostEHops = 6;
constexpr float kReceiverToleranceKm = 25.0f;
constexpr float kLowestEstimateDb = -10.0f;
constexpr float kEstimateLossPerHopDb = 3.0f;
constexpr float kStartDays = 30.0f;
constexpr float kLeastDays = 1.0f;

enum class Step { kHopStart, kELayerPass, kFLeg, kEHop, kGroundCheck, kFLayerFailure, kComplete, kFailed, kDone };

// One walk of the state machine over the shared records; `outcome` is set when it stops.
class Walk {
 public:
  Walk(RayObserver& observer, const RayPredictionInputs& in, ModeSearch& search, TraceState& trace, LayerModels& layers)
      : observer_(observer), in_(in), search_(search), t_(trace), layers_(layers) {}

  TraceOutcome Run(Step step) {
    while (step != Step::kDone) {
      switch (step) {
        case Step::kHopStart:
          step = HopStart();
          break;
        case Step::kELayerPass:
          step = ELayerPass();
          break;
        case Step::kFLeg:
          step = FLeg();
          break;
        case Step::kEHop:
          step = EHop();
          break;
        case Step::kGroundCheck:
          step = GroundCheck();
          break;
        case Step::kFLayerFailure:
          step = FLayerFailure();
          break;
        case Step::kComplete:
          step = Complete();
          break;
        case Step::kFailed:
          step = Failed();
          break;
        case Step::kDone:
          break;
      }
    }
    return outcome_;
  }

  // CandidateStart: the block, the reset, and the estimate with 3 dB per hop that decides whether to go on.
  Step CandidateStart() {
    observer_.CandidateStarted(search_.timeUtc, search_.elevationDeg);
    t_.position = 0.0f;
    t_.fHops = 0;
    t_.eHops = 0;
    t_.rHops = 0;
    t_.days = kStartDays;
    t_.absorptionDb = 0.0f;
    t_.groundLossDb = 0.0f;
    t_.txEndAngleDeg = 0.0f;
    t_.rxEndAngleDeg = 0.0f;
    t_.modeLabel.assign(1, ' ');  // labels start with a blank
    const float budgetDb = Budget();
    t_.signalBudgetDb = in_.station.txGainDbd - t_.absorptionDb -
                        kEstimateLossPerHopDb * static_cast<float>(search_.hopCount) + budgetDb;
    t_.signalDb = SignalOverHalfMicrovolt(t_.signalBudgetDb, Frequency());
    // An estimate that is not a number counts as too low.
    if (!(t_.signalDb >= kLowestEstimateDb)) {
      observer_.MessageLine("SIGNAL STRENGTH TOO LOW TO CONTINUE THIS MODE");
      return Step::kFailed;
    }
    return Step::kHopStart;
  }

 private:
  [[nodiscard]] float Frequency() const { return in_.station.frequencyMhz; }
  [[nodiscard]] float DistanceKm() const { return in_.path.distanceKm; }
  [[nodiscard]] float Elevation() const { return search_.elevationDeg; }
  [[nodiscard]] int HopCount() const { return search_.hopCount; }
  [[nodiscard]] float HopCountValue() const { return static_cast<float>(search_.hopCount); }

  [[nodiscard]] float Budget() {
    return layers_.PathBudgetDb({t_.fHops, t_.eHops, t_.rHops, HopCount(), in_.path.f2HeightBaseKm, DistanceKm(),
                                 Elevation(), Frequency(), in_.station.txPowerDb});
  }

  // Hops counted so far, E and R hops counting half (a real division).
  [[nodiscard]] float CountedHops() const {
    return static_cast<float>(t_.eHops + t_.rHops) / 2.0f + static_cast<float>(t_.fHops);
  }

  // The arcs of the control point at the current position along the path and of those a quarter and a half hop on:
  // a trace goes on a quarter hop at a time, and the points after it are worked out alongside for the next placings.
  [[nodiscard]] std::array<float, LayerModels::kPointsAhead> ArcsAhead() const {
    std::array<float, LayerModels::kPointsAhead> arcsDeg{t_.position * search_.hopAngleDeg};
    float position = t_.position;
    for (std::size_t i = 1; i < arcsDeg.size(); ++i) {
      position += kQuarterHop;
      arcsDeg[i] = position * search_.hopAngleDeg;
    }
    return arcsDeg;
  }

  // On the way up an E point is followed by the F2 layer (or the ground, when the E layer reflects) and the next E
  // point; on the way down by the ground (or the F2 layer again, after an R hop) and the next hop's E point.
  void EvaluateELayer(bool goingUp) {
    t_.controlPoint.e =
        layers_.ELayerAhead(in_.transmitter, in_.path.txBearingDeg, ArcsAhead(),
                            LayerModels::LayerAt(0) | (goingUp ? LayerModels::LayerAt(1) : 0) | LayerModels::LayerAt(2),
                            t_.controlPoint.point, search_.timeUtc, in_.path.declinationDeg, in_.solar.sunspotNumber,
                            Elevation(), Frequency());
  }

  [[nodiscard]] float Ratio() const { return t_.controlPoint.e.ratio; }
  [[nodiscard]] float FoE() const { return t_.controlPoint.e.foEMhz; }

  float CriticalAngle() {
    NoteCriticalAngle();
    return LatestCriticalAngle();
  }

  // The E critical angle at the current point becomes the latest, worked out only when it is read: for a frequency
  // above 0 it does not depend on the angle before it, which may then be dropped unread; for one of 0 or below it
  // is the angle before it (ECriticalAngle), which is worked out at once.
  void NoteCriticalAngle() {
    if (!(Frequency() > 0.0f)) {
      (void)LatestCriticalAngle();
      return;
    }
    t_.criticalAnglePending = true;
    t_.pendingFrequencyMhz = Frequency();
    t_.pendingFoEMhz = FoE();
  }
  float LatestCriticalAngle() {
    if (t_.criticalAnglePending) {
      t_.criticalAngleDeg = ECriticalAngle(t_.pendingFrequencyMhz, t_.pendingFoEMhz, t_.criticalAngleDeg);
      t_.criticalAnglePending = false;
    }
    return t_.criticalAngleDeg;
  }

  [[nodiscard]] float Absorption(float latitudeDeg, float angleDeg) const {
    return EAbsorptionWithSecant(in_.month, Ratio(), latitudeDeg, Frequency(), FoE(), layers_.ESecantAt(angleDeg));
  }

  void AddGroundLoss() {
    // A ground point that reaches the receiver ends the trace (GroundCheck): nothing is placed after it. The next
    // hop's E point follows, then its F2 point (or the ground after an E hop).
    if (t_.position * search_.hopLengthKm > DistanceKm() - kReceiverToleranceKm) {
      t_.controlPoint.point =
          layers_.PointAt(in_.transmitter, in_.path.txBearingDeg, t_.position * search_.hopAngleDeg);
    } else {
      t_.controlPoint.point = layers_.PointAndNextAt(in_.transmitter, in_.path.txBearingDeg, ArcsAhead(),
                                                     LayerModels::LayerAt(1) | LayerModels::LayerAt(2));
    }
    t_.groundLossDb += layers_.GroundLossDb(in_.groundMap, t_.controlPoint.point, Elevation());
  }

  void Draw(DiagramRow row, std::string_view glyph) { observer_.Glyph(row, glyph); }

  Step Finish(TraceOutcome outcome) {
    outcome_ = outcome;
    return Step::kDone;
  }

  Step HopStart() {
    if (!(t_.days > 0.0f)) {
      observer_.MessageLine("MUF TOO LOW TO CONTINUE THIS PATH.");
      return Step::kFailed;
    }
    t_.position += kQuarterHop;
    Draw(DiagramRow::kGround, "/");
    EvaluateELayer(true);
    Draw(DiagramRow::kELayer, "/");
    const float ratio = Ratio();
    if (ratio > kEPenetratedUpRatio) {
      // Only the single-E-hop candidate has a hop longer than the path; its E layer must reflect.
      if (search_.hopLengthKm > DistanceKm()) {
        observer_.LayerMessage(DiagramRow::kELayer, "FAILURE OF E LAYER REFLECTION, MODE FAILS");
        return Step::kFailed;
      }
      t_.absorptionAngleDeg = Elevation();
      return Step::kELayerPass;
    }
    if (ratio > kEReflectsRatio) {
      if (t_.position != kQuarterHop) {
        observer_.LayerMessage(DiagramRow::kELayer, "E LAYER REFRACTION, MODE FAILS");
        return Finish(TraceOutcome::kNextHopCount);
      }
      const float alpha = CriticalAngle();
      if (alpha < kCriticalAngleBoundDeg) {
        t_.txEndAngleDeg = alpha;
        t_.absorptionAngleDeg = alpha;
        observer_.Note("E LAYER REFRACTION 1ST HOP");
      } else {
        // A steep marginal layer on the first hop is crossed at the candidate's own angle, not at whatever angle
        // an earlier crossing left behind.
        t_.absorptionAngleDeg = Elevation();
      }
      return Step::kELayerPass;
    }
    // The E layer reflects (a ratio that is not a number is taken as reflecting too).
    if (DistanceKm() < kShortPathLimitKm && DistanceKm() > search_.hopLengthKm) {
      return Finish(TraceOutcome::kNextHalfHop);
    }
    Draw(DiagramRow::kELayer, "\\");
    return Step::kEHop;
  }

  Step ELayerPass() {
    Draw(DiagramRow::kFLayer, "/");
    t_.absorptionDb += Absorption(t_.controlPoint.point.latitudeDeg, t_.absorptionAngleDeg);
    return Step::kFLeg;
  }

  Step FLeg() {
    for (;;) {
      t_.position += kQuarterHop;
      // The E point on the way down follows, then (mostly) the ground.
      F2Inputs f2Inputs = F2InputsOnPath(in_.path, GeoPoint{}, search_.timeUtc, in_.fractionalMonth,
                                         in_.solar.sunspotNumber, Elevation(), Frequency());
      t_.controlPoint.f2 = layers_.F2LayerAhead(in_.transmitter, in_.path.txBearingDeg, ArcsAhead(),
                                                LayerModels::LayerAt(0) | LayerModels::LayerAt(1), f2Inputs);
      t_.controlPoint.point = f2Inputs.point;
      const float s = t_.controlPoint.f2.days;
      if (s < t_.days) t_.days = s;
      if (t_.days < kLeastDays) return Step::kFLayerFailure;
      Draw(DiagramRow::kFLayer, "\\");

      t_.position += kQuarterHop;
      EvaluateELayer(false);
      // A ray that passes the layer on the way down never reads the angle.
      NoteCriticalAngle();
      if (Ratio() < kEPenetratedDownRatio && LatestCriticalAngle() > kCriticalAngleBoundDeg) {
        // The top of the E layer turns the ray back up to the F2 layer.
        Draw(DiagramRow::kELayer, "\\/");
        Draw(DiagramRow::kFLayer, "/");
        t_.rHops += 1;
        if (CountedHops() + 1.0f > HopCountValue()) {
          observer_.LayerMessage(DiagramRow::kELayer, "HOP LIMIT EXCEEDED, MODE FAILS");
          return Step::kFLayerFailure;
        }
        AppendHopToModeLabelInPlace(t_.modeLabel, 'R');
        continue;
      }
      if (Ratio() >= kEPenetratedDownRatio) {
        t_.absorptionAngleDeg = Elevation();
      } else {
        // Refracted on the way down: accepted only on the downward crossing of the last hop of an all-F path.
        if (t_.position != HopCountValue() - kQuarterHop) {
          observer_.LayerMessage(DiagramRow::kELayer, "E LAYER REFRACTION, MODE FAILS");
          return Step::kFLayerFailure;
        }
        t_.rxEndAngleDeg = LatestCriticalAngle();
        t_.absorptionAngleDeg = t_.rxEndAngleDeg;
        observer_.Note("E LAYER REFRACTION LAST HOP");
      }
      Draw(DiagramRow::kELayer, "\\");
      Draw(DiagramRow::kGround, "\\");
      const float crossingLatitudeDeg = t_.controlPoint.point.latitudeDeg;
      t_.position += kQuarterHop;
      t_.fHops += 1;
      AppendHopToModeLabelInPlace(t_.modeLabel, 'F');
      t_.absorptionDb += Absorption(crossingLatitudeDeg, t_.absorptionAngleDeg);
      AddGroundLoss();
      return Step::kGroundCheck;
    }
  }

  Step EHop() {
    t_.eHops += 1;
    if (t_.eHops > kMostEHops) {
      observer_.EHopLimitExceeded(t_.eHops - 1);
      return Finish(TraceOutcome::kNextHopCount);
    }
    AppendHopToModeLabelInPlace(t_.modeLabel, 'E');
    // The ray passes the absorbing region on the way up and again on the way down.
    t_.absorptionDb += 2.0f * Absorption(t_.controlPoint.point.latitudeDeg, Elevation());
    Draw(DiagramRow::kGround, "\\");
    t_.position += kQuarterHop;
    if (t_.position * search_.hopLengthKm >= DistanceKm() - kReceiverToleranceKm) return Step::kComplete;
    AddGroundLoss();
    return Step::kGroundCheck;
  }

  Step GroundCheck() {
    const float x = t_.position * search_.hopLengthKm;
    const bool overshot = CountedHops() > HopCountValue() || x > DistanceKm() + kReceiverToleranceKm;
    if (overshot) {
      observer_.LayerMessage(DiagramRow::kELayer, "OVERSHOT RCVR QTH, MODE FAILS");
      return Finish(TraceOutcome::kNextHalfHop);
    }
    return x > DistanceKm() - kReceiverToleranceKm ? Step::kComplete : Step::kHopStart;
  }

  Step FLayerFailure() {
    if (t_.days == 0.0f) {
      observer_.LayerMessage(DiagramRow::kFLayer, "FAILURE OF F LAYER REFLECTION, MODE FAILS");
      const bool firstOrLastHop = t_.position < 1.0f || t_.position > HopCountValue() - 1.0f;
      if (in_.run.BestModeOnly() && firstOrLastHop) search_.maxElevationDeg = Elevation();
    }
    return Finish(TraceOutcome::kNextHalfHop);
  }

  Step Complete() {
    observer_.ModeComplete(t_.modeLabel);
    const StationSetup& station = in_.station;
    const float txAngleDeg = t_.txEndAngleDeg > 0.0f ? t_.txEndAngleDeg : Elevation();
    const float txTotalDb =
        station.txGainDbd + AntennaGain(station.txPolarisation, txAngleDeg, station.txHeightM, Frequency());
    float rxTotalDb = api::kIsotropicReceiveGainDb;
    if (station.rxPolarisation != Polarisation::kIsotropic) {
      const float rxAngleDeg = t_.rxEndAngleDeg > 0.0f ? t_.rxEndAngleDeg : Elevation();
      rxTotalDb = station.rxGainDbd + AntennaGain(station.rxPolarisation, rxAngleDeg, station.rxHeightM, Frequency());
    }
    t_.signalBudgetDb = Budget() - t_.absorptionDb - t_.groundLossDb + txTotalDb + rxTotalDb;
    return Finish(TraceOutcome::kModeComplete);
  }

  Step Failed() {
    t_.days = 0.0f;
    return Finish(TraceOutcome::kModeFailed);
  }

  RayObserver& observer_;
  const RayPredictionInputs& in_;
  ModeSearch& search_;
  TraceState& t_;
  LayerModels& layers_;
  TraceOutcome outcome_ = TraceOutcome::kModeFailed;
};

}  // namespace

TraceOutcome TraceCandidate(RayObserver& observer, const RayPredictionInputs& in, ModeSearch& search, TraceState& trace,
                            LayerModels& layers) {
  Walk walk(observer, in, search, trace, layers);
  return walk.Run(walk.CandidateStart());
}

TraceOutcome ResumeAtGroundCheck(RayObserver& observer, const RayPredictionInputs& in, ModeSearch& search,
                                 TraceState& trace, LayerModels& layers) {
  trace.days = 0.0f;
  Walk walk(observer, in, search, trace, layers);
  return walk.Run(Step::kGroundCheck);
}

}  // namespace hopwise
