/*
 * Runs the zone method on the console and turns each event of the run into text as it happens. The
 * overload taking a ResultStore wraps the prediction in a callback and hands it to the other
 * overload, which checks the path length, settles the pause choice, prints the header and only
 * then calls the run with a ZoneNarration. The pause choice goes both to the narration and back to
 * the caller. Some events leave their row open, so the next message continues it.
 */
#include "dialogue/zone_narration.h"

#include "dialogue/screen_sink.h"
#include "console/input.h"
#include "platform/failure.h"
#include "report/output_channel.h"
#include "report/report_header.h"
#include "text/format.h"

namespace hopwise {
namespace {

// The reasoning pauses (when asked to) at the start of an attempt once the cursor is past this screen row.
constexpr int kLastRowBeforePause = 17;
constexpr int kPausePromptRow = 24;
constexpr int kPausePromptColumn = 30;
constexpr float kPercent = 100.0f;
constexpr float kFullMonthDays = 30.0f;

constexpr const char* kPauseQuestion = "DO YOU WISH THE SCREEN PATH DISPLAY TO STOP WHEN THE SCREEN IS FULL? (Y/N) ";

const char* EndName(PathEnd end) { return end == PathEnd::kReceiver ? "RCVR" : "XMTR"; }

}  // namespace

std::string ZoneListingLine(const ListedZone& listed) {
  const Zone& zone = listed.zone;
  std::string line =
      "ZONETYPE =" + FreeFormat(static_cast<int>(zone.type)) + "   ZONEDIST =" + FreeFormat(zone.lengthKm) + "KM";
  if (zone.type == ZoneType::kPenetrated) line += "   " + FreeFormat(listed.hops) + "F HOPS";
  if (zone.type == ZoneType::kReflected) line += "   " + FreeFormat(listed.hops) + "R HOPS";
  return line;
}

void ZoneNarration::Line(const std::string& text) {
  console_.Write(text);
  console_.EndLine();
}

void ZoneNarration::AttemptStarted(float timeUtc) {
  // Tested only here, so an attempt is never interrupted midway. Row 17 still goes on without a
  // wait; row 18 waits, and the clear then gives the attempt an empty screen.
  if (console_.Row() > kLastRowBeforePause && pauseWhenFull_) {
    console_.Locate(kPausePromptRow, kPausePromptColumn);
    console_.Write("PRESS ANY KEY TO CONTINUE");
    console_.WaitKey();
    console_.Clear();
  }
  // Ends a row that MufTooLow or EndExamined may have left open, so the time starts on its own
  // line.
  console_.EndLine();
  Line("TIME IS" + FreeFormat(timeUtc));
}

void ZoneNarration::MufTooLow() { console_.Write("MUF TOO LOW, "); }

void ZoneNarration::EndExamined(PathEnd, float bearingDeg) {
  // No line end here: the next message for this path end continues on the same row.
  console_.Write("BEARING=" + FormatPicture("###", bearingDeg) + " ");
}

void ZoneNarration::EndNotPenetrated(PathEnd end, float limitDeg) {
  Line("FAILURE TO PENETRATE E LAYER BELOW" + FreeFormat(limitDeg) + "DEGREES AT " + EndName(end) + " END");
}

void ZoneNarration::EndPenetrated(PathEnd end, float zenithDeg, float penetrationKm, float elevationDeg) {
  Line(" SOLAR ANGLE=" + FormatPicture("###", zenithDeg) + "  E LAYER PENETRATED" + FreeFormat(penetrationKm) +
       "KM FROM " + EndName(end) + " AT " + FormatPicture("##", elevationDeg) + " DEG.");
}

void ZoneNarration::EndSkewed(PathEnd, float skewDeg) {
  Line("             SKEW=" + FormatPicture("##", skewDeg) + " DEGREES.");
}

void ZoneNarration::ZoneListed(const ListedZone& zone) { Line(ZoneListingLine(zone)); }

void ZoneNarration::RetryingWithoutSkew() { Line("PATH FAILED WITH SKEW OPTION, RETRYING AT THIS TIME WITH NO SKEW."); }

void ZoneNarration::ModeFound(float minMufMhz, std::string_view modeLabel, float days, float signalDb) {
  // The days are counted out of a 30-day month: 12 days give 12 * 100 / 30 = 40 percent, and 10
  // days give 33.
  Line("    MUF =" + FormatPicture("###.#", minMufMhz) + "    MODE = " + std::string(modeLabel) +
       "    % DAYS =" + FreeFormat(RoundHalfEven(days * kPercent / kFullMonthDays)) +
       "    SIGNAL STRENGTH =" + FormatPicture("###", signalDb));
}

void ZoneNarration::NoModeFound() { Line("NO POSSIBLE MODE FOUND AT THIS TIME"); }

ZoneRunOutcome RunZoneOnConsole(Console& console, const ZoneRunInputs& in, const ReportContext& header,
                                ResultStore& store) {
  // The prediction's return value is dropped. Capturing by reference is enough because the
  // callback runs before this call returns.
  return RunZoneOnConsole(console, in, header,
                          [&](ZoneObserver& narration) { (void)RunZonePrediction(narration, in, store); });
}

ZoneRunOutcome RunZoneOnConsole(Console& console, const ZoneRunInputs& in, const ReportContext& header,
                                const std::function<void(ZoneObserver&)>& run) {
  console.Clear();
  // Refused before any question is asked; the throw leaves without calling the run or returning an
  // outcome.
  if (!ZoneMethodApplies(in.path.distanceKm)) {
    console.Write("ZONE METHOD CAN NOT BE USED FOR PATH DISTANCES < 8000 KM");
    console.EndLine();
    console.Write("PRESS ANY KEY TO CONTINUE");
    console.EndLine();
    console.WaitKey();
    throw RestartRequested{};
  }
  ZoneRunOutcome outcome;
  if (in.run.SkewedPaths()) {
    outcome.pauseWhenFull = true;
  } else {
    // Only a lone Y, in either case, turns the pauses on; YES or an empty answer leaves them off.
    outcome.pauseWhenFull = UpperCase(AskText(console, kPauseQuestion, kPlainPrompt)) == "Y";
  }
  console.Clear();
  ScreenSink sink(console);
  OutputChannel screen(sink);
  PrintReportHeader(screen, ReportHeaderVariant::kZoneRunHeader, header);
  ZoneNarration narration(console, outcome.pauseWhenFull);
  run(narration);
  return outcome;
}

}  // namespace hopwise
