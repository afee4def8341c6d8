#pragma once
// Shared pieces of the ray-tracing tests: scripted layer models, a small path to trace on, and the screens of a
// transcript.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geo/hop_plan.h"
#include "raytrace/layer_models.h"
#include "raytrace/ray_records.h"

namespace hopwise::testing {

// An E-layer answer with the given ratio f / E MUF and foE (MHz).
inline ELayerResult ELayerWith(float ratio, float foEMhz) {
  ELayerResult e;
  e.foEMhz = foEMhz;
  e.eMufMhz = foEMhz;
  e.ratio = ratio;
  e.zenithDeg = 45.0f;
  return e;
}

// Layers that answer from scripts, call by call; the last answer of each script repeats. Every E-layer point and
// the hours the models were asked with are kept.
class ScriptedLayers : public LayerModels {
 public:
  ScriptedLayers(std::vector<ELayerResult> eAnswers, std::vector<float> f2Days)
      : eAnswers_(std::move(eAnswers)), f2Days_(std::move(f2Days)) {}

  ELayerResult ELayer(float& hourUtc, GeoPoint point, float, float, float, float) override {
    ePoints.push_back(point);
    eHours.push_back(hourUtc);
    const std::size_t i = std::min(eCalls++, eAnswers_.size() - 1);
    return eAnswers_[i];
  }
  ELayerResult ELayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                           LayersAhead layerAt, GeoPoint& point, float& hourUtc, float declinationDeg,
                           float sunspotNumber, float elevationDeg, float frequencyMhz) override {
    point = PointAndNextAt(start, bearingDeg, arcsDeg, layerAt);
    return ELayer(hourUtc, point, declinationDeg, sunspotNumber, elevationDeg, frequencyMhz);
  }
  F2Result F2LayerAhead(GeoPoint start, float bearingDeg, const std::array<float, kPointsAhead>& arcsDeg,
                        LayersAhead layerAt, F2Inputs& inputs) override {
    inputs.point = PointAndNextAt(start, bearingDeg, arcsDeg, layerAt);
    return F2Layer(inputs);
  }
  F2Result F2Layer(const F2Inputs& inputs) override {
    f2Hours.push_back(inputs.hourUtc);
    F2Result r;
    r.days = f2Days_[std::min(f2Calls++, f2Days_.size() - 1)];
    r.mufMhz = 20.0f;
    return r;
  }

  std::vector<GeoPoint> ePoints;
  std::vector<float> eHours;
  std::vector<float> f2Hours;

 private:
  std::vector<ELayerResult> eAnswers_;
  std::vector<float> f2Days_;
  std::size_t eCalls = 0;
  std::size_t f2Calls = 0;
};

// A path along the equator eastwards from (0, 0) of distanceKm, on 14 MHz with isotropic reception, in June at a
// sunspot number of 100, hop-planned as the program does, one step at 12 UTC in best mode.
inline RayPredictionInputs EquatorPath(float distanceKm) {
  RayPredictionInputs in;
  in.path.distanceKm = distanceKm;
  in.path.centralAngleDeg = distanceKm / 111.1f;
  in.path.txBearingDeg = 90.0f;
  in.solar.sunspotNumber = 100.0f;
  in.solar.fluxSfu = 165.0f;
  in.month = 6;
  in.fractionalMonth = 6.5f;
  in.path = PlanPathHops(in.path, PathDirection::kShort, in.solar.sunspotNumber, in.fractionalMonth);
  in.transmitter = GeoPoint{0.0f, 0.0f};
  in.groundMap = BuiltInGroundMap();
  in.station.frequencyMhz = 14.0f;
  in.station.txPolarisation = Polarisation::kHorizontal;
  in.station.txHeightM = 20.0f;
  in.station.txGainDbd = 0.0f;
  in.station.txPowerKw = 1.0f;
  in.station.txPowerDb = 0.0f;
  in.station.rxPolarisation = Polarisation::kIsotropic;
  in.run.startHourUtc = 12.0f;
  in.run.endHourUtc = 12.0f;
  in.run.stepHours = 1.0f;
  in.run.modes = Modes::kBest;
  return in;
}

// The screens of a scripted transcript, each as its lines from row 1 (a form feed line separates them).
inline std::vector<std::vector<std::string>> ScreensOf(const std::string& transcript) {
  std::vector<std::vector<std::string>> screens(1);
  std::istringstream lines(transcript);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "\f") {
      screens.emplace_back();
    } else {
      screens.back().push_back(line);
    }
  }
  return screens;
}

// How many lines of the transcript hold the text.
inline int LinesHolding(const std::string& transcript, const std::string& text) {
  int count = 0;
  std::istringstream lines(transcript);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

// The headings of the diagram blocks in a transcript, in order.
inline std::vector<std::string> HeadingsOf(const std::string& transcript) {
  std::vector<std::string> headings;
  std::istringstream lines(transcript);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("TIME IS", 0) == 0) headings.push_back(line);
  }
  return headings;
}

}  // namespace hopwise::testing
