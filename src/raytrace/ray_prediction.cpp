#include "raytrace/ray_prediction.h"

#include <cmath>

#include "geo/great_circle.h"
#include "iono/absorption.h"
#include "iono/signal_budget.h"
#include "raytrace/mode_selection.h"

namespace hopwise {
namespace {

constexpr float kHoursPerDay = 24.0f;
constexpr float kShortPathLimitKm = 1750.0f;
constexpr float kSingleEHopHeightKm = 115.0f;
constexpr float kLowBandMhz = 3.5f;
constexpr float kLowBandFloorDeg = 30.0f;
constexpr float kMiddleBandMhz = 7.0f;
constexpr float kMiddleBandFloorDeg = 20.0f;

// Where the search goes next within a step.
enum class Next { kNewHopCount, kCandidate, kNextHalfHop, kHalfHopTest, kDecide, kStepOver };

// The first hop count of a step: the hop plan's minimum, at least 1; past the search bound the step records a
// failed mode at once.
int FirstHopCount(float minFHops) {
  if (!(minFHops >= 1.0f)) return 1;
  if (minFHops > static_cast<float>(kMostHopCount)) return kMostHopCount + 1;
  return static_cast<int>(minFHops);
}

class StepSearch {
 public:
  StepSearch(RayObserver& observer, const RayPredictionInputs& in, RayEngineState& engine, ModeSearch& search,
             ResultStore& store, LayerModels& layers)
      : observer_(observer), in_(in), engine_(engine), s_(search), store_(store), layers_(layers) {}

  // One time step: the step's maximum and time, then candidate after candidate until a decision ends the step.
  void Run() {
    s_.singleEHopTried = false;
    s_.maxElevationDeg =
        StepMaxElevation(in_.run.maxAngleDeg, in_.path.highestOrderElevationDeg, in_.station.frequencyMhz);
    s_.recordedThisStep = false;
    if (s_.timeUtc > kHoursPerDay) {
      engine_.dayWrapped = true;
      s_.timeUtc -= kHoursPerDay;
    }
    s_.hopCount = FirstHopCount(in_.path.minFHops);
    Next next = Next::kNewHopCount;
    while (next != Next::kStepOver) {
      switch (next) {
        case Next::kNewHopCount:
          next = NewHopCount();
          break;
        case Next::kCandidate:
          next = Candidate();
          break;
        case Next::kNextHalfHop:
          s_.halfHopCount -= 1;
          next = HalfHopTest();
          break;
        case Next::kHalfHopTest:
          next = HalfHopTest();
          break;
        case Next::kDecide:
          next = Decide();
          break;
        case Next::kStepOver:
          break;
      }
    }
  }

 private:
  [[nodiscard]] float DistanceKm() const { return in_.path.distanceKm; }
  [[nodiscard]] TraceState& Traced() { return engine_.trace; }

  Next NextHopCount() {
    s_.hopCount += 1;
    return Next::kNewHopCount;
  }

  Next After(TraceOutcome outcome) {
    switch (outcome) {
      case TraceOutcome::kNextHalfHop:
        return Next::kNextHalfHop;
      case TraceOutcome::kNextHopCount:
        return NextHopCount();
      case TraceOutcome::kModeComplete:
      case TraceOutcome::kModeFailed:
        break;
    }
    return Next::kDecide;
  }

  Next TraceThisCandidate() { return After(TraceCandidate(observer_, in_, s_, engine_.trace, layers_)); }

  // A new hop count starts at 2n half hops. Past the search bound the step ends, with a failed row when nothing
  // was recorded yet.
  Next NewHopCount() {
    if (s_.hopCount > kMostHopCount) {
      if (!s_.recordedThisStep) {
        Traced().days = 0.0f;
        RecordCandidate(s_, Traced(), in_.run.BestModeOnly(), store_);
      }
      return Next::kStepOver;
    }
    s_.halfHopCount = 2 * s_.hopCount;
    return Next::kCandidate;
  }

  // The candidate of the current half-hop count: its hop length, arc and elevation; too flat a candidate moves on
  // to the next hop count, too steep a one is recorded as failed without being traced.
  Next Candidate() {
    if (s_.halfHopCount < 2 * s_.hopCount - 1) return NextHopCount();
    const float halfHops = static_cast<float>(s_.halfHopCount);
    s_.hopLengthKm = 2.0f * DistanceKm() / halfHops;
    s_.hopAngleDeg = 2.0f * in_.path.centralAngleDeg / halfHops;
    s_.elevationDeg =
        layers_.HopElevationDeg(s_.hopAngleDeg / 2.0f, kEarthRadiusKm / (in_.path.f2HeightBaseKm + kEarthRadiusKm));
    if (s_.elevationDeg < in_.path.minElevationThresholdDeg) return NextHopCount();
    if (s_.elevationDeg > s_.maxElevationDeg) {
      // Not traced: a failed mode with what the last traced candidate left.
      Traced().days = 0.0f;
      return Next::kDecide;
    }
    return TraceThisCandidate();
  }

  // Below two half hops: the next hop count on long paths; on short paths the single-E-hop candidate, or, once
  // that was made, the last trace resumed at its ground check with no days.
  Next HalfHopTest() {
    if (s_.halfHopCount > 1) return Next::kCandidate;
    if (DistanceKm() >= kShortPathLimitKm) return NextHopCount();
    if (s_.singleEHopTried) {
      const TraceOutcome outcome = ResumeAtGroundCheck(observer_, in_, s_, engine_.trace, layers_);
      // Overshooting again would lead straight back here: the candidate ends as a failed mode instead.
      if (outcome == TraceOutcome::kNextHalfHop) {
        Traced().days = 0.0f;
        return Next::kDecide;
      }
      return After(outcome);
    }
    // One E hop over the whole path, reflected at 115 km: half an F hop of 2D spans the path.
    s_.singleEHopTried = true;
    s_.hopLengthKm = 2.0f * DistanceKm();
    s_.hopAngleDeg = 2.0f * in_.path.centralAngleDeg;
    s_.elevationDeg = layers_.HopElevationDeg(in_.path.centralAngleDeg / 2.0f,
                                              kEarthRadiusKm / (kSingleEHopHeightKm + kEarthRadiusKm));
    return TraceThisCandidate();
  }

  // After a traced or rejected candidate: days reduced and the signal recomputed for a mode with days, the
  // recording, and whether the step goes on.
  Next Decide() {
    TraceState& t = Traced();
    if (t.days > 0.0f) {
      t.days = ReduceDaysForLoss(t.days, t.absorptionDb, t.txEndAngleDeg, t.rxEndAngleDeg);
      t.signalDb = SignalOverHalfMicrovolt(t.signalBudgetDb, in_.station.frequencyMhz);
    }
    RecordCandidate(s_, t, in_.run.BestModeOnly(), store_);
    // A pair of E hops on a short path leads to the single-E-hop candidate (once: the candidate traced after it
    // leaves other counts, so the search cannot come back here at this step).
    if (t.eHops == 2 && t.fHops == 0 && DistanceKm() < kShortPathLimitKm && !s_.singleEHopTried) {
      s_.halfHopCount = 1;
      s_.maxElevationDeg = s_.elevationDeg;
      return Next::kHalfHopTest;
    }
    if (s_.elevationDeg < s_.maxElevationDeg) return NextHopCount();
    return Next::kStepOver;
  }

  RayObserver& observer_;
  const RayPredictionInputs& in_;
  RayEngineState& engine_;
  ModeSearch& s_;
  ResultStore& store_;
  LayerModels& layers_;
};

}  // namespace

void ClearDayWrapped(RayEngineState& engine) { engine.dayWrapped = false; }

float StepMaxElevation(float maxAngleDeg, float highestOrderElevationDeg, float frequencyMhz) {
  if (maxAngleDeg > 0.0f) return maxAngleDeg;
  const float g = highestOrderElevationDeg;
  if (frequencyMhz < kLowBandMhz && g < kLowBandFloorDeg) return kLowBandFloorDeg;
  if (frequencyMhz < kMiddleBandMhz && g < kMiddleBandFloorDeg) return kMiddleBandFloorDeg;
  return g;
}

float RunRayPrediction(RayObserver& observer, const RayPredictionInputs& in, RayEngineState& engine,
                       ResultStore& store) {
  LayerModels layers;
  return RunRayPrediction(observer, in, engine, store, layers);
}

float RunRayPrediction(RayObserver& observer, const RayPredictionInputs& in, RayEngineState& engine, ResultStore& store,
                       LayerModels& layers) {
  const RunOptions& run = in.run;
  float highestElevationDeg =
      StepMaxElevation(run.maxAngleDeg, in.path.highestOrderElevationDeg, in.station.frequencyMhz);
  if (!WindowRuns(run)) return highestElevationDeg;
  ModeSearch search;
  search.timeUtc = run.startHourUtc;
  for (int steps = 0; steps < kMostTimeSteps; ++steps) {
    const float enteredAtUtc = search.timeUtc;
    StepSearch(observer, in, engine, search, store, layers).Run();
    highestElevationDeg = search.maxElevationDeg;
    if (engine.dayWrapped) search.timeUtc += kHoursPerDay;
    search.timeUtc += run.stepHours;
    const bool goesOn = TimeInWindow(search.timeUtc, run);
    // The time must move on in the step's direction: the E layer raising a negative hour by 24 would otherwise
    // send a counting-down window back up for ever.
    const bool movedOn = run.stepHours < 0.0f ? search.timeUtc < enteredAtUtc : search.timeUtc > enteredAtUtc;
    if (!goesOn || !movedOn) break;
  }
  return highestElevationDeg;
}

}  // namespace hopwise
