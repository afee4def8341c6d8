/*
 * Scores a log of received spots against the predictions, writes the result as text, CSV or JSON,
 * and draws SVG pictures of its busiest hour. SpotsSettingsOf gathers the settings, AnswerSpots
 * scores the log with them, and the writers and the drawing functions then read the finished
 * answer without changing it. The pictures compute their predictions anew from the settings, so
 * they should be given the settings that scored the log. JsonOf and WriteJson build on the same
 * helpers, which keeps the members of both forms alike.
 */
#include "answers/spots_answer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "answers/options.h"
#include "charts/coverage_map.h"
#include "hopwise/coverage.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

using Json = nlohmann::ordered_json;

// A figure with `decimals` decimals; "-" when it is not finite (never the case for the scorer's figures).
std::string Fixed(float value, int decimals) {
  if (!std::isfinite(value)) return "-";
  // The largest float has 39 digits before the point, so 48 characters leave room for a sign, the
  // point and up to 7 decimals.
  char buffer[48];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // A small negative value can round to zero and keep its sign: -0.04 with one decimal gives
  // "-0.0", written here as "0.0". The two spellings cover 0 and 1 decimals, the counts used in
  // this code; a call with more would need its own.
  if (text == "-0" || text == "-0.0") text.erase(0, 1);
  return text;
}

// Pads on the left to right-align a figure. A text wider than the column is kept whole, so it
// pushes the rest of the line along instead of losing characters.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string Left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters for bytes above 127, as toupper is undefined for a negative
  // char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
  // Zero takes the plural form: "0 spots", "1 spot", "2 spots".
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// `band` is an index into api::AmateurBands() and is not checked here.
std::string_view BandName(std::size_t band) { return api::AmateurBands()[band].name; }

// Decides for the whole text table whether the SNR columns appear: one group with a predicted SNR
// is enough, and the groups without one then show "-".
bool AnyPredictedSnr(const spots::SpotScore& score) {
  return std::any_of(score.groups.begin(), score.groups.end(),
                     [](const spots::ScoredGroup& g) { return g.predictedSnrDb.has_value(); });
}

// A missing figure stays distinct from zero: null in the JSON here, an empty field in the CSV
// below.
Json Optional(const std::optional<float>& value) { return value ? JsonNumber(*value) : Json(nullptr); }
std::string OptionalCsv(const std::optional<float>& value) { return value ? ShortestText(*value) : ""; }

Json SpreadJson(const std::optional<spots::Spread>& spread) {
  if (!spread) return nullptr;
  return Json{{"count", spread->count},
              {"medianDb", JsonNumber(spread->medianDb)},
              {"lowerQuartileDb", JsonNumber(spread->lowerQuartileDb)},
              {"upperQuartileDb", JsonNumber(spread->upperQuartileDb)}};
}

Json ClassJson(const spots::ClassScore& c) {
  return Json{{"name", c.name},
              {"pathHours", c.pathHours},
              {"open", c.open},
              {"predictedLessObservedSnr", SpreadJson(c.difference)}};
}

// The log's lines: what was read, the first rows that were not, what was left out.
std::string ReadingText(const SpotsAnswer& answer) {
  const spots::SpotScore& s = answer.score;
  const spots::SpotLogReading& r = s.reading;
  std::string out = "SPOT LOG " + answer.file + ": " + Upper(std::string(spots::SpotLogFormatText(r.format))) + ", " +
                    Upper(Plural(r.lines, "line", "lines")) + ", " + Upper(Plural(r.spots, "spot", "spots")) + ", " +
                    Upper(Plural(r.badRows, "row", "rows")) + " NOT READ\n";
  for (const spots::BadRow& bad : r.firstBadRows)
    out += "  LINE " + std::to_string(bad.line) + ": " + bad.reason + "\n";
  // The reading counts all bad rows but may keep the reasons of just the first ones. With 12 bad
  // rows and 5 kept, the text lists 5 and adds "(AND 7 MORE)".
  if (r.badRows > static_cast<std::int64_t>(r.firstBadRows.size())) {
    out += "  (AND " + std::to_string(r.badRows - static_cast<std::int64_t>(r.firstBadRows.size())) + " MORE)\n";
  }
  // The reasons are collected first because any of them may be absent: the first one present gets
  // the "LEFT OUT: " heading, the others a comma, and with none the line is not written at all.
  std::vector<std::string> left;
  if (s.spotsOutsideBands > 0)
    left.push_back(Plural(s.spotsOutsideBands, "SPOT", "SPOTS") + " OFF THE HF AMATEUR BANDS");
  if (s.spotsInOneSquare > 0)
    left.push_back(Plural(s.spotsInOneSquare, "SPOT", "SPOTS") + " WITH BOTH ENDS IN ONE SQUARE");
  if (s.spotsBeyondLimit > 0) {
    left.push_back(Plural(s.spotsBeyondLimit, "SPOT", "SPOTS") + " BEYOND " + std::to_string(spots::kMostPathHours) +
                   " PATH-HOURS");
  }
  for (std::size_t i = 0; i < left.size(); ++i) out += (i == 0 ? "LEFT OUT: " : ", ") + left[i];
  if (!left.empty()) out += "\n";
  out += "SUNSPOT NUMBER " + Fixed(answer.solar.sunspotNumber, 0) + ", SOLAR FLUX " + Fixed(answer.solar.fluxSfu, 0) +
         "\n";
  return out;
}

std::string SummaryLine(const spots::ClassScore& c, bool withSnr) {
  std::string line = Left(c.name, 17) + Right(std::to_string(c.pathHours), 7) + Right(std::to_string(c.open), 7);
  // A class without path-hours shows 0 % instead of dividing by zero. lround takes halves away
  // from zero, so 3 open of 8 (37.5) shows 38 %.
  const long percent =
      c.pathHours > 0 ? std::lround(100.0 * static_cast<double>(c.open) / static_cast<double>(c.pathHours)) : 0;
  line += Right(std::to_string(percent) + " %", 8);
  if (withSnr) {
    if (c.difference) {
      line += Right(Fixed(c.difference->medianDb, 1), 10) + "  " + Fixed(c.difference->lowerQuartileDb, 1) + " TO " +
              Fixed(c.difference->upperQuartileDb, 1);
    } else {
      line += Right("-", 10);
    }
  }
  return line + "\n";
}

std::string Text(const SpotsAnswer& answer) {
  const spots::SpotScore& s = answer.score;
  const bool withSnr = AnyPredictedSnr(s);
  std::string out = ReadingText(answer);
  // The account of the log is still returned when nothing was scored, so the reader can see why:
  // bad rows, or spots that were left out.
  if (s.groups.empty()) return out + "\nNO HEARD PATH-HOUR TO SCORE\n";
  out += "\nDATE        UTC BAND MODE   TX     RX        KM SPOTS    SNR  PREDICTED %DAYS SIGNAL";
  // The heading, each row and the class tables all follow the same `withSnr`; a column added under
  // it in one place has to be added in the others.
  out += withSnr ? "   PRED SNR READ %   DIFF\n" : "\n";
  for (const spots::ScoredGroup& g : s.groups) {
    std::string line = DateText(g.date) + Right(std::to_string(g.hourUtc), 5) + " " +
                       Left(std::string(BandName(g.band)), 4) + " " + Left(Upper(g.mode), 6) + " " +
                       Left(g.transmitterSquare, 6) + " " + Left(g.receiverSquare, 6) +
                       Right(Fixed(g.distanceKm, 0), 6) + Right(std::to_string(g.spots), 6) +
                       Right(Fixed(g.observedSnrDb, 1), 7) + "  ";
    if (g.predicted.showsValues) {
      // Adding a half and taking the floor rounds ties upwards, so -11.5 becomes -11 and 2.5
      // becomes 3. Fixed by itself would leave ties to to_chars, which takes 2.5 to the even 2.
      line += Left(g.predicted.mode, 9) + Right(std::to_string(g.predicted.daysPercent), 6) +
              Right(Fixed(std::floor(g.predicted.signalDb + 0.5f), 0), 7);
    } else {
      // Without a usable mode the row still fills the same three widths (9, 6 and 7), so the SNR
      // columns after it stay in place.
      line += Left("-", 9) + Right("0", 6) + Right("-", 7);
    }
    if (withSnr) {
      line += Right(g.predictedSnrDb ? Fixed(*g.predictedSnrDb, 1) : "-", 11) +
              Right(g.readablePercent ? Fixed(*g.readablePercent, 0) : "-", 7) +
              Right(g.differenceDb ? Fixed(*g.differenceDb, 1) : "-", 7);
    }
    out += line + "\n";
  }
  const spots::ScoreSummary& summary = s.summary;
  // The max keeps the divisor at 1 or more if the summary holds no path-hours.
  const long percent = std::lround(100.0 * static_cast<double>(summary.open) /
                                   static_cast<double>(std::max<std::int64_t>(1, summary.pathHours)));
  out += "\nHEARD PATH-HOURS " + std::to_string(summary.pathHours) + ", CALLED OPEN (MORE THAN 0 % DAYS) " +
         std::to_string(summary.open) + " (" + std::to_string(percent) + " %)\n";
  if (withSnr && summary.difference) {
    out += "PREDICTED LESS OBSERVED SNR: MEDIAN " + Fixed(summary.difference->medianDb, 1) + " DB, QUARTILES " +
           Fixed(summary.difference->lowerQuartileDb, 1) + " TO " + Fixed(summary.difference->upperQuartileDb, 1) +
           " DB\n";
  }
  // One heading serves both tables. Each title replaces as many of its leading blanks as it has
  // letters, 7 for "BY BAND" and 11 for "BY DISTANCE", so HEARD and OPEN stand in the same columns
  // under either. A new title needs its own count in substr.
  const std::string head =
      std::string("                   HEARD   OPEN        ") + (withSnr ? "  MEDIAN  QUARTILES" : "");
  out += "\nBY BAND" + head.substr(7) + "\n";
  for (const spots::ClassScore& c : summary.byBand) out += SummaryLine(c, withSnr);
  out += "\nBY DISTANCE" + head.substr(11) + "\n";
  for (const spots::ClassScore& c : summary.byDistance) out += SummaryLine(c, withSnr);
  return out;
}

std::string Csv(const SpotsAnswer& answer) {
  // The heading and the row below are two separate lists that must keep the same order: 15
  // columns, then those of ModeCsvColumns, matched by ModeCsvFields, then the last four. With no
  // groups the heading stands alone.
  std::string out =
      "date,hour_utc,band,log_mode,tx_square,rx_square,tx_call,rx_call,distance_km,spots,frequency_mhz,power_dbm,"
      "power_kw,observed_snr_db,open," +
      std::string(ModeCsvColumns()) + ",predicted_snr_db,required_snr_db,readable_percent,difference_db\n";
  for (const spots::ScoredGroup& g : answer.score.groups) {
    // The mode, squares and calls are free text and go through CsvField; the other fields written
    // here are numbers, dates, band names or true and false.
    out += DateText(g.date) + "," + std::to_string(g.hourUtc) + "," + std::string(BandName(g.band)) + "," +
           CsvField(g.mode) + "," + CsvField(g.transmitterSquare) + "," + CsvField(g.receiverSquare) + "," +
           CsvField(g.transmitterCall) + "," + CsvField(g.receiverCall) + "," + ShortestText(g.distanceKm) + "," +
           std::to_string(g.spots) + "," + ShortestText(g.frequencyMhz) + "," + OptionalCsv(g.powerDbm) + "," +
           ShortestText(g.powerKw) + "," + ShortestText(g.observedSnrDb) + "," + (g.open ? "true" : "false") + "," +
           ModeCsvFields(g.predicted) + "," + OptionalCsv(g.predictedSnrDb) + "," + OptionalCsv(g.requiredSnrDb) + "," +
           OptionalCsv(g.readablePercent) + "," + OptionalCsv(g.differenceDb) + "\n";
  }
  return out;
}

// The group with the most spots among those `of` lets through (the first of them in the answer's order on a tie).
template <typename Key, typename KeyOf>
std::optional<Key> Busiest(const std::vector<spots::ScoredGroup>& groups, KeyOf keyOf) {
  std::map<Key, std::pair<std::int64_t, std::size_t>> counts;  // spots, first index
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto key = keyOf(groups[i]);
    // A key function returns nullopt to leave a group out of the count.
    if (!key) continue;
    // try_emplace stores the index only when the key is new, so the index remains that of the
    // key's first group while the spots add up over all its groups.
    counts.try_emplace(*key, 0, i).first->second.first += groups[i].spots;
  }
  std::optional<Key> best;
  // Starting at -1 lets a key win even if its spots add up to 0; `best` stays empty only when no
  // group was let through.
  std::pair<std::int64_t, std::size_t> bestCount{-1, 0};
  for (const auto& [key, count] : counts) {
    // The map runs in key order, so the stored index is what settles a tie by the answer's order.
    // If A has 3 + 2 spots from index 0 and B has 5 from index 1, A wins whichever key sorts
    // first.
    if (count.first > bestCount.first || (count.first == bestCount.first && count.second < bestCount.second)) {
      best = key;
      bestCount = count;
    }
  }
  return best;
}

bool SameDate(const api::Date& a, const api::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The position is that of the locator square; the call, when the log gave one, serves only as the
// label.
api::Place SquarePlace(const std::string& square, const std::string& call) {
  api::Place place = api::PlaceOfLocator(square);
  place.name = call.empty() ? square : call;
  return place;
}

}  // namespace

namespace {

// The parts of the answer's JSON: the inputs and the log, one group, the summary.
Json HeadJson(const SpotsAnswer& answer) {
  const spots::SpotScore& s = answer.score;
  Json json;
  json["command"] = "spots";
  json["inputs"] = Json{{"file", answer.file},
                        {"sunspotNumber", JsonNumber(answer.solar.sunspotNumber)},
                        {"fluxSfu", JsonNumber(answer.solar.fluxSfu)}};
  Json bad = Json::array();
  // This list may be shorter than the "badRows" count, which covers all the rows not read.
  for (const spots::BadRow& row : s.reading.firstBadRows)
    bad.push_back(Json{{"line", row.line}, {"reason", row.reason}});
  json["log"] = Json{{"format", spots::SpotLogFormatText(s.reading.format)},
                     {"lines", s.reading.lines},
                     {"spots", s.reading.spots},
                     {"badRows", s.reading.badRows},
                     {"firstBadRows", std::move(bad)},
                     {"spotsOutsideBands", s.spotsOutsideBands},
                     {"spotsInOneSquare", s.spotsInOneSquare},
                     {"spotsBeyondLimit", s.spotsBeyondLimit}};
  return json;
}

Json GroupJson(const spots::ScoredGroup& g) {
  Json row{{"date", DateText(g.date)},
           {"hourUtc", g.hourUtc},
           {"band", BandName(g.band)},
           {"logMode", g.mode},
           {"txSquare", g.transmitterSquare},
           {"rxSquare", g.receiverSquare},
           {"txCall", g.transmitterCall},
           {"rxCall", g.receiverCall},
           {"distanceKm", JsonNumber(g.distanceKm)},
           {"spots", g.spots},
           {"frequencyMhz", JsonNumber(g.frequencyMhz)},
           {"powerDbm", Optional(g.powerDbm)},
           {"powerKw", JsonNumber(g.powerKw)},
           {"observedSnrDb", JsonNumber(g.observedSnrDb)},
           {"open", g.open}};
  // The ordered JSON type keeps members in the order they are added, so these follow "open".
  // Moving a line changes the order in the output.
  row["predicted"] = g.predicted;
  row["predictedSnrDb"] = Optional(g.predictedSnrDb);
  row["requiredSnrDb"] = Optional(g.requiredSnrDb);
  row["readablePercent"] = Optional(g.readablePercent);
  row["differenceDb"] = Optional(g.differenceDb);
  return row;
}

Json SummaryJson(const spots::ScoreSummary& summary) {
  Json byBand = Json::array();
  for (const spots::ClassScore& c : summary.byBand) byBand.push_back(ClassJson(c));
  Json byDistance = Json::array();
  for (const spots::ClassScore& c : summary.byDistance) byDistance.push_back(ClassJson(c));
  return Json{{"pathHours", summary.pathHours},
              {"open", summary.open},
              {"predictedLessObservedSnr", SpreadJson(summary.difference)},
              {"byBand", std::move(byBand)},
              {"byDistance", std::move(byDistance)}};
}

// A value as JsonText writes it inside the document, `depth` levels in: every line after its first indented
// that much more. (A string's line ends are escaped, so every line end in the text is one of the layout's.)
std::string NestedJsonText(const Json& value, std::size_t depth) {
  // The replace handler puts U+FFFD in place of invalid UTF-8; with the default handler dump would
  // throw, and a stray byte in a log's text would cost the whole document.
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    // The first line gets no indent because it follows its key or the indent written by the
    // caller. At depth 2, each later line gains 4 spaces on top of its own.
    if (c == '\n') out.append(2 * depth, ' ');
  }
  return out;
}

// Dumping the key as a JSON string supplies its quotes and any escapes.
std::string KeyText(std::string_view key) { return Json(std::string(key)).dump() + ": "; }

}  // namespace

nlohmann::ordered_json JsonOf(const SpotsAnswer& answer) {
  Json json = HeadJson(answer);
  Json groups = Json::array();
  for (const spots::ScoredGroup& g : answer.score.groups) groups.push_back(GroupJson(g));
  json["groups"] = std::move(groups);
  json["summary"] = SummaryJson(answer.score.summary);
  return json;
}

// Lays the document out by hand as an indented dump of JsonOf would, but hands it over group by
// group, so the text of a long log need not be held at once. A member added to JsonOf outside the
// shared helpers must be added here too.
void WriteJson(const SpotsAnswer& answer, const std::function<void(std::string_view)>& write) {
  const Json head = HeadJson(answer);
  std::string piece = "{";
  for (const auto& [key, value] : head.items()) {
    // The piece holds just "{" before the first member, so a size above 1 means that a comma is
    // due.
    piece += (piece.size() > 1 ? ",\n  " : "\n  ") + KeyText(key) + NestedJsonText(value, 1);
  }
  piece += ",\n  " + KeyText("groups");
  const std::vector<spots::ScoredGroup>& groups = answer.score.groups;
  if (groups.empty()) {
    // An empty array is written as "[]" on one line, as the JSON library's own dump does.
    piece += "[]";
  } else {
    piece += "[";
    for (std::size_t i = 0; i < groups.size(); ++i) {
      piece += (i == 0 ? "\n    " : ",\n    ") + NestedJsonText(GroupJson(groups[i]), 2);
      // The view points into `piece`, which is cleared next, so `write` must use or copy the text
      // before it returns. The first call also carries the head of the document.
      write(piece);
      piece.clear();
    }
    piece += "\n  ]";
  }
  piece += ",\n  " + KeyText("summary") + NestedJsonText(SummaryJson(answer.score.summary), 1) + "\n}\n";
  write(piece);
}

std::string Write(const SpotsAnswer& answer, Format format) {
  switch (format) {
    case Format::kJson: {
      std::string text;
      WriteJson(answer, [&](std::string_view piece) { text += piece; });
      return text;
    }
    case Format::kCsv:
      return Csv(answer);
    case Format::kText:
      // Text is written after the switch, so the function has a return on each way out.
      break;
  }
  return Text(answer);
}

std::string SnrDotFill(float snrDb) {
  // Each bound belongs to the class above it: -20 gets the second colour and 10 the last.
  // HeardMapSvg labels these classes in its legend, so a changed bound needs its label changed
  // too.
  if (snrDb < -20.0f) return "#2c7bb6";
  if (snrDb < -10.0f) return "#abd9e9";
  if (snrDb < 0.0f) return "#ffffbf";
  if (snrDb < 10.0f) return "#fdae61";
  return "#7b3294";
}

std::string BandChartFileName(const std::string& svgFile) {
  // "map.svg" gives "map-bands.svg" and "map" gives "map-bands.svg" as well. The length test keeps
  // a bare ".svg" from losing its whole name, and the ending is matched in lower case only.
  if (svgFile.size() > 4 && svgFile.ends_with(".svg")) return svgFile.substr(0, svgFile.size() - 4) + "-bands.svg";
  return svgFile + "-bands.svg";
}

namespace {

// The busiest transmitter square at its busiest band and hour: the groups heard then, and the one of them with
// the most spots, which gives the map its frequency and power.
struct BusiestHour {
  // These point into the vector given to BusiestHourOf, so that answer must outlive this struct
  // and stay unchanged.
  std::vector<const spots::ScoredGroup*> heard;
  const spots::ScoredGroup* lead = nullptr;  // none when no path-hour was scored
};

BusiestHour BusiestHourOf(const std::vector<spots::ScoredGroup>& groups) {
  using HourKey = std::tuple<std::string, std::size_t, int, int, int, int>;  // tx, band, date, hour
  // Spots are added up per combination of square, band, date and hour. A square with 10 spots in
  // each of three hours therefore loses to one with 12 in a single hour. The key is always
  // present, so Busiest finds nothing only when there are no groups.
  const auto hourKey = [](const spots::ScoredGroup& g) {
    return std::optional<HourKey>(
        HourKey{g.transmitterSquare, g.band, g.date.year, g.date.month, g.date.day, g.hourUtc});
  };
  const auto busiest = Busiest<HourKey>(groups, hourKey);
  BusiestHour hour;
  if (!busiest) return hour;
  for (const spots::ScoredGroup& g : groups) {
    if (hourKey(g) == busiest) hour.heard.push_back(&g);
  }
  // `heard` cannot be empty here, as the winning key came from one of these groups. On a tie
  // max_element returns the first, which keeps the choice in the answer's order.
  hour.lead = *std::max_element(hour.heard.begin(), hour.heard.end(),
                                [](const auto* a, const auto* b) { return a->spots < b->spots; });
  return hour;
}

std::string HeardMapSvg(const SpotsAnswer& answer, const BusiestHour& hour, const spots::ScoringSettings& settings) {
  // The caller must have checked that there is a lead.
  const spots::ScoredGroup& lead = *hour.lead;
  api::CoverageRequest request;
  request.transmitter = SquarePlace(lead.transmitterSquare, lead.transmitterCall);
  request.date = lead.date;
  request.solar = answer.solar;
  request.station = settings.stationFor(lead.frequencyMhz);
  // The station is made for the lead's frequency, then its frequency and power are set to the
  // lead's own, so the map shows the transmission that was heard and not the configured power.
  request.station.frequencyMhz = lead.frequencyMhz;
  request.station.powerKw = lead.powerKw;
  request.bandName = std::string(BandName(lead.band));
  request.hoursUtc = {lead.hourUtc};
  const api::CoverageMap map = api::ComputeCoverageMap(request, settings.threadCount);
  std::vector<MapDot> dots;
  for (const spots::ScoredGroup* g : hour.heard) {
    const api::Place at = api::PlaceOfLocator(g->receiverSquare);
    const std::string predicted = g->predicted.showsValues
                                      ? g->predicted.mode + " " + std::to_string(g->predicted.daysPercent) + " % DAYS"
                                      : std::string("NO USABLE MODE");
    dots.push_back(MapDot{at.latitudeDeg, at.longitudeDeg, SnrDotFill(g->observedSnrDb),
                          g->receiverSquare + (g->receiverCall.empty() ? "" : " " + g->receiverCall) + ": " +
                              Plural(g->spots, "SPOT", "SPOTS") + ", SNR " + Fixed(g->observedSnrDb, 1) +
                              " DB; PREDICTED " + predicted});
  }
  // The colours come from SnrDotFill with one sample value from each class, so they cannot drift
  // from the dots; the label texts are written by hand.
  const MapDotLegend legend{"HEARD, SNR DB:",
                            {{SnrDotFill(-21.0f), "BELOW -20"},
                             {SnrDotFill(-15.0f), "-20 TO -11"},
                             {SnrDotFill(-5.0f), "-10 TO -1"},
                             {SnrDotFill(5.0f), "0 TO 9"},
                             {SnrDotFill(10.0f), "10 OR MORE"}}};
  // The request holds a single hour, so the map to draw is number 0.
  return CoverageMapSvg(map, 0, MapQuantity::kDays, MapProjection::kEquirectangular, std::nullopt, dots, legend);
}

// The band chart of the lead's transmitter's busiest path on that date, with the band and hours that had spots framed.
std::string HeardBandChartSvg(const SpotsAnswer& answer, const spots::ScoredGroup& lead,
                              const spots::ScoringSettings& settings) {
  const auto& stationFor = settings.stationFor;
  const int threadCount = settings.threadCount;
  const std::vector<spots::ScoredGroup>& groups = answer.score.groups;
  using PathKey = std::string;
  const auto pathKey = [&](const spots::ScoredGroup& g) {
    return g.transmitterSquare == lead.transmitterSquare && SameDate(g.date, lead.date)
               ? std::optional<PathKey>(g.receiverSquare)
               : std::nullopt;
  };
  // The lead passes pathKey itself, so a key is found as long as `lead` is one of the answer's
  // groups.
  const std::string receiver = *Busiest<PathKey>(groups, pathKey);
  api::PathRequest path;
  path.transmitter = SquarePlace(lead.transmitterSquare, lead.transmitterCall);
  path.receiver = SquarePlace(receiver, "");
  path.date = lead.date;
  path.solar = answer.solar;
  api::BandChartRequest chart = api::DefaultBandChartRequest();
  // One flag per band and hour, band after band. With 24 hours, band 2 at 14 UTC is flag 2 * 24 +
  // 14 = 62. The hour serves directly as the column number, which relies on the chart's hours
  // starting at 0 and rising by one.
  std::vector<bool> framed(api::kBandCount * chart.hoursUtc.size(), false);
  for (const spots::ScoredGroup& g : groups) {
    if (pathKey(g) == receiver) {
      framed[g.band * chart.hoursUtc.size() + static_cast<std::size_t>(g.hourUtc)] = true;
      path.receiver.name = g.receiverCall.empty() ? receiver : g.receiverCall;
    }
  }
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    chart.stations[band] = stationFor(api::AmateurBands()[band].frequencyMhz);
    // All bands get the lead's power, so the rows differ by band and station defaults and not by
    // the power used.
    chart.stations[band].powerKw = lead.powerKw;
  }
  const api::Path set = api::SetUpPath(path);
  const BandsAnswer bands = AnswerBands(set, chart, threadCount);
  return BandsSvg(bands, nullptr, std::nullopt, &framed, "FRAMED: A BAND AND HOUR WITH SPOTS IN THE LOG");
}

}  // namespace

SpotsAnswer AnswerSpots(std::string_view bytes, const std::string& file, const spots::ScoringSettings& settings) {
  try {
    // The solar figures are kept with the score so that the reports and pictures state the ones
    // used for scoring.
    return SpotsAnswer{file, settings.solar, spots::ScoreSpotLog(bytes, file, settings)};
  } catch (const spots::SpotLogError& error) {
    // A log that cannot be scored is reported like a wrong command line; other exceptions pass
    // through unchanged.
    throw UsageError(error.what());
  }
}

spots::ScoringSettings SpotsSettingsOf(const Inputs& inputs, const FileStation& station,
                                       const CommandEnvironment& environment) {
  spots::ScoringSettings settings;
  settings.solar = SolarOf(inputs, station);
  // The inputs and the station are captured by value, so the settings can be used after the
  // arguments are gone.
  settings.stationFor = [inputs, station](float frequencyMhz) { return StationOf(frequencyMhz, inputs, station); };
  settings.threadCount = ThreadsOf(environment);
  settings.mode = inputs.mode ? inputs.mode : station.mode;
  // Presence is tested, not the value, so a required SNR of 0 dB on the command line still
  // overrides the station file. With neither given it stays empty.
  settings.requiredSnrDb = inputs.requiredSnrDb ? inputs.requiredSnrDb : station.requiredSnrDb;
  settings.noise = NoiseEnvironmentOf(inputs, station);
  return settings;
}

std::string SpotsMapSvg(const SpotsAnswer& answer, const spots::ScoringSettings& settings) {
  const BusiestHour hour = BusiestHourOf(answer.score.groups);
  // Without a scored path-hour there is nothing to centre a map on, and the result is an empty
  // string.
  if (hour.lead == nullptr) return {};
  return HeardMapSvg(answer, hour, settings);
}

SpotsPictures DrawSpots(const SpotsAnswer& answer, const spots::ScoringSettings& settings) {
  // Found once and used for both pictures, so the map and the band chart show the same transmitter
  // and date.
  const BusiestHour hour = BusiestHourOf(answer.score.groups);
  if (hour.lead == nullptr) return {};
  return SpotsPictures{HeardMapSvg(answer, hour, settings), HeardBandChartSvg(answer, *hour.lead, settings)};
}

}  // namespace hopwise::answers
