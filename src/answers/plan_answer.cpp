/*
 * Computes a 24-hour plan of band openings from one transmitter to several receivers and writes it
 * as text, JSON, CSV or SVG. PlanRequestOf settles the inputs, AnswerPlan computes a band chart
 * per target and date and gathers them in a charts::Plan, and Write and PlanSvgOf only render that
 * result. The targets are computed over the same date and hour columns in the same order, so the
 * first target's hours stand for the whole plan wherever a column is looked up.
 */
#include "answers/plan_answer.h"

#include <ctime>

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "answers/readability_answers.h"
#include "charts/utf8_text.h"
#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kHoursPerDay = 24;
constexpr int kLocatorCharacters = 6;
constexpr long kSecondsPerHour = 3600;

// Midnight in UTC: timegm ignores the machine's time zone, so adding 24 hours lands on the next
// date without a daylight-saving shift. struct tm counts years from 1900 and months from 0.
std::time_t MidnightOf(const api::Date& date) {
  std::tm day{};
  day.tm_year = date.year - 1900;
  day.tm_mon = date.month - 1;
  day.tm_mday = date.day;
  return ::timegm(&day);
}

bool SameDate(const api::Date& a, const api::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The part of a date line before its first comma ("21 JUN 1990").
std::string DateOfLine(const std::string& line) { return line.substr(0, line.find(',')); }

}  // namespace

// Going through seconds leaves month ends and leap years to the C library: 31 December 1990 gives
// 1 January 1991. The date comes back unchanged if the conversion fails.
api::Date NextDate(const api::Date& date) {
  const std::time_t next = MidnightOf(date) + kHoursPerDay * kSecondsPerHour;
  std::tm utc{};
  if (::gmtime_r(&next, &utc) == nullptr) return date;
  return api::Date{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

PlanRequest PlanRequestOf(const Inputs& c, const std::vector<std::string>& targets, const FileStation& station,
                          const CommandEnvironment& environment) {
  PlanRequest request;
  std::string source;
  request.transmitter = TransmitterOf(c, station, environment, source);
  for (const std::string& target : targets) request.targets.push_back(PlaceOf("rx", target, station));
  // Targets given by the caller replace the station file's receivers; the two lists are not
  // merged.
  if (request.targets.empty()) {
    for (const StationFile::Receiver& receiver : station.file.receivers) {
      request.targets.push_back(api::ReadPlace("rx", receiver.place.text, receiver.name, receiver.name));
    }
  }
  if (request.targets.empty()) throw MissingInput("rx", "is required (--rx PLACE), or receivers in the station file");
  request.direction = c.longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  request.solar = SolarOf(c, station);
  request.chart = BandChartRequestOf(c, station);
  const auto& now = environment.now;
  request.startDate = c.date ? *c.date : now ? now->date : environment.today;
  // The current hour is the default only while the date is defaulted too; a date given without a
  // start hour begins at 0 UTC.
  request.startHourUtc = c.from ? static_cast<int>(*c.from) : (!c.date && now) ? now->hourUtc : 0;
  request.now = NowOfChart(c, environment);
  return request;
}

PlanAnswer AnswerPlan(const PlanRequest& request, int threadCount) {
  PlanAnswer answer{request, {}};
  // The window in at most two dates: the start date's hours, then the next date's.
  struct Part {
    api::Date date;
    std::vector<int> hours;
  };
  // A start at 18 gives hours 18 to 23 on the start date and 0 to 17 on the next, 24 columns in
  // all. A start at 0 fills the day in one part, and the second is left out because its last hour
  // would be -1.
  std::vector<Part> parts{{request.startDate, api::HoursFromTo(request.startHourUtc, kHoursPerDay - 1)}};
  if (request.startHourUtc > 0) {
    parts.push_back({NextDate(request.startDate), api::HoursFromTo(0, request.startHourUtc - 1)});
  }
  charts::Plan& plan = answer.plan;
  std::vector<std::string> dateLines;
  for (const api::Place& receiver : request.targets) {
    charts::PlanTarget target;
    target.receiver = receiver;
    target.locator = api::LocatorOfPlace(receiver, kLocatorCharacters);
    for (const Part& part : parts) {
      api::PathRequest pathRequest;
      pathRequest.transmitter = request.transmitter;
      pathRequest.receiver = receiver;
      pathRequest.date = part.date;
      pathRequest.direction = request.direction;
      pathRequest.solar = request.solar;
      const api::Path path = api::SetUpPath(pathRequest);
      target.distanceKm = path.Figures().distanceKm;
      // Only the first target adds date lines, one per part, since plan.targets stays empty until
      // that target is finished. Pushing the target before its parts are done would lose the
      // second date.
      if (plan.targets.empty()) dateLines.push_back(api::ChartCaptionOf(path).dateLine);
      api::BandChartRequest chartRequest = request.chart;
      chartRequest.hoursUtc = part.hours;
      const api::BandChart chart = api::ComputeBandChart(path, chartRequest, threadCount);
      // Both versions of a cell are kept: `bands` holds the computed values that JSON and CSV
      // write out, `shown` the ones judged for readability. The best band is picked from `shown`,
      // so it need not be the one that the values in `bands` suggest.
      const api::BandChart judged = request.chart.readability ? ReadableChart(chart) : chart;
      for (std::size_t c = 0; c < chart.hoursUtc.size(); ++c) {
        charts::PlanHour hour;
        hour.date = part.date;
        hour.hourUtc = chart.hoursUtc[c];
        for (std::size_t band = 0; band < api::kBandCount; ++band) {
          hour.bands[band] = chart.Cell(band, c);
          hour.shown[band] = judged.Cell(band, c);
        }
        hour.mufMhz = chart.mufMhz[c];
        hour.lufMhz = chart.lufMhz[c];
        hour.grayline = chart.graylineHour[c];
        hour.bestBand = charts::BestBandOf(hour.shown);
        target.hours.push_back(std::move(hour));
      }
    }
    plan.targets.push_back(std::move(target));
  }
  if (request.now && !plan.targets.empty()) {
    const std::vector<charts::PlanHour>& hours = plan.targets.front().hours;
    for (std::size_t c = 0; c < hours.size(); ++c) {
      // The date has to match as well as the hour. In a window from 18 UTC on 21 June, the column
      // for 5 UTC belongs to 22 June, so 5 UTC on 21 June marks nothing and nowColumn stays unset.
      if (SameDate(hours[c].date, request.now->date) && hours[c].hourUtc == request.now->hourUtc) plan.nowColumn = c;
    }
  }
  if (request.chart.readability) {
    std::string note = ReadableShadingNote(*request.chart.readability);
    while (!note.empty() && note.back() == '\n') note.pop_back();
    // The plan's own heading says what the shades are; the note keeps the mode, the requirement and the noise.
    const std::size_t colon = note.find(": ");
    if (colon != std::string::npos) note = note.substr(colon + 2);
    plan.readableNote = note;
  }
  const std::size_t count = request.targets.size();
  plan.caption.pathLine = request.transmitter.name + " TO " + std::to_string(count) +
                          (count == 1 ? " TARGET, " : " TARGETS, ") +
                          (request.direction == api::PathDirection::kLong ? "LONG PATH" : "SHORT PATH");
  if (!dateLines.empty()) {
    const std::string& first = dateLines.front();
    // Keeps the first comma and everything after it, so that it can be appended once behind the
    // whole date range.
    const std::string solar = first.find(',') == std::string::npos ? "" : first.substr(first.find(','));
    // The window ends 23 hours after its start: 18 gives (18 + 23) % 24 = 17, and 0 gives 23. The
    // caption then runs from "21 JUN 1990 18 UTC" to "22 JUN 1990 17 UTC".
    const int lastHour = (request.startHourUtc + kHoursPerDay - 1) % kHoursPerDay;
    plan.caption.dateLine = DateOfLine(first) + " " + std::to_string(request.startHourUtc) + " UTC TO " +
                            DateOfLine(dateLines.back()) + " " + std::to_string(lastHour) + " UTC" + solar;
  }
  return answer;
}

// Reads the columns off the first target, in the order nowColumn counts them; a plan without
// targets has none.
std::vector<std::pair<api::Date, int>> PlanColumns(const PlanAnswer& answer) {
  std::vector<std::pair<api::Date, int>> columns;
  if (answer.plan.targets.empty()) return columns;
  for (const charts::PlanHour& hour : answer.plan.targets.front().hours) columns.emplace_back(hour.date, hour.hourUtc);
  return columns;
}

namespace {

// The plan with the names made safe for a terminal.
charts::Plan ShownOnTerminal(const charts::Plan& plan) {
  // Works on a copy, so the answer keeps the names as given for the other formats. The path line
  // is treated too because it begins with the transmitter's name.
  charts::Plan shown = plan;
  shown.caption.pathLine = charts::WithVisibleControls(shown.caption.pathLine);
  for (charts::PlanTarget& target : shown.targets) {
    target.receiver.name = charts::WithVisibleControls(target.receiver.name);
  }
  return shown;
}

Json PlanJson(const PlanAnswer& answer) {
  const PlanRequest& request = answer.request;
  const auto& bands = api::AmateurBands();
  Json json;
  json["command"] = "plan";
  json["inputs"] = Json{{"transmitter", request.transmitter},
                        {"startDate", DateText(request.startDate)},
                        {"startHourUtc", request.startHourUtc},
                        {"hours", kHoursPerDay},
                        {"path", api::PathDirectionText(request.direction)},
                        {"sunspotNumber", JsonNumber(request.solar.sunspotNumber)},
                        {"fluxSfu", JsonNumber(request.solar.fluxSfu)}};
  if (answer.plan.nowColumn) {
    // nowColumn is set only when there is a first target and indexes that target's hours, so
    // front() is valid here.
    const charts::PlanHour& hour = answer.plan.targets.front().hours[*answer.plan.nowColumn];
    json["now"] = Json{{"date", DateText(hour.date)}, {"hourUtc", hour.hourUtc}};
  } else {
    json["now"] = nullptr;
  }
  // This must stay the last key added to `json`: ordered_json stores its members in a vector, and
  // a later insertion could move the array that this reference points to.
  auto& targets = json["targets"] = Json::array();
  for (const charts::PlanTarget& target : answer.plan.targets) {
    auto hours = Json::array();
    for (const charts::PlanHour& hour : target.hours) {
      auto cells = Json::array();
      for (std::size_t band = 0; band < bands.size(); ++band) {
        Json cell{{"band", bands[band].name}, {"frequencyMhz", JsonNumber(bands[band].frequencyMhz)}};
        // Merges the cell's own fields behind the band and frequency; a field of the same name
        // would overwrite the one already there.
        cell.update(Json(hour.bands[band]));
        if (request.chart.readability) AddReadabilityJson(hour.bands[band].readability, cell);
        cells.push_back(std::move(cell));
      }
      // A negative bestBand means that no band was picked, and must be caught before the cast
      // turns it into a huge index.
      const Json bestBand =
          hour.bestBand < 0 ? Json(nullptr) : Json(bands[static_cast<std::size_t>(hour.bestBand)].name);
      hours.push_back(Json{{"date", DateText(hour.date)},
                           {"hourUtc", hour.hourUtc},
                           {"bestBand", bestBand},
                           {"mufMhz", JsonNumber(hour.mufMhz)},
                           {"lufMhz", JsonNumber(hour.lufMhz)},
                           {"grayline", hour.grayline},
                           {"bands", std::move(cells)}});
    }
    targets.push_back(Json{
        {"receiver", target.receiver}, {"distanceKm", JsonNumber(target.distanceKm)}, {"hours", std::move(hours)}});
  }
  return json;
}

}  // namespace

// CSV is the case that falls through: one row per target, hour and band. `local` reaches only the
// text form; JSON and CSV give hours in UTC.
std::string Write(const PlanAnswer& answer, Format format, bool colour, const charts::LocalHours* local) {
  if (format == Format::kText) return charts::PlanText(ShownOnTerminal(answer.plan), colour, local);
  if (format == Format::kJson) return JsonText(PlanJson(answer));
  const auto& bands = api::AmateurBands();
  // The header must keep the order in which the rows are joined below. The readability columns are
  // added under the same condition as their fields, and without a comma here, so both have to
  // bring their own leading comma.
  std::string out = "target,locator,date,hour_utc,band,frequency_mhz," + std::string(ModeCsvColumns()) +
                    (answer.request.chart.readability ? std::string(kReadabilityColumns) : "") +
                    ",best,muf_mhz,luf_mhz,grayline,now\n";
  const auto& plan = answer.plan;
  for (const charts::PlanTarget& target : plan.targets) {
    for (std::size_t c = 0; c < target.hours.size(); ++c) {
      const charts::PlanHour& hour = target.hours[c];
      const std::string head = CsvField(target.receiver.name) + "," + target.locator + "," + DateText(hour.date) + "," +
                               std::to_string(hour.hourUtc) + ",";
      const bool readable = answer.request.chart.readability.has_value();
      // The hour's values repeat on each of its band rows. An unset nowColumn compares unequal to
      // every index, so `now` is then 0 throughout.
      const std::string tail = "," + ShortestText(hour.mufMhz) + "," + ShortestText(hour.lufMhz) + "," +
                               (hour.grayline ? "1" : "0") + "," + (plan.nowColumn == c ? "1" : "0") + "\n";
      for (std::size_t band = 0; band < bands.size(); ++band) {
        // `best` is 1 on at most one row of an hour, and on none when bestBand is negative.
        out += head + std::string(bands[band].name) + "," + ShortestText(bands[band].frequencyMhz) + "," +
               ModeCsvFields(hour.bands[band]) + (readable ? ReadabilityCsv(hour.bands[band].readability) : "") + "," +
               (hour.bestBand == static_cast<int>(band) ? "1" : "0") + tail;
      }
    }
  }
  return out;
}

std::string PlanSvgOf(const PlanAnswer& answer, const charts::LocalHours* local) {
  return charts::PlanSvg(answer.plan, local);
}

}  // namespace hopwise::answers
