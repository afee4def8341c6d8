/*
 * Turns readability and receiver noise figures into the text, CSV and JSON of the answers.
 * Optional readability goes one of two ways: into a JSON object member by member, or through a
 * small stack buffer straight onto a growing string, for CSV fields and JSON text. Both ways give
 * the same five figures in the same order and keep the places of those that have no value. A chart
 * can also be copied with its day percentages replaced by readable ones. The noise answer is
 * computed first, hour by hour, and written afterwards in the format asked, so writing computes no
 * noise of its own.
 */
#include "answers/readability_answers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

using Json = nlohmann::ordered_json;

// Serves both as the number of rows of a noise answer and as the modulus that wraps local time.
constexpr int kHoursPerDay = 24;
constexpr float kDegreesPerHour = 15.0f;

// Tenths of a dB or of a percent, halves up: what the answers show of these figures.
float Tenths(float value) { return std::floor(value * 10.0f + 0.5f) / 10.0f; }

// Changes the ASCII letters a to z only, whatever the locale; digits, signs and other bytes pass
// through as they are.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A fixed-point figure right-aligned in `width` columns with one decimal.
std::string Field(float value, int width) {
  char text[32];
  // The width is a minimum: a longer figure is printed whole and pushes the rest of its row to the
  // right. A NaN or an infinity comes out as the text printf gives it.
  std::snprintf(text, sizeof text, "%*.1f", width, static_cast<double>(Tenths(value)));
  return text;
}

// "FT8, REQUIRED SNR -21 DB IN 2500 HZ, RESIDENTIAL NOISE".
std::string RequestText(const api::ReadabilityRequest& asked) {
  // An empty mode means that only a required SNR was given, so the text says OWN REQUIREMENT in
  // the mode's place.
  return (asked.mode.empty() ? std::string("OWN REQUIREMENT") : Upper(asked.mode)) + ", REQUIRED SNR " +
         ShortestText(api::RequiredSnrOf(asked)) + " DB IN " + ShortestText(api::kReferenceBandwidthHz) + " HZ, " +
         Upper(api::NoiseEnvironmentName(asked.noise)) + " NOISE";
}

// The deviations are rounded apart from the median, so a reader who adds the two shown figures may
// be a tenth away from the rounded sum.
Json FigureJson(const api::NoiseFigure& figure) {
  return Json{{"medianDb", JsonNumber(Tenths(figure.medianDb))},
              {"upperDecileDb", JsonNumber(Tenths(figure.upperDecileDb))},
              {"lowerDecileDb", JsonNumber(Tenths(figure.lowerDecileDb))}};
}

// Starts with a comma, so it can follow a field already written; four calls in a row fill the
// twelve columns of the four noise sources.
std::string FigureCsv(const api::NoiseFigure& figure) {
  return "," + ShortestText(Tenths(figure.medianDb)) + "," + ShortestText(Tenths(figure.upperDecileDb)) + "," +
         ShortestText(Tenths(figure.lowerDecileDb));
}

// West longitudes are positive here. The sign goes into the letter and the magnitude into the
// number: latitude 51.5 and longitude -0.1 give "51.5N 0.1E". Zero counts as N and as W.
std::string PositionText(const api::Place& place) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%c %.1f%c", static_cast<double>(std::fabs(place.latitudeDeg)),
                place.latitudeDeg < 0.0f ? 'S' : 'N', static_cast<double>(std::fabs(place.longitudeDeg)),
                place.longitudeDeg < 0.0f ? 'E' : 'W');
  return text;
}

}  // namespace

Json ReadabilityJson(const api::ReadabilityRequest& request) {
  // The ordered JSON type keeps the members in the order written here. An empty mode becomes null,
  // not an empty string.
  return Json{{"mode", request.mode.empty() ? Json(nullptr) : Json(request.mode)},
              {"requiredSnrDb", JsonNumber(api::RequiredSnrOf(request))},
              {"noise", api::NoiseEnvironmentName(request.noise)},
              {"referenceBandwidthHz", JsonNumber(api::kReferenceBandwidthHz)}};
}

void AddReadabilityJson(const std::optional<api::Readability>& readability, Json& json) {
  if (!readability) {
    // The keys are written even when there is no readability, so every row has the same members. A
    // figure added below needs its key here too.
    for (const char* key : {"noiseDbw", "snrDb", "snrDbHz", "requiredSnrDb", "readablePercent"}) json[key] = nullptr;
    return;
  }
  const api::Readability& r = *readability;
  json["noiseDbw"] = JsonNumber(Tenths(r.noiseDbw));
  json["snrDb"] = r.hasSignal ? JsonNumber(Tenths(r.snrDb)) : Json(nullptr);
  json["snrDbHz"] = r.hasSignal ? JsonNumber(Tenths(r.snrDbHz)) : Json(nullptr);
  // The requirement is the value the SNR is compared with, so it is passed on as it stands and not
  // rounded to tenths like the computed figures.
  json["requiredSnrDb"] = JsonNumber(r.requiredSnrDb);
  json["readablePercent"] = JsonNumber(Tenths(r.readablePercent));
}

namespace {

// A row's readability figures written into a buffer on the stack, then appended at once: `name` before each (a
// comma, or a JSON member's name), the figure's shortest text, or `none` for a figure not shown.
class ReadabilityFigures {
 public:
  // Keeps a view and no copy, so the text behind `none` must outlive the object; the callers pass
  // string literals.
  explicit ReadabilityFigures(std::string_view none) : none_(none) {}
  // A figure that is NaN or infinite is written as `none` even when it is to be shown, since
  // neither has a JSON number form.
  void Figure(std::string_view name, float value, bool shown) {
    // No bounds are checked here. The buffer is sized for five calls with names of at most 24
    // characters; the longest in use, the one for readablePercent, has 21. A sixth figure or a
    // longer name needs a larger buffer.
    std::memcpy(at_, name.data(), name.size());
    at_ += name.size();
    if (shown && std::isfinite(value)) {
      at_ = WriteShortestText(at_, value);
    } else {
      std::memcpy(at_, none_.data(), none_.size());
      at_ += none_.size();
    }
  }
  // The buffer has no terminating zero and is not initialised past `at_`, so the length comes from
  // the two pointers.
  void AppendTo(std::string& out) const { out.append(buffer_, static_cast<std::size_t>(at_ - buffer_)); }

 private:
  std::string_view none_;
  // Five figures of at most 24 characters each for its name, and room for the last one's text.
  char buffer_[5 * 24 + 5 * 16 + kShortestTextMost];
  // Points into the object's own buffer. A copy would still point into the buffer of the object it
  // was copied from, so each object is used where it was built.
  char* at_ = buffer_;
};

}  // namespace

void AppendReadabilityJsonText(std::string& out, const std::optional<api::Readability>& readability) {
  if (!readability) {
    // Must name the same members in the same order as the calls below.
    out +=
        ", \"noiseDbw\": null, \"snrDb\": null, \"snrDbHz\": null, \"requiredSnrDb\": null, "
        "\"readablePercent\": null";
    return;
  }
  const api::Readability& r = *readability;
  ReadabilityFigures figures("null");
  figures.Figure(", \"noiseDbw\": ", Tenths(r.noiseDbw), true);
  // Without a signal the member stays and its value is the word null; the noise, the requirement
  // and the percentage are still written.
  figures.Figure(", \"snrDb\": ", Tenths(r.snrDb), r.hasSignal);
  figures.Figure(", \"snrDbHz\": ", Tenths(r.snrDbHz), r.hasSignal);
  figures.Figure(", \"requiredSnrDb\": ", r.requiredSnrDb, true);
  figures.Figure(", \"readablePercent\": ", Tenths(r.readablePercent), true);
  figures.AppendTo(out);
}

void AppendReadabilityCsv(std::string& out, const std::optional<api::Readability>& readability) {
  if (!readability) {
    // Five commas for five empty fields, one for each name in kReadabilityColumns, so that later
    // columns do not shift.
    out += ",,,,,";
    return;
  }
  const api::Readability& r = *readability;
  // A missing figure is an empty field: without a signal, noise -140.2, requirement -21 and 0
  // percent give ",-140.2,,,-21,0".
  ReadabilityFigures figures("");
  figures.Figure(",", Tenths(r.noiseDbw), true);
  figures.Figure(",", Tenths(r.snrDb), r.hasSignal);
  figures.Figure(",", Tenths(r.snrDbHz), r.hasSignal);
  figures.Figure(",", r.requiredSnrDb, true);
  figures.Figure(",", Tenths(r.readablePercent), true);
  figures.AppendTo(out);
}

std::string ReadabilityCsv(const std::optional<api::Readability>& readability) {
  std::string out;
  AppendReadabilityCsv(out, readability);
  return out;
}

std::string ReadableShadingNote(const api::ReadabilityRequest& request) {
  return "SHADED BY READABLE % DAYS: " + RequestText(request) + "\n";
}

std::string ReadabilityTable(const api::PredictionRequest& request, const api::Prediction& prediction) {
  // The empty text lets a caller append the result whether or not a mode was asked for.
  if (!request.readability) return "";
  std::string text = "\nREADABILITY: " + RequestText(*request.readability) + "\n";
  text += "  UTC  MODE      NOISE DBW   SNR DB   DB-HZ  % DAYS  READABLE %\n";
  for (const api::PredictionRow& row : prediction.rows) {
    // A row without readability gets no line at all, so the table can be shorter than the
    // prediction.
    if (!row.readability) continue;
    const api::Readability& r = *row.readability;
    char time[16];
    std::snprintf(time, sizeof time, "%5.1f", static_cast<double>(row.timeUtc));
    std::string mode = row.showsValues ? row.mode : std::string("-");
    // Pads the mode to the 8 columns its heading allows. A mode of 8 characters or more gets one
    // space, which keeps it apart from the noise figure.
    mode += mode.size() < 8 ? std::string(8 - mode.size(), ' ') : std::string(" ");
    // The dashes for a missing signal fill the same 9 and 8 columns as the two SNR figures, so the
    // % days column stays in line.
    text +=
        std::string(time) + "  " + mode + Field(r.noiseDbw, 11) +
        (r.hasSignal ? Field(r.snrDb, 9) + Field(r.snrDbHz, 8) : std::string(8, ' ') + "-" + std::string(7, ' ') + "-");
    char days[16];
    std::snprintf(days, sizeof days, "%8d", row.daysPercent);
    text += std::string(days) + Field(r.readablePercent, 12) + "\n";
  }
  return text;
}

api::BandChart ReadableChart(const api::BandChart& chart) {
  // Works on a copy, so the chart passed in keeps its own % days.
  api::BandChart readable = chart;
  for (api::PredictionRow& cell : readable.cells) {
    if (!cell.readability) continue;
    // Rounded before the test below: 0.4 becomes 0 and the cell is blanked, while 0.5 becomes 1
    // and stays visible.
    const int percent = static_cast<int>(std::floor(cell.readability->readablePercent + 0.5f));
    cell.daysPercent = percent;
    if (percent <= 0) cell.showsValues = false;
  }
  return readable;
}

NoiseAnswer AnswerNoise(const api::Place& receiver, const api::Date& date, float frequencyMhz,
                        const std::string& bandName, api::NoiseEnvironment environment) {
  NoiseAnswer answer{receiver, date, frequencyMhz, bandName, environment, {}};
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    // West longitude is positive, so it is subtracted: 75 degrees at 2 UTC gives 2 - 5 = -3. fmod
    // keeps the sign of its first argument, so -3 stays -3 and the next step makes it 21. For -150
    // degrees at 20 UTC, 30 wraps to 6.
    float local =
        std::fmod(static_cast<float>(hour) - receiver.longitudeDeg / kDegreesPerHour, static_cast<float>(kHoursPerDay));
    if (local < 0.0f) local += static_cast<float>(kHoursPerDay);
    answer.hours.push_back(
        NoiseHour{hour, local, api::NoiseAt(receiver, date, static_cast<float>(hour), frequencyMhz, environment)});
  }
  return answer;
}

// JSON and CSV return early; what follows them is the text table, which any other format gets.
std::string WriteNoise(const NoiseAnswer& answer, Format format) {
  const std::string environment(api::NoiseEnvironmentName(answer.environment));
  if (format == Format::kJson) {
    Json json;
    json["command"] = "noise";
    json["inputs"] = Json{{"receiver", answer.receiver},
                          {"date", DateText(answer.date)},
                          {"frequencyMhz", JsonNumber(answer.frequencyMhz)},
                          {"band", answer.bandName.empty() ? Json(nullptr) : Json(answer.bandName)},
                          {"noise", environment},
                          {"referenceBandwidthHz", JsonNumber(api::kReferenceBandwidthHz)}};
    auto& rows = json["rows"] = Json::array();
    for (const NoiseHour& h : answer.hours) {
      rows.push_back(Json{{"hourUtc", h.hourUtc},
                          {"localHour", JsonNumber(Tenths(h.localHour))},
                          {"atmospheric", FigureJson(h.noise.atmospheric)},
                          {"manMade", FigureJson(h.noise.manMade)},
                          {"galactic", FigureJson(h.noise.galactic)},
                          {"total", FigureJson(h.noise.total)},
                          {"noiseDbw", JsonNumber(Tenths(h.noise.totalPowerDbw))}});
    }
    return JsonText(json);
  }
  if (format == Format::kCsv) {
    std::string out =
        "hour_utc,local_hour,atmospheric_db,atmospheric_upper_db,atmospheric_lower_db,man_made_db,"
        "man_made_upper_db,man_made_lower_db,galactic_db,galactic_upper_db,galactic_lower_db,total_db,"
        "total_upper_db,total_lower_db,noise_dbw\n";
    for (const NoiseHour& h : answer.hours) {
      out += std::to_string(h.hourUtc) + "," + ShortestText(Tenths(h.localHour)) + FigureCsv(h.noise.atmospheric) +
             FigureCsv(h.noise.manMade) + FigureCsv(h.noise.galactic) + FigureCsv(h.noise.total) + "," +
             ShortestText(Tenths(h.noise.totalPowerDbw)) + "\n";
    }
    return out;
  }
  std::string frequency = ShortestText(answer.frequencyMhz) + " MHZ";
  if (!answer.bandName.empty()) frequency += " (" + answer.bandName + ")";
  std::string out = "NOISE AT " + answer.receiver.name + " (" + api::LocatorOfPlace(answer.receiver, 6) + ", " +
                    PositionText(answer.receiver) + "), " + frequency + ", " + Upper(environment) + ", " +
                    DateText(answer.date) + "\n";
  // The summary lines read the first hour, so an answer without hours goes straight to the table
  // heading.
  if (!answer.hours.empty()) {
    // Only the first hour's man-made and galactic figures are quoted, and the text says they hold
    // at every hour. If either came to vary with the hour, these lines would have to change.
    const api::NoiseFigure& man = answer.hours.front().noise.manMade;
    const api::NoiseFigure& galactic = answer.hours.front().noise.galactic;
    out += "FA DB OVER KT0B: MEDIAN, + UPPER AND - LOWER DECILE DEVIATION; DBW IN " +
           ShortestText(api::kReferenceBandwidthHz) + " HZ\n";
    out += "MAN-MADE " + ShortestText(Tenths(man.medianDb)) + " (+" + ShortestText(man.upperDecileDb) + " -" +
           ShortestText(man.lowerDecileDb) + ") AND GALACTIC " + ShortestText(Tenths(galactic.medianDb)) + " (+" +
           ShortestText(galactic.upperDecileDb) + " -" + ShortestText(galactic.lowerDecileDb) + ") AT EVERY HOUR\n";
  }
  out += "  UTC  LOCAL   ATMOS     +     -  MAN-MADE  GALACTIC  TOTAL     +     -     DBW\n";
  for (const NoiseHour& h : answer.hours) {
    char hour[16];
    std::snprintf(hour, sizeof hour, "%5d", h.hourUtc);
    // The widths 7, 8, 6, 6, 10, 10, 7, 6, 6 and 8 follow the heading above, column for column;
    // with the hour's 5 they make 79 characters. Change a width and its heading together.
    out += std::string(hour) + Field(h.localHour, 7) + Field(h.noise.atmospheric.medianDb, 8) +
           Field(h.noise.atmospheric.upperDecileDb, 6) + Field(h.noise.atmospheric.lowerDecileDb, 6) +
           Field(h.noise.manMade.medianDb, 10) + Field(h.noise.galactic.medianDb, 10) +
           Field(h.noise.total.medianDb, 7) + Field(h.noise.total.upperDecileDb, 6) +
           Field(h.noise.total.lowerDecileDb, 6) + Field(h.noise.totalPowerDbw, 8) + "\n";
  }
  return out;
}

}  // namespace hopwise::answers
