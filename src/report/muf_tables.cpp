#include "report/muf_tables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/format.h"
#include "console/input.h"
#include "geo/hop_plan.h"
#include "iono/e_layer.h"
#include "iono/f2_layer.h"
#include "report/report_header.h"

namespace hopwise {
namespace {

constexpr float kMufCapMhz = 100.0f;
constexpr float kKmPerDegree = 111.1f;  // path arc of a typed distance
// A typed distance is a great-circle path: the whole circle at most. Far beyond it the F2 MUF of the hop grows
// past single precision.
constexpr float kLongestPathKm = 40074.0f;
constexpr float kListingKmPerDegree = 111.111f;  // hop arc of the per-hop listing
constexpr float kHoursPerDay = 24.0f;
constexpr int kHoursInTable = 24;
// Screen lines of the hourly table: the row written on the paging line waits for a key behind the prompt line.
constexpr int kPagingRow = 20;
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 56;
constexpr const char* kGoOnPrompt = "PRESS ANY KEY TO GO ON";
constexpr int kGoOnPromptBlanks = 23;
// Columns of the hourly table.
constexpr int kHourColumn = 16;
constexpr int kLufColumn = 34;
constexpr int kMufColumn = 50;

GeoPoint PointAtArc(const MufPathInputs& in, float arcDeg) {
  return PointAlongPath(arcDeg, in.path.txBearingDeg, in.transmitter);
}

F2Result F2AtArc(const MufPathInputs& in, float arcDeg, float hourUtc, float elevationDeg) {
  F2Inputs f2;
  f2.point = PointAtArc(in, arcDeg);
  f2.hourUtc = hourUtc;
  f2.fractionalMonth = in.fractionalMonth;
  f2.sunspotNumber = in.sunspotNumber;
  f2.elevationDeg = elevationDeg;
  f2.frequencyMhz = in.frequencyMhz;
  f2.pathDistanceKm = in.path.distanceKm;
  f2.minFHops = in.path.minFHops;
  f2.f2HeightBaseKm = in.path.f2HeightBaseKm;
  f2.declinationDeg = in.path.declinationDeg;
  return F2AtControlPoint(f2);
}

// The E model may raise a negative hour by a day; the caller's hour keeps the raised value.
ELayerResult EAtArc(const MufPathInputs& in, float arcDeg, float& hourUtc, float elevationDeg) {
  return ELayerAtPoint(hourUtc, PointAtArc(in, arcDeg), in.path.declinationDeg, in.sunspotNumber, elevationDeg,
                       in.frequencyMhz);
}

// The hop counts the loops walk: a non-finite count walks nothing, a huge one at most kMaxListedHops hops.
float BoundedHops(float hops) { return std::isfinite(hops) ? std::min(hops, kMaxListedHops) : 0.0f; }

}  // namespace

HourlyMufTable ComputeHourlyMufTable(const MufPathInputs& in) {
  HourlyMufTable table;
  const float hops = BoundedHops(in.path.minFHops);
  const float hopArcDeg = in.path.hopArcDeg;
  const float elevationDeg = in.path.minHopElevationDeg;
  for (int hour = 0; hour < kHoursInTable; ++hour) {
    const auto index = static_cast<std::size_t>(hour);
    float hourUtc = static_cast<float>(hour);
    float muf = kMufCapMhz;
    for (float k = 0.5f; k <= hops - 0.5f; k += 1.0f) {
      const F2Result f2 = F2AtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (muf > f2.mufMhz) muf = f2.mufMhz;
    }
    float luf = 0.0f;
    for (float k = 0.25f; k <= hops - 0.75f; k += 1.0f) {
      const ELayerResult e = EAtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (luf < e.eMufMhz) luf = e.eMufMhz;
    }
    for (float k = 0.75f; k <= hops - 0.25f; k += 1.0f) {
      const ELayerResult e = EAtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (luf < e.eMufMhz) luf = e.eMufMhz;
    }
    table.mufMhz[index] = muf;
    table.lufMhz[index] = luf;
  }
  return table;
}

HopMufListing ComputeHopMufs(const MufPathInputs& in, float hopCount, float elevationDeg, float timeUtc) {
  HopMufListing listing;
  const float hops = BoundedHops(hopCount);
  if (!(hops > 0.0f)) return listing;
  const float distanceKm = in.path.distanceKm;
  listing.hopArcDeg = distanceKm / (hops * kListingKmPerDegree);
  listing.hopLengthKm = distanceKm / hops;
  float hourUtc = timeUtc;
  for (float k = 0.5f; k <= hops - 0.5f; k += 1.0f) {
    const float arcDeg = k * listing.hopArcDeg;
    const F2Result f2 = F2AtArc(in, arcDeg, hourUtc, elevationDeg);
    const ELayerResult e = EAtArc(in, arcDeg, hourUtc, elevationDeg);
    listing.rows.push_back(HopMufRow{k + 0.5f, k * listing.hopLengthKm, f2.mufMhz, f2.f2HeightKm, e.eMufMhz});
  }
  return listing;
}

namespace {

MufPathInputs ModelInputs(const MufTablesRecords& records) {
  MufPathInputs in;
  in.transmitter = GeoPoint{records.transmitter.latitudeDeg, records.transmitter.longitudeDeg};
  in.path = records.path;
  in.fractionalMonth = records.date.fractionalMonth;
  in.sunspotNumber = records.solar.sunspotNumber;
  in.frequencyMhz = records.station.frequencyMhz;
  return in;
}

void WriteAt(OutputChannel& channel, int column, std::string_view text) {
  channel.ToColumn(column);
  channel.WriteText(text);
}

void ShowGoOnPrompt(Console& console) {
  console.Locate(kPromptRow, kPromptColumn);
  console.Write(kGoOnPrompt);
}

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

// One row of the hourly table: the line before it is ended here, and the row is left open.
void WriteHourRow(Console& console, OutputChannel& channel, int hour, const HourlyMufTable& table) {
  channel.EndLine();
  if (channel.Kind() == ChannelKind::kScreen && console.Row() == kPagingRow) {
    ShowGoOnPrompt(console);
    console.WaitKey();
    console.Locate(kPromptRow, kPromptColumn);
    console.Write(std::string(kGoOnPromptBlanks, ' '));
    console.Locate(kPagingRow, 1);
  }
  const auto index = static_cast<std::size_t>(hour);
  channel.ToColumn(kHourColumn);
  channel.WriteFree(static_cast<float>(hour));
  channel.ToColumn(kLufColumn);
  channel.WritePicture("##.#", table.lufMhz[index]);
  channel.ToColumn(kMufColumn);
  channel.WritePicture("##.#", table.mufMhz[index]);
}

void ShowHourlyTable(Console& console, MufTablesRecords& records, const ChannelSettings& settings) {
  const ChannelKind kind = AskScreenOrPrinter(console);
  OutputChannel channel(console);
  OpenOutputChannel(channel, kind, settings);

  // The MUF-table header shows nothing of the run options or of the search's angles.
  const RunOptions noRun;
  const ReportContext context{records.transmitter,
                              records.receiver,
                              records.date,
                              records.pathDirection,
                              records.path,
                              records.solar,
                              records.station,
                              noRun,
                              records.graylineText,
                              records.graylinePresent,
                              0.0f};
  records.mufTable = ComputeHourlyMufTable(ModelInputs(records));
  WriteHourlyMufReport(channel, context, records.mufTable);

  ShowGoOnPrompt(console);
  console.WaitKey();
  CloseOutputChannel(channel);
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
  PathGeometry& path = records.path;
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
    path = PlanPathHops(path, records.pathDirection, records.solar.sunspotNumber, records.date.fractionalMonth);
  }
  console.EndLine();

  console.Write("MINIMUM NUMBER OF HOPS FOR PURE F MODE IS" + FreeFormat(path.minFHops));
  console.EndLine();
  float hopCount = path.minFHops;
  if (AskChange(console, "CHANGE NUMBER OF HOPS (Y/N)? ")) {
    // The hop arc and length divide by the count, so it must be above 0.
    hopCount = AskPositive(console, "ENTER NUMBER OF HOPS ", kPlainPrompt, kMaxListedHops);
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

  const HopMufListing listing = ComputeHopMufs(ModelInputs(records), hopCount, angleDeg, timeUtc);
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

void WriteHourlyMufReport(OutputChannel& channel, const ReportContext& context, const HourlyMufTable& table) {
  Console& console = channel.TheConsole();
  PrintReportHeader(channel, ReportHeaderVariant::kMufTableHeader, context);
  WriteAt(channel, 16, "UTC");
  WriteAt(channel, 32, "LUF, MHZ");
  WriteAt(channel, 48, "MUF, MHZ");
  for (int hour = 0; hour < kHoursInTable; ++hour) WriteHourRow(console, channel, hour, table);
  if (channel.Kind() == ChannelKind::kPrinter) {
    channel.WriteFormFeed();
  } else if (channel.Kind() == ChannelKind::kFile) {
    channel.EndLine();
  }
}

std::string HopMufLine(const HopMufRow& row) {
  return "HOP =" + FreeFormat(row.hopNumber) + "  DISTANCE =" + FormatPicture("#####", row.distanceKm) + " KM" +
         "  F2 MUF =" + FormatPicture("###.#", row.f2MufMhz) +
         "   F2 HEIGHT =" + FormatPicture("####", row.f2HeightKm) + " KM" +
         "  E MUF =" + FormatPicture("###.#", row.eMufMhz);
}

std::string HopMufNoteLine(float angleDeg) {
  return "NOTE: MUF IS FOR AN ANGLE OF " + FormatPicture("##.#", angleDeg) + " DEGREES";
}

void ShowMufTables(Console& console, MufTablesRecords records, const ChannelSettings& settings) {
  console.Clear();
  console.Write("DO YOU WISH THE LUF & MUF FOR EACH HOUR FOR THE OVERALL PATH (1),");
  console.EndLine();
  console.Write("  OR THE MUF FOR EACH HOP ALONG THE PATH AT A SPECIFIC TIME  (2)?");
  console.EndLine();
  if (AskHourlyTable(console)) {
    ShowHourlyTable(console, records, settings);
  } else {
    ShowHopListing(console, records);
  }
}

}  // namespace hopwise
