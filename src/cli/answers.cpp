/*
 * Turns path computations into answers and writes them as terminal text, JSON or CSV, and the
 * charts as SVG. The Answer functions pair the path with the computed results, and the Write
 * overloads format what the answer holds, with CSV as the remaining case after text and JSON. JSON
 * goes through JsonOf, which starts from the common Head and adds the members of its command. Both
 * JSON and CSV take the digits of floating-point values from NumberText and show missing values as
 * null or as an empty field, so that members and columns stay in place.
 */
#include "cli/answers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "charts/band_chart_text.h"
#include "charts/svg_chart.h"
#include "charts/utf8_text.h"
#include "hopwise/operator_units.h"

namespace hopwise::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMinutesPerDay = 1440;
constexpr int kLocatorCharacters = 6;

float RoundHalfEven(float value) { return std::nearbyint(value); }
// Ties go up, below zero too: 2.5 gives 3 and -2.5 gives -2.
float RoundHalfUp(float value) { return std::floor(value + 0.5f); }

// The shortest text that reads back as the same single-precision value; "" when it is not finite.
std::string NumberText(float value) {
  if (!std::isfinite(value)) return "";
  char buffer[32];
  // Without a precision to_chars picks the shorter of plain and exponent notation, so 0.1f gives
  // "0.1" but 100000 gives "1e+05"; readers of the CSV must accept both.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A JSON number with the digits of NumberText (so JSON and CSV hold the same numbers); null when not finite.
Json Number(float value) {
  const std::string text = NumberText(value);
  if (text.empty()) return nullptr;
  double number = 0.0;
  // Going through the text keeps the short digits: 0.1f becomes the double 0.1, where a direct
  // conversion would be written 0.10000000149011612.
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

std::string DateText(const api::Date& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string_view MethodName(api::Method method) {
  switch (method) {
    case api::Method::kZone:
      return "zone";
    case api::Method::kZoneSkewed:
      return "zone-skew";
    case api::Method::kRay:
      break;
  }
  return "ray";
}

Json EndJson(const api::Place& place) {
  return Json{{"name", place.name},
              {"latitudeDeg", Number(place.latitudeDeg)},
              {"longitudeDeg", Number(place.longitudeDeg)},
              {"locator", api::LocatorOfPlace(place, kLocatorCharacters)}};
}

Json SunJson(const api::EndSun& sun) {
  // An end without valid sun times keeps the same members, all null, so that a reader finds the
  // same keys in either case.
  if (!sun.valid) {
    return Json{{"sunriseUtc", nullptr},
                {"sunsetUtc", nullptr},
                {"sunriseMinuteUtc", nullptr},
                {"sunsetMinuteUtc", nullptr},
                {"graylineHalfWidthMin", nullptr}};
  }
  return Json{{"sunriseUtc", UtcText(sun.sunriseMinuteUtc)},
              {"sunsetUtc", UtcText(sun.sunsetMinuteUtc)},
              {"sunriseMinuteUtc", sun.sunriseMinuteUtc},
              {"sunsetMinuteUtc", sun.sunsetMinuteUtc},
              {"graylineHalfWidthMin", sun.graylineHalfWidthMin}};
}

// The remainder of a negative number is negative or zero in C++, hence the added day and the
// second remainder: -30 stays -30, then becomes 1410; 1500 gives 60 and 1440 gives 0.
int MinuteOfDay(int minute) { return ((minute % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay; }

Json OpeningsJson(const std::vector<api::MinuteWindow>& openings) {
  Json list = Json::array();
  for (const api::MinuteWindow& opening : openings) {
    // Start and end are folded into the day separately, so an opening over midnight ends on a
    // smaller number than it starts: minutes 1430 and 1450 are written 2350 and 0010, with 1430
    // and 10 beside them.
    list.push_back(Json{{"startUtc", UtcText(opening.startMinute)},
                        {"endUtc", UtcText(opening.endMinute)},
                        {"startMinuteUtc", MinuteOfDay(opening.startMinute)},
                        {"endMinuteUtc", MinuteOfDay(opening.endMinute)}});
  }
  return list;
}

// The object's common part: inputs, path and sun times.
Json Head(std::string_view command, const api::Path& path) {
  const api::PathFigures& f = path.Figures();
  Json json;
  // ordered_json keeps members in the order they are added, so the order of these assignments is
  // the order in the output, and the members JsonOf adds come after them.
  json["command"] = command;
  json["inputs"] = Json{{"transmitter", EndJson(f.transmitter)},
                        {"receiver", EndJson(f.receiver)},
                        {"date", DateText(f.date)},
                        {"path", api::PathDirectionText(f.direction)},
                        {"sunspotNumber", Number(f.solar.sunspotNumber)},
                        {"fluxSfu", Number(f.solar.fluxSfu)}};
  json["path"] = Json{{"distanceKm", Number(f.distanceKm)},
                      {"txBearingDeg", Number(f.txBearingDeg)},
                      {"rxBearingDeg", Number(f.rxBearingDeg)},
                      {"minFHops", Number(f.minFHops)},
                      {"minHopElevationDeg", Number(f.minHopElevationDeg)}};
  json["sun"] = Json{{"transmitter", SunJson(f.transmitterSun)},
                     {"receiver", SunJson(f.receiverSun)},
                     {"graylineOpenings", OpeningsJson(f.graylineOpenings)}};
  return json;
}

// An angle of the table: whole degrees, halves to even; an end angle of 0 is none.
float Angle(float degrees) { return RoundHalfEven(degrees); }

// The members "mode" .. "dbOverS9" of a row (null when the row shows no values).
void ModeJson(const api::PredictionRow& r, Json& row) {
  // The ten members are set to null in the same order as they are filled below, so rows with and
  // without values have the same layout. A new member has to be added in both places, and in
  // kModeColumns and ModeCsv if the CSV is to hold it too.
  if (!r.showsValues) {
    for (const char* key : {"mode", "elevationDeg", "txEndAngleDeg", "rxEndAngleDeg", "days", "daysPercent", "signalDb",
                            "qualityStars", "sMeter", "dbOverS9"}) {
      row[key] = nullptr;
    }
    return;
  }
  // The signal is rounded before the S reading is taken, so that sMeter and dbOverS9 belong to the
  // signalDb written in the row; ModeCsv does the same.
  const float signal = RoundHalfUp(r.signalDb);
  const api::SReading reading = api::SReadingOf(signal);
  row["mode"] = r.mode;
  row["elevationDeg"] = Number(Angle(r.elevationDeg));
  // The test is on the angle before rounding: 0.3 is above zero and is written as 0, while an
  // angle of 0 or below gives null.
  row["txEndAngleDeg"] = r.txEndAngleDeg > 0.0f ? Number(Angle(r.txEndAngleDeg)) : Json(nullptr);
  row["rxEndAngleDeg"] = r.rxEndAngleDeg > 0.0f ? Number(Angle(r.rxEndAngleDeg)) : Json(nullptr);
  row["days"] = Number(r.days);
  row["daysPercent"] = r.daysPercent;
  row["signalDb"] = Number(signal);
  row["qualityStars"] = r.qualityStars;
  row["sMeter"] = reading.text;
  row["dbOverS9"] = Number(reading.dbOverS9);
}

// The fields mode .. db_over_s9 of a CSV row (empty when the row shows no values).
constexpr const char* kModeColumns =
    "mode,elevation_deg,tx_end_angle_deg,rx_end_angle_deg,days,days_percent,signal_db,quality_stars,s_meter,"
    "db_over_s9";
std::string ModeCsv(const api::PredictionRow& r) {
  // Nine commas make ten empty fields, one for each name in kModeColumns; this string must change
  // with that list.
  if (!r.showsValues) return ",,,,,,,,,";
  const float signal = RoundHalfUp(r.signalDb);
  const api::SReading reading = api::SReadingOf(signal);
  // No comma follows the last field; callers add their own before further columns.
  return CsvField(r.mode) + "," + NumberText(Angle(r.elevationDeg)) + "," +
         (r.txEndAngleDeg > 0.0f ? NumberText(Angle(r.txEndAngleDeg)) : "") + "," +
         (r.rxEndAngleDeg > 0.0f ? NumberText(Angle(r.rxEndAngleDeg)) : "") + "," + NumberText(r.days) + "," +
         std::to_string(r.daysPercent) + "," + NumberText(signal) + "," + r.qualityStars + "," + reading.text + "," +
         NumberText(reading.dbOverS9);
}

// The locator when the name is not already one.
bool NameIsItsLocator(const api::Place& place) {
  // Only a name of 2, 4, 6 or 8 characters can be a locator. It is compared, without regard to
  // case, with what LocatorOfPlace gives for the place at that same length, so a name that merely
  // looks like a locator but names another square is not taken for one.
  const std::size_t length = place.name.size();
  if (length != 2 && length != 4 && length != 6 && length != 8) return false;
  const std::string locator = api::LocatorOfPlace(place, static_cast<int>(length));
  for (std::size_t i = 0; i < length; ++i) {
    // The cast is needed because toupper is undefined for negative char values, which the bytes of
    // a non-ASCII name can have.
    if (std::toupper(static_cast<unsigned char>(place.name[i])) != std::toupper(static_cast<unsigned char>(locator[i])))
      return false;
  }
  return true;
}

std::string NamedWithLocator(const api::Place& place) {
  if (NameIsItsLocator(place)) return place.name;
  return place.name + " (" + api::LocatorOfPlace(place, kLocatorCharacters) + ")";
}

// A report as text for a terminal: the names in it may hold control characters, which are shown, not obeyed.
// (CSV, JSON and the interactive program's reports keep the names as they are.)
std::string TerminalText(const std::string& report) { return charts::WithVisibleControls(report, true); }

charts::ChartCaption Caption(const api::Path& path, bool withLocators) {
  const api::ChartCaption caption = api::ChartCaptionOf(path);
  charts::ChartCaption out{caption.pathLine, caption.dateLine};
  if (!withLocators) return out;
  const api::PathFigures& f = path.Figures();
  const std::string ends = f.transmitter.name + " TO " + f.receiver.name;
  // Locators are put in only where the path line begins with both names joined by " TO "; rfind at
  // position 0 tests just the start. What follows the names is kept, and a line that begins
  // otherwise stays as it is.
  if (out.pathLine.rfind(ends, 0) == 0) {
    out.pathLine =
        NamedWithLocator(f.transmitter) + " TO " + NamedWithLocator(f.receiver) + out.pathLine.substr(ends.size());
  }
  return out;
}

}  // namespace

std::string CsvField(std::string_view text) {
  const std::string valid = charts::WithValidUtf8(text);
  // Quotes are added only where a separator, quote or line break demands them, and inner quotes
  // are doubled: 5" mast, north becomes "5"" mast, north".
  if (valid.find_first_of(",\"\n\r") == std::string::npos) return valid;
  std::string out = "\"";
  for (const char c : valid) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string UtcText(int minuteOfDay) {
  const int minute = MinuteOfDay(minuteOfDay);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", minute / 60, minute % 60);
  return text;
}

// These wrappers give callers elsewhere the local helpers under public names, so that what they
// write has the same digits, nulls and columns as the answers here.
std::string IsoDateText(const api::Date& date) { return DateText(date); }
Json JsonNumber(float value) { return Number(value); }
std::string CsvNumber(float value) { return NumberText(value); }
void WriteModeJson(const api::PredictionRow& row, Json& into) { ModeJson(row, into); }
std::string_view ModeCsvColumns() { return kModeColumns; }
std::string ModeCsvFields(const api::PredictionRow& row) { return ModeCsv(row); }

std::string JsonText(const nlohmann::ordered_json& value) {
  // Two spaces of indent, with non-ASCII characters left as UTF-8. The replace handler writes
  // U+FFFD for invalid bytes, which a typed name may hold; the default handler would throw
  // instead.
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

SunAnswer AnswerSun(const api::Path& path) { return SunAnswer{path}; }

MufAnswer AnswerMuf(const api::Path& path) { return MufAnswer{path, api::ComputeHourlyMuf(path)}; }

HopsAnswer AnswerHops(const api::Path& path, float timeUtc, std::optional<float> hopCount,
                      std::optional<float> elevationDeg) {
  return HopsAnswer{path, api::ComputeHopMufs(path, timeUtc, hopCount, elevationDeg)};
}

PredictAnswer AnswerPredict(const api::Path& path, const api::PredictionRequest& request) {
  return PredictAnswer{path, request, api::Predict(path, request)};
}

BandsAnswer AnswerBands(const api::Path& path, const api::BandChartRequest& request, int threadCount) {
  return BandsAnswer{path, request, api::ComputeBandChart(path, request, threadCount)};
}

// --- sun

Json JsonOf(const SunAnswer& answer) { return Head("sun", answer.path); }

std::string Write(const SunAnswer& answer, Format format) {
  if (format == Format::kText) return TerminalText(api::SunReportText(answer.path));
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  const api::PathFigures& f = answer.path.Figures();
  // Two kinds of row share one header of twelve columns: the two ends use the first eight, the
  // grayline openings the first and the last four. The runs of bare commas below keep each kind at
  // twelve fields and must follow the header.
  std::string out =
      "row,name,latitude_deg,longitude_deg,locator,sunrise_utc,sunset_utc,grayline_half_width_min,start_utc,"
      "end_utc,start_minute_utc,end_minute_utc\n";
  for (const bool transmitter : {true, false}) {
    const api::Place& end = transmitter ? f.transmitter : f.receiver;
    const api::EndSun& sun = transmitter ? f.transmitterSun : f.receiverSun;
    out += std::string(transmitter ? "transmitter" : "receiver") + "," + CsvField(end.name) + "," +
           NumberText(end.latitudeDeg) + "," + NumberText(end.longitudeDeg) + "," +
           api::LocatorOfPlace(end, kLocatorCharacters) + ",";
    if (sun.valid) {
      out += UtcText(sun.sunriseMinuteUtc) + "," + UtcText(sun.sunsetMinuteUtc) + "," +
             std::to_string(sun.graylineHalfWidthMin);
    } else {
      out += ",,";
    }
    out += ",,,,\n";
  }
  for (const api::MinuteWindow& opening : f.graylineOpenings) {
    out += "grayline_opening,,,,,,,," + UtcText(opening.startMinute) + "," + UtcText(opening.endMinute) + "," +
           std::to_string(MinuteOfDay(opening.startMinute)) + "," + std::to_string(MinuteOfDay(opening.endMinute)) +
           "\n";
  }
  return out;
}

// --- muf

Json JsonOf(const MufAnswer& answer) {
  auto json = Head("muf", answer.path);
  auto& rows = json["rows"] = Json::array();
  // The index is the UTC hour itself. The MUF table alone bounds the loop, so the LUF table must
  // be at least as long.
  for (std::size_t hour = 0; hour < answer.table.mufMhz.size(); ++hour) {
    rows.push_back(Json{{"hourUtc", static_cast<int>(hour)},
                        {"lufMhz", Number(answer.table.lufMhz[hour])},
                        {"mufMhz", Number(answer.table.mufMhz[hour])}});
  }
  return json;
}

std::string Write(const MufAnswer& answer, Format format) {
  if (format == Format::kText) return TerminalText(api::HourlyMufReportText(answer.path, answer.table));
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  std::string out = "hour_utc,luf_mhz,muf_mhz\n";
  for (std::size_t hour = 0; hour < answer.table.mufMhz.size(); ++hour) {
    out += std::to_string(hour) + "," + NumberText(answer.table.lufMhz[hour]) + "," +
           NumberText(answer.table.mufMhz[hour]) + "\n";
  }
  return out;
}

std::string MufSvg(const MufAnswer& answer, const charts::LocalHours* local) {
  const std::vector<bool> grayline = api::GraylineHours(answer.path, api::HoursFromTo(0, 23));
  return charts::MufChartSvg(answer.table, grayline, Caption(answer.path, true), local);
}

// --- hops

Json JsonOf(const HopsAnswer& answer) {
  auto json = Head("hops", answer.path);
  json["timeUtc"] = Number(answer.hops.timeUtc);
  json["hopCount"] = Number(answer.hops.hopCount);
  json["elevationDeg"] = Number(answer.hops.elevationDeg);
  // The reference is taken after the other members are added: ordered_json keeps them in a vector,
  // and a new key could move them and leave rows dangling.
  auto& rows = json["rows"] = Json::array();
  for (const api::HopMuf& hop : answer.hops.hops) {
    rows.push_back(Json{{"hop", Number(hop.hopNumber)},
                        {"distanceKm", Number(hop.distanceKm)},
                        {"f2MufMhz", Number(hop.f2MufMhz)},
                        {"f2HeightKm", Number(hop.f2HeightKm)},
                        {"eMufMhz", Number(hop.eMufMhz)}});
  }
  return json;
}

std::string Write(const HopsAnswer& answer, Format format) {
  if (format == Format::kText) return api::HopMufsText(answer.hops);
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  std::string out = "hop,distance_km,f2_muf_mhz,f2_height_km,e_muf_mhz\n";
  for (const api::HopMuf& hop : answer.hops.hops) {
    out += NumberText(hop.hopNumber) + "," + NumberText(hop.distanceKm) + "," + NumberText(hop.f2MufMhz) + "," +
           NumberText(hop.f2HeightKm) + "," + NumberText(hop.eMufMhz) + "\n";
  }
  return out;
}

// --- predict

Json JsonOf(const PredictAnswer& answer) {
  auto json = Head("predict", answer.path);
  const bool skew = answer.request.method == api::Method::kZoneSkewed;
  json["frequencyMhz"] = Number(answer.request.station.frequencyMhz);
  json["method"] = MethodName(answer.request.method);
  json["outcome"] =
      answer.prediction.outcome == api::PredictionOutcome::kZonePathTooShort ? "zonePathTooShort" : "computed";
  auto& rows = json["rows"] = Json::array();
  for (const api::PredictionRow& r : answer.prediction.rows) {
    auto row = Json{{"timeUtc", Number(r.timeUtc)}};
    ModeJson(r, row);
    // The skew members exist only for the method with skew; there a row without values holds them
    // as null.
    if (skew) {
      row["rxSkewDeg"] = r.showsValues ? Number(Angle(r.rxSkewDeg)) : Json(nullptr);
      row["txSkewDeg"] = r.showsValues ? Number(Angle(r.txSkewDeg)) : Json(nullptr);
    }
    rows.push_back(std::move(row));
  }
  return json;
}

std::string Write(const PredictAnswer& answer, Format format) {
  if (format == Format::kText) {
    return TerminalText(api::PredictionReportText(answer.path, answer.request, answer.prediction));
  }
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  const bool skew = answer.request.method == api::Method::kZoneSkewed;
  // One flag adds the skew columns to the header and to the rows, so the field counts agree; a row
  // without values gets two empty fields from ",,".
  std::string out = std::string("time_utc,") + kModeColumns + (skew ? ",rx_skew_deg,tx_skew_deg" : "") + "\n";
  for (const api::PredictionRow& r : answer.prediction.rows) {
    out += NumberText(r.timeUtc) + "," + ModeCsv(r);
    if (skew) {
      out += r.showsValues ? "," + NumberText(Angle(r.rxSkewDeg)) + "," + NumberText(Angle(r.txSkewDeg)) : ",,";
    }
    out += "\n";
  }
  return out;
}

// --- bands

Json JsonOf(const BandsAnswer& answer) {
  const api::BandChart& chart = answer.chart;
  const auto& bands = api::AmateurBands();
  auto json = Head("bands", answer.path);
  json["maxAngleDeg"] = Number(answer.request.maxAngleDeg);
  // The hours must be filled before the "bands" member is created below, since adding a key to an
  // ordered_json can move its members and invalidate this reference.
  auto& hours = json["hours"] = Json::array();
  for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
    hours.push_back(Json{{"hourUtc", chart.hoursUtc[c]},
                         {"mufMhz", Number(chart.mufMhz[c])},
                         {"lufMhz", Number(chart.lufMhz[c])},
                         {"grayline", static_cast<bool>(chart.graylineHour[c])}});
  }
  auto& list = json["bands"] = Json::array();
  for (std::size_t band = 0; band < bands.size(); ++band) {
    auto cells = Json::array();
    // c is a column of the chart, not an hour: if the chart starts at 18 UTC, column 0 holds hour
    // 18. Cell takes the band's index in AmateurBands and this column.
    for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
      auto cell = Json{{"hourUtc", chart.hoursUtc[c]}};
      ModeJson(chart.Cell(band, c), cell);
      cells.push_back(std::move(cell));
    }
    list.push_back(Json{
        {"band", bands[band].name}, {"frequencyMhz", Number(bands[band].frequencyMhz)}, {"cells", std::move(cells)}});
  }
  return json;
}

std::string Write(const BandsAnswer& answer, Format format, bool colour, const charts::LocalHours* local) {
  const api::BandChart& chart = answer.chart;
  if (format == Format::kText) {
    charts::ChartCaption caption = Caption(answer.path, false);
    // Control characters are written out in the caption before the chart is drawn, not in the
    // finished text, where TerminalText would also write out any control codes the chart adds for
    // colour. Line feeds are not kept here, so one in a name shows as \x0a and cannot split a
    // caption line.
    caption.pathLine = charts::WithVisibleControls(caption.pathLine);
    caption.dateLine = charts::WithVisibleControls(caption.dateLine);
    return charts::BandChartText(chart, caption, colour, local);
  }
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  const auto& bands = api::AmateurBands();
  std::string out = std::string("band,frequency_mhz,hour_utc,") + kModeColumns + ",muf_mhz,luf_mhz,grayline\n";
  // One line per band and hour; MUF, LUF and grayline belong to the hour alone and so repeat for
  // each band.
  for (std::size_t band = 0; band < bands.size(); ++band) {
    for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
      out += std::string(bands[band].name) + "," + NumberText(bands[band].frequencyMhz) + "," +
             std::to_string(chart.hoursUtc[c]) + "," + ModeCsv(chart.Cell(band, c)) + "," +
             NumberText(chart.mufMhz[c]) + "," + NumberText(chart.lufMhz[c]) + "," +
             (chart.graylineHour[c] ? "1" : "0") + "\n";
    }
  }
  return out;
}

std::string BandsSvg(const BandsAnswer& answer, const charts::LocalHours* local, const std::vector<bool>* heard,
                     std::string_view heardText) {
  return charts::BandChartSvg(answer.chart, Caption(answer.path, true), local, heard, heardText);
}

}  // namespace hopwise::cli
