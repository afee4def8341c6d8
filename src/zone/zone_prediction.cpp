#include "zone/zone_prediction.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geo/hop_plan.h"
#include "iono/absorption.h"
#include "iono/antenna_gain.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"
#include "iono/signal_budget.h"
#include "raytrace/mode_selection.h"
#include "raytrace/ray_records.h"
#include "text/format.h"
#include "zone/end_angles.h"
#include "zone/zone_scan.h"

namespace hopwise {
namespace {

constexpr float kLowFrequencyMhz = 2.0f;
constexpr float kLowFrequencyEndAngleLimitDeg = 50.0f;  // highest acceptable end angle below 2 MHz
constexpr float kEndAngleLimitDeg = 20.0f;              // and from 2 MHz on
constexpr float kFHopAbsorptionDb = 2.0f;
constexpr float kRHopAbsorptionDb = 1.0f;
constexpr float kFullMonthDays = 30.0f;
constexpr float kStartMinMufMhz = 100.0f;
// The hop plan never plans more hops than this; a count beyond it is held there.
constexpr int kMostMinFHops = 1000;

// The working record of a run. The skews, the path angle and the signal stay from step to step until they are
// found again; everything else is set afresh at each attempt.
struct ZoneRun {
  float timeUtc = 0.0f;  // not reduced past 24
  bool skewOption = false;
  bool skewDisabled = false;  // for the rest of this step, after a skewed attempt failed in the zones
  float days = kFullMonthDays;
  float minMufMhz = kStartMinMufMhz;
  float absorptionDb = 0.0f;
  float groundLossDb = 0.0f;
  int fHops = 0;
  int rHops = 0;
  std::string modeLabel;
  float txEndAngleDeg = 0.0f;
  float rxEndAngleDeg = 0.0f;
  float txPenetrationKm = 0.0f;
  float rxPenetrationKm = 0.0f;
  float txPenetrationElevationDeg = 0.0f;  // as the E-penetration search found it at the transmitter
  float txSkewDeg = 0.0f;
  float rxSkewDeg = 0.0f;
  float chosenAngleDeg = 0.0f;
  float signalDb = 0.0f;
};

enum class AttemptEnd { kResult, kRetryWithoutSkew };

bool SkewActive(const ZoneRun& run) { return run.skewOption && !run.skewDisabled; }

// The minimum number of F hops as a whole count of at least one.
int MinimumHops(float minFHops) {
  if (!(minFHops >= 1.0f)) return 1;
  if (minFHops >= static_cast<float>(kMostMinFHops)) return kMostMinFHops;
  return static_cast<int>(minFHops);
}

// B: the attempt's announcement and the reset of its values.
void StartAttempt(ZoneObserver& observer, ZoneRun& run) {
  observer.AttemptStarted(run.timeUtc);
  run.modeLabel.clear();
  run.absorptionDb = 0.0f;
  run.groundLossDb = 0.0f;
  run.fHops = 0;
  run.rHops = 0;
  run.days = kFullMonthDays;
  run.minMufMhz = kStartMinMufMhz;
  run.txEndAngleDeg = 0.0f;
  run.rxEndAngleDeg = 0.0f;
}

// C: the F2 layer at the mid-points of the minimum-hop path; false (after "MUF TOO LOW, ") when one of them
// leaves no day.
bool TestF2ControlPoints(ZoneObserver& observer, const ZoneRunInputs& in, ZoneRun& run) {
  const int hops = MinimumHops(in.path.minFHops);
  const float hopArcDeg = in.path.distanceKm / (static_cast<float>(hops) * kHopKmPerDegree);
  for (int i = 0; i < hops; ++i) {
    const float k = static_cast<float>(i) + 0.5f;
    const F2Result point = F2AtControlPoint(F2InputsOnPath(
        in.path, PointAlongPath(k * hopArcDeg, in.path.txBearingDeg, in.transmitter), run.timeUtc, in.fractionalMonth,
        in.solar.sunspotNumber, in.path.minHopElevationDeg, in.station.frequencyMhz));
    run.minMufMhz = std::min(run.minMufMhz, point.mufMhz);
    run.days = std::min(run.days, point.days);
  }
  if (run.days == 0.0f) {
    observer.MufTooLow();
    return false;
  }
  return true;
}

// D: where the E layer is penetrated near one end, its skew with the skew option, and the absorption there.
// An end that is not penetrated below the limit angle leaves no day.
void ExamineEnd(ZoneObserver& observer, const ZoneRunInputs& in, ZoneRun& run, PathEnd end) {
  const bool atReceiver = end == PathEnd::kReceiver;
  const GeoPoint position = atReceiver ? in.receiver : in.transmitter;
  const float bearingDeg = atReceiver ? in.path.rxBearingDeg : in.path.txBearingDeg;
  const float frequencyMhz = in.station.frequencyMhz;
  const float sunspotNumber = in.solar.sunspotNumber;

  observer.EndExamined(end, bearingDeg);
  float hourUtc = run.timeUtc;  // the E model raises a negative hour in this copy, not the step's time
  const EPenetration found =
      FindEPenetration(bearingDeg, hourUtc, frequencyMhz, sunspotNumber, in.path.declinationDeg, position);
  const float limitDeg = frequencyMhz < kLowFrequencyMhz ? kLowFrequencyEndAngleLimitDeg : kEndAngleLimitDeg;
  if (!(found.elevationDeg <= limitDeg)) {
    run.days = 0.0f;
    observer.EndNotPenetrated(end, limitDeg);
    return;
  }
  observer.EndPenetrated(end, found.zenithDeg, found.penetrationKm, found.elevationDeg);

  float foEMhz = found.foEMhz;
  if (SkewActive(run)) {
    const SkewResult skew =
        SkewAngle(hourUtc, frequencyMhz, sunspotNumber, in.path.declinationDeg, position, found.zenithDeg);
    observer.EndSkewed(end, skew.skewDeg);
    (atReceiver ? run.rxSkewDeg : run.txSkewDeg) = skew.skewDeg;
    // The absorption is charged with the foE over the end point that the skew search saw last.
    if (skew.layerEvaluated) foEMhz = skew.foEMhz;
  }
  if (atReceiver) {
    run.rxEndAngleDeg = found.elevationDeg;
    run.rxPenetrationKm = found.penetrationKm;
  } else {
    run.txEndAngleDeg = found.elevationDeg;
    run.txPenetrationKm = found.penetrationKm;
    run.txPenetrationElevationDeg = found.elevationDeg;
  }
  run.absorptionDb +=
      EAbsorption(in.month, found.ratio, found.point.latitudeDeg, frequencyMhz, foEMhz, found.elevationDeg);
}

// E: the path angle from the end angles, with the refraction loss of any end-angle excess.
void CombineAngles(const ZoneRunInputs& in, ZoneRun& run) {
  const AngleCombination combined =
      CombineEndAngles(EndAngles{run.txEndAngleDeg, run.rxEndAngleDeg, run.txPenetrationKm, run.rxPenetrationKm},
                       SkewActive(run), run.txSkewDeg, run.rxSkewDeg);
  run.chosenAngleDeg = combined.chosenAngleDeg;
  run.txEndAngleDeg = combined.ends.txEndAngleDeg;
  run.rxEndAngleDeg = combined.ends.rxEndAngleDeg;
  run.txPenetrationKm = combined.ends.txPenetrationKm;
  run.rxPenetrationKm = combined.ends.rxPenetrationKm;
  if (combined.txExtraAngleDeg > 0.0f || combined.rxExtraAngleDeg > 0.0f) {
    run.absorptionDb += ERefractionLoss(in.station.frequencyMhz, combined.txExtraAngleDeg, combined.rxExtraAngleDeg);
  }
}

// F and G: the zones of the path at the path angle, listed with their hops; a marginal zone too long leaves no
// day.
void ScanAndListZones(ZoneObserver& observer, const ZoneRunInputs& in, ZoneRun& run) {
  const std::int32_t rHopKm = RHopLength(in.solar.sunspotNumber, run.chosenAngleDeg);
  ZoneScanInputs scan;
  scan.hourUtc = run.timeUtc;
  scan.transmitter = in.transmitter;
  scan.txBearingDeg = in.path.txBearingDeg;
  scan.distanceKm = in.path.distanceKm;
  scan.declinationDeg = in.path.declinationDeg;
  scan.sunspotNumber = in.solar.sunspotNumber;
  scan.elevationDeg = run.chosenAngleDeg;
  scan.frequencyMhz = in.station.frequencyMhz;
  scan.rHopKm = rHopKm;
  scan.txPenetrationKm = run.txPenetrationKm;
  scan.rxPenetrationKm = run.rxPenetrationKm;
  const std::vector<Zone> zones = ScanZones(scan);

  const ZoneListing listing = ListZones(zones, rHopKm, FHopSpanKm(rHopKm), run.txPenetrationKm, run.rxPenetrationKm);
  for (const ListedZone& zone : listing.zones) observer.ZoneListed(zone);
  run.modeLabel += listing.modeLabel;
  run.fHops += listing.fHops;
  run.rHops += listing.rHops;
  run.groundLossDb += listing.groundLossDb;
  if (listing.failed) run.days = 0.0f;
}

// B to H: one attempt of a step. Failures of the F2 control points and of the ends end the step; a failure in
// the zones with the skew active asks for the attempt again without skew.
AttemptEnd RunAttempt(ZoneObserver& observer, const ZoneRunInputs& in, ZoneRun& run) {
  StartAttempt(observer, run);
  if (!TestF2ControlPoints(observer, in, run)) return AttemptEnd::kResult;
  ExamineEnd(observer, in, run, PathEnd::kReceiver);
  ExamineEnd(observer, in, run, PathEnd::kTransmitter);
  if (run.days == 0.0f) return AttemptEnd::kResult;
  CombineAngles(in, run);
  ScanAndListZones(observer, in, run);
  if (SkewActive(run) && run.days == 0.0f) return AttemptEnd::kRetryWithoutSkew;
  return AttemptEnd::kResult;
}

// I: the days reduced for the losses, the signal of the mode, its result line and the step's row.
void FinishStep(ZoneObserver& observer, const ZoneRunInputs& in, ZoneRun& run, ResultStore& store) {
  const StationSetup& station = in.station;
  if (run.days > 0.0f) run.days = ReduceDaysForLoss(run.days, run.absorptionDb, run.txEndAngleDeg, run.rxEndAngleDeg);
  if (!std::isfinite(run.days)) run.days = 0.0f;
  if (run.days > 0.0f) {
    // With no hop counted in the zones the path length is spread over the minimum number of F hops.
    const float budgetDb =
        PathBudget(run.fHops, 0, run.rHops, MinimumHops(in.path.minFHops), in.path.f2HeightBaseKm, in.path.distanceKm,
                   run.txPenetrationElevationDeg, station.frequencyMhz, station.txPowerDb)
            .budgetDb;
    const float txTotalDb = station.txGainDbd + AntennaGain(station.txPolarisation, run.txEndAngleDeg,
                                                            station.txHeightM, station.frequencyMhz);
    const float rxTotalDb = station.rxPolarisation == Polarisation::kIsotropic
                                ? api::kIsotropicReceiveGainDb
                                : station.rxGainDbd + AntennaGain(station.rxPolarisation, run.rxEndAngleDeg,
                                                                  station.rxHeightM, station.frequencyMhz);
    run.absorptionDb +=
        kFHopAbsorptionDb * static_cast<float>(run.fHops) + kRHopAbsorptionDb * static_cast<float>(run.rHops);
    const float totalDb = budgetDb + txTotalDb + rxTotalDb - run.absorptionDb - run.groundLossDb;
    run.signalDb = SignalOverHalfMicrovolt(totalDb, station.frequencyMhz);
    // Gains or losses beyond single precision leave no signal that could be shown: the mode is unusable.
    if (!std::isfinite(run.signalDb)) run.signalDb = kNoModeDb;
    observer.ModeFound(run.minMufMhz, run.modeLabel, run.days, run.signalDb);
  } else {
    observer.NoModeFound();
  }

  ModeResult result;
  result.modeLabel = run.modeLabel;
  result.elevationDeg = run.chosenAngleDeg;
  result.txEndAngleDeg = run.txEndAngleDeg;
  result.rxEndAngleDeg = run.rxEndAngleDeg;
  result.days = run.days;
  result.signalDb = run.signalDb;
  result.rxSkewDeg = run.rxSkewDeg;
  result.txSkewDeg = run.txSkewDeg;
  // The one row of the step, recorded as a step's first mode under the time text of the unreduced time.
  ModeSearch step;
  step.timeUtc = run.timeUtc;
  RecordModeResult(step, std::move(result), true, store);
}

}  // namespace

bool ZoneMethodApplies(float distanceKm) { return distanceKm >= api::kZoneMethodShortestKm; }

ZoneRunResult RunZonePrediction(ZoneObserver& observer, const ZoneRunInputs& in, ResultStore& store) {
  if (!ZoneMethodApplies(in.path.distanceKm)) return ZoneRunResult::kPathTooShort;
  const RunOptions& options = in.run;
  ZoneRun run;
  run.skewOption = options.SkewedPaths();
  run.timeUtc = options.startHourUtc;
  bool inWindow = WindowRuns(options);
  while (inWindow) {
    run.skewDisabled = false;
    while (RunAttempt(observer, in, run) == AttemptEnd::kRetryWithoutSkew) {
      run.skewDisabled = true;
      observer.RetryingWithoutSkew();
    }
    FinishStep(observer, in, run, store);
    const float nextUtc = run.timeUtc + options.stepHours;
    if (nextUtc == run.timeUtc) break;  // the times have grown too large for the step to move them
    run.timeUtc = nextUtc;
    inWindow = TimeInWindow(run.timeUtc, options);
  }
  return ZoneRunResult::kComputed;
}

}  // namespace hopwise
