#include "dialogue/muf_dialogue.h"

#include <cmath>
#include <string>

#include "dialogue/report_devices.h"
#include "dialogue/screen_sink.h"
#include "console/input.h"
#include "hopwise/bounds.h"
#include "setup/engine_inputs.h"
#include "text/format.h"

namespace hopwise {

namespace {

// A typed distance is a great-circle path: the whole circle at most. Far beyond it the F2 MUF of the hop grows
// past single precision.
constexpr float kLongestPathKm = kEarthCircumferenceKm;
constexpr float kHoursPerDay = 24.0f;

// Asks for the hourly table or the per-hop listing; only "1" or "2" exactly, as typed, is taken.
bool AskHourlyTable(Console& console) {
  for (;;) {
    console.Write("ENTER YOUR CHOICE (1 OR 2) ");
    const std::string reply = console.ReadLine();
    console.EndLine();
    if (reply == "1") return true;
    if (reply == "2") return false;
  }
}

ChannelKind AskScreenOrPrinter(Console& console) {
  for (;;) {
    const std::string reply =
        UpperCase(AskText(console, "DO YOU WISH TO DISPLAY THE MUF ON THE SCREEN OR PRINTER (S/P)? ", kPlainPrompt));
    if (reply == "S") return ChannelKind::kScreen;
    if (reply == "P") return ChannelKind::kPrinter;
  }
}

void ShowHourlyTable(Console& console, MufTablesRecords& records, const ChannelSettings& settings,
                     const ReportDeviceOpener& open) {
  const ChannelKind kind = AskScreenOrPrinter(console);
  const std::unique_ptr<ReportSink> sink = open(console, kind, settings);
  OutputChannel channel(*sink);

  const ReportContext context = MufReportContextOf(records.setUp);
  records.mufTable = ComputeHourlyMufTable(MufInputsOf(records.setUp));
  WriteHourlyMufReport(channel, context, records.mufTable);

  ScreenSink screen(console);
  ShowGoOnPrompt(screen);
  console.WaitKey();
  channel.Close();
}

// A CHANGE question: only "Y" or "y" changes the value.
bool AskChange(Console& console, std::string_view prompt) {
  const std::string reply = AskText(console, prompt, kPlainPrompt);
  return reply == "Y" || reply == "y";
}

// A number that must be above 0 (and finite, and at most `highest`); anything else is asked again.
float AskPositive(Console& console, std::string_view prompt, PromptStyle style, float highest) {
  for (;;) {
    const float value = AskNumber(console, prompt, style);
    if (std::isfinite(value) && value > 0.0f && value <= highest) return value;
  }
}

void ShowHopListing(Console& console, MufTablesRecords& records) {
  PathGeometry& path = records.setUp.path;
  console.Clear();
  console.Write("BEARING IS" + FreeFormat(RoundHalfEven(path.txBearingDeg)) + "DEGREES");
  console.EndLine();
  if (AskChange(console, "CHANGE BEARING (Y/N)? ")) {
    path.txBearingDeg = AskNumber(console, "ENTER BEARING IN DEGREES FROM TRANSMITTER", kQuestionPrompt);
  }
  console.EndLine();

  console.Write("PATH DISTANCE IS" + FreeFormat(RoundHalfEven(path.distanceKm)) + "KM");
  console.EndLine();
  if (AskChange(console, "CHANGE PATH DISTANCE (Y/N)? ")) {
    // A path of no length has no hops to list.
    path.distanceKm = AskPositive(console, "ENTER PATH DISTANCE IN KM ", kPlainPrompt, kLongestPathKm);
    path.centralAngleDeg = path.distanceKm / kKmPerDegree;
    PlanHops(records.setUp);
  }
  console.EndLine();

  console.Write("MINIMUM NUMBER OF HOPS FOR PURE F MODE IS" + FreeFormat(path.minFHops));
  console.EndLine();
  float hopCount = path.minFHops;
  if (AskChange(console, "CHANGE NUMBER OF HOPS (Y/N)? ")) {
    // The hop arc and length divide by the count, so it must be above 0.
    hopCount = AskPositive(console, "ENTER NUMBER OF HOPS ", kPlainPrompt, api::kMostListedHops);
  }
  console.EndLine();

  console.Write("MIN ANGLE FOR PURE F HOP MODE IS " + FormatPicture("##.#", path.minHopElevationDeg) + " DEGREES");
  console.EndLine();
  float angleDeg = path.minHopElevationDeg;
  if (AskChange(console, "CHANGE ANGLE (Y/N)? ")) angleDeg = AskNumber(console, "ENTER ANGLE ", kPlainPrompt);
  console.EndLine();

  float timeUtc = 0.0f;
  do {
    timeUtc = AskNumber(console, "ENTER TIME IN UTC (0-24) ", kPlainPrompt);
  } while (!(timeUtc >= 0.0f && timeUtc <= kHoursPerDay));

  console.EndLine();
  console.Write(HopMufNoteLine(angleDeg));
  console.EndLine();

  const HopMufListing listing = ComputeHopMufs(MufInputsOf(records.setUp), hopCount, angleDeg, timeUtc);
  path.hopArcDeg = listing.hopArcDeg;
  path.hopLengthKm = listing.hopLengthKm;
  for (const HopMufRow& row : listing.rows) {
    console.Write(HopMufLine(row));
    console.EndLine();
  }

  console.EndLine();
  console.Write("PRESS ANY KEY TO CONTINUE");
  console.EndLine();
  console.WaitKey();
}

}  // namespace

void ShowMufTables(Console& console, MufTablesRecords records, const ChannelSettings& settings,
                   const ReportDeviceOpener& open) {
  console.Clear();
  console.Write("DO YOU WISH THE LUF & MUF FOR EACH HOUR FOR THE OVERALL PATH (1),");
  console.EndLine();
  console.Write("  OR THE MUF FOR EACH HOP ALONG THE PATH AT A SPECIFIC TIME  (2)?");
  console.EndLine();
  if (AskHourlyTable(console)) {
    ShowHourlyTable(console, records, settings, open);
  } else {
    ShowHopListing(console, records);
  }
}

}  // namespace hopwise
