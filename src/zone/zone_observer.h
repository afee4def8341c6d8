#pragma once
// What the zone method tells a viewer of its reasoning while it works through a time step. The engine computes
// the same whoever watches; a run without a viewer passes the null observer.
#include <string_view>

#include "zone/zone_scan.h"

namespace hopwise {

enum class PathEnd { kReceiver, kTransmitter };

class ZoneObserver {
 public:
  virtual ~ZoneObserver() = default;

  // An attempt at the step time (hours UTC, not reduced past 24) begins.
  virtual void AttemptStarted(float timeUtc) = 0;
  // A mid-point of the minimum-hop path leaves no day: the step has no mode.
  virtual void MufTooLow() = 0;
  // An end of the path is examined along its bearing (degrees).
  virtual void EndExamined(PathEnd end, float bearingDeg) = 0;
  // The ray does not get through the E layer near the end below `limitDeg`.
  virtual void EndNotPenetrated(PathEnd end, float limitDeg) = 0;
  // It does: at this solar zenith angle, so many km from the end, at this elevation.
  virtual void EndPenetrated(PathEnd end, float zenithDeg, float penetrationKm, float elevationDeg) = 0;
  // The skew of the end's path (skew option).
  virtual void EndSkewed(PathEnd end, float skewDeg) = 0;
  // A zone of the middle of the path as listed.
  virtual void ZoneListed(const ListedZone& zone) = 0;
  // The skewed attempt failed in the zones; the step is tried again without skew.
  virtual void RetryingWithoutSkew() = 0;
  // The step's mode: the lowest MUF of the control points, its label, days (0..30) and signal (dB over 0.5 uV).
  virtual void ModeFound(float minMufMhz, std::string_view modeLabel, float days, float signalDb) = 0;
  virtual void NoModeFound() = 0;
};

class NullZoneObserver final : public ZoneObserver {
 public:
  void AttemptStarted(float) override {}
  void MufTooLow() override {}
  void EndExamined(PathEnd, float) override {}
  void EndNotPenetrated(PathEnd, float) override {}
  void EndPenetrated(PathEnd, float, float, float) override {}
  void EndSkewed(PathEnd, float) override {}
  void ZoneListed(const ListedZone&) override {}
  void RetryingWithoutSkew() override {}
  void ModeFound(float, std::string_view, float, float) override {}
  void NoModeFound() override {}
};

}  // namespace hopwise
