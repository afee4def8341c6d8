#include "answers/answers.h"

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "answers/readability_answers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "charts/band_chart_text.h"
#include "charts/svg_chart.h"
#include "charts/utf8_text.h"
#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kLocatorCharacters = 6;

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

// The object's common part: inputs, path and sun times.
Json Head(std::string_view command, const api::Path& path) {
  const api::PathFigures& f = path.Figures();
  Json json;
  json["command"] = command;
  json["inputs"] = Json{{"transmitter", f.transmitter},
                        {"receiver", f.receiver},
                        {"date", DateText(f.date)},
                        {"path", api::PathDirectionText(f.direction)},
                        {"sunspotNumber", JsonNumber(f.solar.sunspotNumber)},
                        {"fluxSfu", JsonNumber(f.solar.fluxSfu)}};
  json["path"] = Json{{"distanceKm", JsonNumber(f.distanceKm)},
                      {"txBearingDeg", JsonNumber(f.txBearingDeg)},
                      {"rxBearingDeg", JsonNumber(f.rxBearingDeg)},
                      {"minFHops", JsonNumber(f.minFHops)},
                      {"minHopElevationDeg", JsonNumber(f.minHopElevationDeg)}};
  json["sun"] =
      Json{{"transmitter", f.transmitterSun}, {"receiver", f.receiverSun}, {"graylineOpenings", f.graylineOpenings}};
  return json;
}

// The fields mode .. db_over_s9 of a CSV row (empty when the row shows no values).
constexpr const char* kModeColumns =
    "mode,elevation_deg,tx_end_angle_deg,rx_end_angle_deg,days,days_percent,signal_db,quality_stars,s_meter,"
    "db_over_s9";
std::string ModeCsv(const api::PredictionRow& r) {
  if (!r.showsValues) return ",,,,,,,,,";
  const float signal = ShownSignal(r.signalDb);
  const api::SReading reading = api::SReadingOf(signal);
  return CsvField(r.mode) + "," + ShortestText(ShownAngle(r.elevationDeg)) + "," +
         (r.txEndAngleDeg > 0.0f ? ShortestText(ShownAngle(r.txEndAngleDeg)) : "") + "," +
         (r.rxEndAngleDeg > 0.0f ? ShortestText(ShownAngle(r.rxEndAngleDeg)) : "") + "," + ShortestText(r.days) + "," +
         std::to_string(r.daysPercent) + "," + ShortestText(signal) + "," + r.qualityStars + "," + reading.text + "," +
         ShortestText(reading.dbOverS9);
}

// The locator when the name is not already one.
bool NameIsItsLocator(const api::Place& place) {
  const std::size_t length = place.name.size();
  if (length != 2 && length != 4 && length != 6 && length != 8) return false;
  const std::string locator = api::LocatorOfPlace(place, static_cast<int>(length));
  for (std::size_t i = 0; i < length; ++i) {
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

api::ChartCaption Caption(const api::Path& path, bool withLocators) {
  api::ChartCaption out = api::ChartCaptionOf(path);
  if (!withLocators) return out;
  const api::PathFigures& f = path.Figures();
  const std::string ends = f.transmitter.name + " TO " + f.receiver.name;
  if (out.pathLine.rfind(ends, 0) == 0) {
    out.pathLine =
        NamedWithLocator(f.transmitter) + " TO " + NamedWithLocator(f.receiver) + out.pathLine.substr(ends.size());
  }
  return out;
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

charts::LocalHours LocalHoursAt(const std::vector<std::pair<api::Date, int>>& hours) {
  charts::LocalHours local;
  for (const auto& [date, hour] : hours) {
    std::tm day{};
    day.tm_year = date.year - 1900;
    day.tm_mon = date.month - 1;
    day.tm_mday = date.day;
    const std::time_t at = ::timegm(&day) + static_cast<std::time_t>(hour) * 3600;
    std::tm there{};
    if (::localtime_r(&at, &there) == nullptr) {
      local.hours.emplace_back("--");
      continue;
    }
    std::string text = std::to_string(there.tm_hour);
    if (there.tm_min != 0) text += ":" + std::string(there.tm_min < 10 ? "0" : "") + std::to_string(there.tm_min);
    local.hours.push_back(text);
    if (local.zoneName.empty() && there.tm_zone != nullptr) local.zoneName = there.tm_zone;
  }
  if (local.zoneName.empty()) local.zoneName = "LOCAL TIME";
  return local;
}

charts::LocalHours LocalHoursOf(const api::Date& date, const std::vector<int>& hoursUtc) {
  std::vector<std::pair<api::Date, int>> hours;
  for (const int hour : hoursUtc) hours.emplace_back(date, hour);
  return LocalHoursAt(hours);
}

std::string ZonePathTooShortReason(float distanceKm) {
  return "the zone method needs a path of " + api::FigureText(api::kZoneMethodShortestKm) +
         " km or more (this one is " + std::to_string(static_cast<long>(distanceKm)) + " km)";
}

void RefuseZoneOnShortPath(const PredictAnswer& answer) {
  if (answer.prediction.outcome != api::PredictionOutcome::kZonePathTooShort) return;
  throw api::InvalidInput("method", ZonePathTooShortReason(answer.path.Figures().distanceKm));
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
  std::string out =
      "row,name,latitude_deg,longitude_deg,locator,sunrise_utc,sunset_utc,grayline_half_width_min,start_utc,"
      "end_utc,start_minute_utc,end_minute_utc\n";
  for (const bool transmitter : {true, false}) {
    const api::Place& end = transmitter ? f.transmitter : f.receiver;
    const api::EndSun& sun = transmitter ? f.transmitterSun : f.receiverSun;
    out += std::string(transmitter ? "transmitter" : "receiver") + "," + CsvField(end.name) + "," +
           ShortestText(end.latitudeDeg) + "," + ShortestText(end.longitudeDeg) + "," +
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
  for (std::size_t hour = 0; hour < answer.table.mufMhz.size(); ++hour) {
    rows.push_back(Json{{"hourUtc", static_cast<int>(hour)},
                        {"lufMhz", JsonNumber(answer.table.lufMhz[hour])},
                        {"mufMhz", JsonNumber(answer.table.mufMhz[hour])}});
  }
  return json;
}

// The MUF table's text with the local hour after each hour row (the rows follow the "UTC ... MUF, MHZ" heading).
std::string WithLocalHours(const std::string& report, const charts::LocalHours& local) {
  constexpr std::size_t kLocalGap = 8;
  constexpr std::size_t kRowWidth = 48;  // the hour rows' MUF column ends here
  std::string out;
  std::size_t row = 0;
  bool inTable = false;
  std::size_t from = 0;
  while (from < report.size()) {
    const std::size_t end = report.find('\n', from);
    std::string line = report.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? report.size() : end + 1;
    if (!inTable && row == 0 && line.find("UTC") != std::string::npos && line.find("MUF, MHZ") != std::string::npos) {
      inTable = true;
      line += std::string(kLocalGap, ' ') + "LOCAL (" + local.zoneName + ")";
    } else if (inTable && row < local.hours.size() && !line.empty()) {
      if (line.size() < kRowWidth) line.resize(kRowWidth, ' ');
      line += std::string(kLocalGap, ' ') + local.hours[row++];
    } else {
      inTable = false;
    }
    out += line + (end == std::string::npos ? "" : "\n");
  }
  return out;
}

std::string Write(const MufAnswer& answer, Format format, const charts::LocalHours* local) {
  if (format == Format::kText) {
    const std::string report = api::HourlyMufReportText(answer.path, answer.table);
    return TerminalText(local != nullptr ? WithLocalHours(report, *local) : report);
  }
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  std::string out = "hour_utc,luf_mhz,muf_mhz\n";
  for (std::size_t hour = 0; hour < answer.table.mufMhz.size(); ++hour) {
    out += std::to_string(hour) + "," + ShortestText(answer.table.lufMhz[hour]) + "," +
           ShortestText(answer.table.mufMhz[hour]) + "\n";
  }
  return out;
}

std::string MufSvg(const MufAnswer& answer, const charts::LocalHours* local, std::optional<float> nowHourUtc) {
  const std::vector<bool> grayline = api::GraylineHours(answer.path, api::HoursFromTo(0, api::kLastHourUtc));
  return charts::MufChartSvg(answer.table, grayline, Caption(answer.path, true), local, nowHourUtc);
}

// --- hops

Json JsonOf(const HopsAnswer& answer) {
  auto json = Head("hops", answer.path);
  json["timeUtc"] = JsonNumber(answer.hops.timeUtc);
  json["hopCount"] = JsonNumber(answer.hops.hopCount);
  json["elevationDeg"] = JsonNumber(answer.hops.elevationDeg);
  auto& rows = json["rows"] = Json::array();
  for (const api::HopMuf& hop : answer.hops.hops) {
    rows.push_back(Json{{"hop", JsonNumber(hop.hopNumber)},
                        {"distanceKm", JsonNumber(hop.distanceKm)},
                        {"f2MufMhz", JsonNumber(hop.f2MufMhz)},
                        {"f2HeightKm", JsonNumber(hop.f2HeightKm)},
                        {"eMufMhz", JsonNumber(hop.eMufMhz)}});
  }
  return json;
}

std::string Write(const HopsAnswer& answer, Format format) {
  if (format == Format::kText) return api::HopMufsText(answer.hops);
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  std::string out = "hop,distance_km,f2_muf_mhz,f2_height_km,e_muf_mhz\n";
  for (const api::HopMuf& hop : answer.hops.hops) {
    out += ShortestText(hop.hopNumber) + "," + ShortestText(hop.distanceKm) + "," + ShortestText(hop.f2MufMhz) + "," +
           ShortestText(hop.f2HeightKm) + "," + ShortestText(hop.eMufMhz) + "\n";
  }
  return out;
}

// --- predict

Json JsonOf(const PredictAnswer& answer) {
  auto json = Head("predict", answer.path);
  const bool skew = answer.request.method == api::Method::kZoneSkewed;
  json["frequencyMhz"] = JsonNumber(answer.request.station.frequencyMhz);
  json["method"] = MethodName(answer.request.method);
  json["outcome"] =
      answer.prediction.outcome == api::PredictionOutcome::kZonePathTooShort ? "zonePathTooShort" : "computed";
  if (answer.request.readability) json["readability"] = ReadabilityJson(*answer.request.readability);
  auto& rows = json["rows"] = Json::array();
  for (const api::PredictionRow& r : answer.prediction.rows) {
    auto row = Json{{"timeUtc", JsonNumber(r.timeUtc)}};
    row.update(Json(r));
    if (skew) {
      row["rxSkewDeg"] = r.showsValues ? JsonNumber(ShownAngle(r.rxSkewDeg)) : Json(nullptr);
      row["txSkewDeg"] = r.showsValues ? JsonNumber(ShownAngle(r.txSkewDeg)) : Json(nullptr);
    }
    if (answer.request.readability) AddReadabilityJson(r.readability, row);
    rows.push_back(std::move(row));
  }
  return json;
}

std::string Write(const PredictAnswer& answer, Format format) {
  if (format == Format::kText) {
    return TerminalText(api::PredictionReportText(answer.path, answer.request, answer.prediction) +
                        ReadabilityTable(answer.request, answer.prediction));
  }
  if (format == Format::kJson) return JsonText(JsonOf(answer));
  const bool skew = answer.request.method == api::Method::kZoneSkewed;
  const bool readable = answer.request.readability.has_value();
  std::string out = std::string("time_utc,") + kModeColumns + (skew ? ",rx_skew_deg,tx_skew_deg" : "") +
                    (readable ? std::string(kReadabilityColumns) : "") + "\n";
  for (const api::PredictionRow& r : answer.prediction.rows) {
    out += ShortestText(r.timeUtc) + "," + ModeCsv(r);
    if (skew) {
      out += r.showsValues ? "," + ShortestText(ShownAngle(r.rxSkewDeg)) + "," + ShortestText(ShownAngle(r.txSkewDeg))
                           : ",,";
    }
    if (readable) out += ReadabilityCsv(r.readability);
    out += "\n";
  }
  return out;
}

// --- bands

namespace {

// The bands answer up to its hours.
Json BandsHeadBeforeHours(const BandsAnswer& answer) {
  auto json = Head("bands", answer.path);
  json["maxAngleDeg"] = JsonNumber(answer.request.maxAngleDeg);
  if (answer.request.readability) json["readability"] = ReadabilityJson(*answer.request.readability);
  return json;
}

// The bands answer but its last member, the bands.
Json BandsHead(const BandsAnswer& answer) {
  const api::BandChart& chart = answer.chart;
  auto json = BandsHeadBeforeHours(answer);
  auto& hours = json["hours"] = Json::array();
  for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
    hours.push_back(Json{{"hourUtc", chart.hoursUtc[c]},
                         {"mufMhz", JsonNumber(chart.mufMhz[c])},
                         {"lufMhz", JsonNumber(chart.lufMhz[c])},
                         {"grayline", static_cast<bool>(chart.graylineHour[c])}});
  }
  return json;
}

// A text made in a buffer of its own, piece by piece, and appended to `out` a buffer at a time (and as it ends):
// the bands' text is thousands of short pieces, each of which would otherwise be an append of its own. Nothing else
// may write to `out` while it lives.
class PiecesText {
 public:
  explicit PiecesText(std::string& out) : out_(out) {}
  ~PiecesText() { Flush(); }
  PiecesText(const PiecesText&) = delete;
  PiecesText& operator=(const PiecesText&) = delete;

  void Put(std::string_view piece) {
    if (piece.size() > kRoom - used_) {
      Flush();
      if (piece.size() > kRoom) {
        out_.append(piece);
        return;
      }
    }
    std::memcpy(buffer_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  // Room for at most kMostWritten characters written in place, then taken with Took(end of what was written).
  static constexpr std::size_t kMostWritten = 64;
  [[nodiscard]] char* Room() {
    if (kMostWritten > kRoom - used_) Flush();
    return buffer_.data() + used_;
  }
  void Took(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void Flush() {
    out_.append(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kRoom = 8192;
  std::string& out_;
  std::array<char, kRoom> buffer_;
  std::size_t used_ = 0;
};

// The text nlohmann-json writes for JsonNumber(value): the double its shortest digits read back as.
void PutJsonNumber(PiecesText& out, float value) {
  static_assert(kJsonNumberTextMost <= PiecesText::kMostWritten);
  out.Took(WriteJsonNumberText(out.Room(), value));
}

// The text nlohmann-json writes for a string: printable ASCII but the quote and the backslash stand for themselves;
// anything else is left to it (JsonStringText).
void PutJsonString(PiecesText& out, std::string_view text) {
  if (!IsBareJsonString(text)) {
    out.Put(JsonStringText(text));
    return;
  }
  out.Put("\"");
  out.Put(text);
  out.Put("\"");
}

// The texts that open the members of a run of objects at one indent whose members come in the same order (the
// cells of the bands): the n-th key's text (",\n", the indent, the quoted key and ": ") made once and reused for as
// long as the n-th key is the same.
class KeyTexts {
 public:
  explicit KeyTexts(std::string_view indent) : indent_(indent) {}

  [[nodiscard]] std::string_view Of(std::size_t index, std::string_view key) {
    if (index >= texts_.size()) texts_.resize(index + 1);
    auto& [kept, text] = texts_[index];
    if (text.empty() || kept != key) {
      kept = key;
      text.assign(",\n").append(indent_).append("\"").append(key).append("\": ");
    }
    return text;
  }

 private:
  std::string_view indent_;
  std::vector<std::pair<std::string, std::string>> texts_;
};

// The members of one object of the bands' text, at one indent (that of `keys`), written as nlohmann-json's dump(2)
// lays them out.
class MembersText {
 public:
  // `more`: the object holds members already.
  MembersText(PiecesText& out, KeyTexts& keys, bool more = false) : out_(out), keys_(keys), first_(!more) {}

  void Null(std::string_view key) {
    Key(key);
    out_.Put("null");
  }
  void Text(std::string_view key, std::string_view text) {
    Key(key);
    PutJsonString(out_, text);
  }
  void Integer(std::string_view key, int n) {
    Key(key);
    char* const at = out_.Room();
    out_.Took(std::to_chars(at, at + PiecesText::kMostWritten, n).ptr);
  }
  void Boolean(std::string_view key, bool value) {
    Key(key);
    out_.Put(value ? std::string_view("true") : std::string_view("false"));
  }
  void Number(std::string_view key, float figure) {
    Key(key);
    PutJsonNumber(out_, figure);
  }
  // A member already made a document (a number, null, or anything nlohmann-json writes on one line).
  void Value(std::string_view key, const Json& value) {
    Key(key);
    if (value.is_number_float()) {
      // Room for nlohmann-json's longest text of a double (its digits, point, sign and exponent).
      static_assert(PiecesText::kMostWritten > 2 * std::numeric_limits<double>::max_digits10);
      char* const at = out_.Room();
      out_.Took(std::isfinite(value.get<double>())
                    ? nlohmann::detail::to_chars(at, at + PiecesText::kMostWritten, value.get<double>())
                    : std::copy_n("null", 4, at));
    } else {
      out_.Put(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
  }
  // Opens a member that holds an array or an object: its key, ready for the value.
  // The keys are the answer's own names, which need no escaping.
  void Key(std::string_view key) {
    const std::string_view text = keys_.Of(keyCount_++, key);
    out_.Put(first_ ? text.substr(1) : text);
    first_ = false;
  }

 private:
  PiecesText& out_;
  KeyTexts& keys_;
  bool first_ = true;
  std::size_t keyCount_ = 0;
};

// The members of an array of objects, each written by `members(MembersText&, index)` at the indent of `keys` (an
// array at the indent two less): "[]" when there are none, as nlohmann-json's dump(2) lays them out.
template <typename Members>
void PutObjects(PiecesText& out, std::size_t count, KeyTexts& keys, std::string_view arrayIndent, Members members) {
  if (count == 0) {
    out.Put("[]");
    return;
  }
  out.Put("[");
  for (std::size_t i = 0; i < count; ++i) {
    out.Put(i == 0 ? std::string_view("\n") : std::string_view(",\n"));
    out.Put(arrayIndent);
    out.Put("  {");
    MembersText object(out, keys);
    members(object, i);
    out.Put("\n");
    out.Put(arrayIndent);
    out.Put("  }");
  }
  out.Put("\n");
  out.Put(arrayIndent);
  out.Put("]");
}

// The text of the bands answer, byte for byte what JsonText(JsonOf(answer)) writes: the head up to the hours is
// nlohmann-json's dump; the hours and the bands, a table of 240 cells for a day, are laid out here with
// nlohmann-json's texts of their strings and numbers, without a document of each cell.
std::string BandsJsonText(const BandsAnswer& answer) {
  const api::BandChart& chart = answer.chart;
  const auto& bands = api::AmateurBands();
  std::string out = JsonText(BandsHeadBeforeHours(answer));
  // The head ends with its closing brace and a line end; the hours and the bands are its last members. A cell takes
  // some 350 characters.
  out.resize(out.size() - 3);
  out.reserve(out.size() + 100 * chart.hoursUtc.size() + 400 * (chart.cells.size() + bands.size()));
  {
    PiecesText text(out);
    KeyTexts topKeys("  ");
    MembersText top(text, topKeys, true);
    KeyTexts hourKeys("      ");
    top.Key("hours");
    PutObjects(text, chart.hoursUtc.size(), hourKeys, "  ", [&](MembersText& hour, std::size_t c) {
      hour.Integer("hourUtc", chart.hoursUtc[c]);
      hour.Number("mufMhz", chart.mufMhz[c]);
      hour.Number("lufMhz", chart.lufMhz[c]);
      hour.Boolean("grayline", chart.graylineHour[c]);
    });
    KeyTexts bandKeys("      ");
    KeyTexts cellKeys("          ");
    top.Key("bands");
    PutObjects(text, bands.size(), bandKeys, "  ", [&](MembersText& entry, std::size_t band) {
      entry.Text("band", bands[band].name);
      entry.Number("frequencyMhz", bands[band].frequencyMhz);
      entry.Key("cells");
      PutObjects(text, chart.hoursUtc.size(), cellKeys, "      ", [&](MembersText& cell, std::size_t c) {
        cell.Integer("hourUtc", chart.hoursUtc[c]);
        api::VisitRowMembers(chart.Cell(band, c), cell);
        if (answer.request.readability) {
          Json readability = Json::object();
          AddReadabilityJson(chart.Cell(band, c).readability, readability);
          for (const auto& [key, value] : readability.items()) cell.Value(key, value);
        }
      });
    });
    text.Put("\n}\n");
  }
  return out;
}

}  // namespace

Json JsonOf(const BandsAnswer& answer) {
  const api::BandChart& chart = answer.chart;
  const auto& bands = api::AmateurBands();
  auto json = BandsHead(answer);
  // Each band's cells are built in place: one object per cell, its members added in order, nothing copied.
  auto& list = json["bands"] = Json::array();
  list.get_ref<Json::array_t&>().reserve(bands.size());
  for (std::size_t band = 0; band < bands.size(); ++band) {
    Json& entry = list.emplace_back(Json::object());
    entry["band"] = bands[band].name;
    entry["frequencyMhz"] = JsonNumber(bands[band].frequencyMhz);
    Json& cells = entry["cells"] = Json::array();
    cells.get_ref<Json::array_t&>().reserve(chart.hoursUtc.size());
    for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
      Json& cell = cells.emplace_back(Json::object());
      cell["hourUtc"] = chart.hoursUtc[c];
      api::AppendRowMembers(cell, chart.Cell(band, c));
      if (answer.request.readability) AddReadabilityJson(chart.Cell(band, c).readability, cell);
    }
  }
  return json;
}

std::string Write(const BandsAnswer& answer, Format format, bool colour, const charts::LocalHours* local,
                  std::optional<std::size_t> nowColumn) {
  const api::BandChart& chart = answer.chart;
  if (format == Format::kText) {
    api::ChartCaption caption = Caption(answer.path, false);
    caption.pathLine = charts::WithVisibleControls(caption.pathLine);
    caption.dateLine = charts::WithVisibleControls(caption.dateLine);
    if (!answer.request.readability) return charts::BandChartText(chart, caption, colour, local, false, nowColumn);
    return charts::BandChartText(ReadableChart(chart), caption, colour, local, true, nowColumn) +
           ReadableShadingNote(*answer.request.readability);
  }
  if (format == Format::kJson) return BandsJsonText(answer);
  const auto& bands = api::AmateurBands();
  const bool readable = answer.request.readability.has_value();
  std::string out = std::string("band,frequency_mhz,hour_utc,") + kModeColumns + ",muf_mhz,luf_mhz,grayline" +
                    (readable ? std::string(kReadabilityColumns) : "") + "\n";
  for (std::size_t band = 0; band < bands.size(); ++band) {
    for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
      out += std::string(bands[band].name) + "," + ShortestText(bands[band].frequencyMhz) + "," +
             std::to_string(chart.hoursUtc[c]) + "," + ModeCsv(chart.Cell(band, c)) + "," +
             ShortestText(chart.mufMhz[c]) + "," + ShortestText(chart.lufMhz[c]) + "," +
             (chart.graylineHour[c] ? "1" : "0") + (readable ? ReadabilityCsv(chart.Cell(band, c).readability) : "") +
             "\n";
    }
  }
  return out;
}

std::string BandsSvg(const BandsAnswer& answer, const charts::LocalHours* local,
                     std::optional<std::size_t> nowColumn, const std::vector<bool>* heard, std::string_view heardText) {
  if (answer.request.readability) {
    return charts::BandChartSvg(ReadableChart(answer.chart), Caption(answer.path, true), local, true, nowColumn, heard,
                                heardText);
  }
  return charts::BandChartSvg(answer.chart, Caption(answer.path, true), local, false, nowColumn, heard, heardText);
}

std::string_view ModeCsvColumns() { return kModeColumns; }
std::string ModeCsvFields(const api::PredictionRow& row) { return ModeCsv(row); }

}  // namespace hopwise::answers
