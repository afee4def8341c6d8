#pragma once
// The zone method on the console: its reasoning as the operator reads it, the screen pauses, and the run as the
// path-prediction dialogue starts it.
#include <functional>
#include <string>

#include "console/console.h"
#include "report/records.h"
#include "report/results.h"
#include "zone/zone_observer.h"
#include "zone/zone_prediction.h"

namespace hopwise {

// A line of the zone listing: "ZONETYPE = 1    ZONEDIST = 6000 KM    3 F HOPS" (no hops for a marginal zone).
[[nodiscard]] std::string ZoneListingLine(const ListedZone& zone);

// The reasoning written on the console; with `pauseWhenFull` an attempt that starts below row 17 first waits for a
// key and clears the screen.
class ZoneNarration final : public ZoneObserver {
 public:
  ZoneNarration(Console& console, bool pauseWhenFull) : console_(console), pauseWhenFull_(pauseWhenFull) {}

  void AttemptStarted(float timeUtc) override;
  void MufTooLow() override;
  void EndExamined(PathEnd end, float bearingDeg) override;
  void EndNotPenetrated(PathEnd end, float limitDeg) override;
  void EndPenetrated(PathEnd end, float zenithDeg, float penetrationKm, float elevationDeg) override;
  void EndSkewed(PathEnd end, float skewDeg) override;
  void ZoneListed(const ListedZone& zone) override;
  void RetryingWithoutSkew() override;
  void ModeFound(float minMufMhz, std::string_view modeLabel, float days, float signalDb) override;
  void NoModeFound() override;

 private:
  void Line(const std::string& text);
  Console& console_;
  bool pauseWhenFull_;
};

// What the run decided for the display of the results.
struct ZoneRunOutcome {
  bool pauseWhenFull = false;  // the operator's answer, or true with the skew option (no question asked)
};

// The zone method as the dialogue runs it, on a cleared screen: a path shorter than 8000 km is refused with its
// message and a key wait, then the program restarts (throws RestartRequested); otherwise the pause question
// (not asked with the skew option), the run's header with its wait line, and the run with its reasoning.
ZoneRunOutcome RunZoneOnConsole(Console& console, const ZoneRunInputs& in, const ReportContext& header,
                                ResultStore& store);
// The same with the run itself given: `run` is called with the narration to watch it.
ZoneRunOutcome RunZoneOnConsole(Console& console, const ZoneRunInputs& in, const ReportContext& header,
                                const std::function<void(ZoneObserver&)>& run);

}  // namespace hopwise
