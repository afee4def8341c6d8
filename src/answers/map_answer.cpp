#include "answers/map_answer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "answers/readability_answers.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

constexpr int kLocatorCharacters = 6;
// Room reserved for a cell of a band's text: a little more than an open cell takes without readability figures
// (about 80 characters in CSV, 300 in JSON), so that a band's string grows once at most.
constexpr std::size_t kCsvCellBytes = 96;
constexpr std::size_t kJsonCellBytes = 320;

using Json = nlohmann::ordered_json;

std::string_view ReachText(api::CellReach reach) {
  switch (reach) {
    case api::CellReach::kOpen:
      return "open";
    case api::CellReach::kInsideFirstHop:
      return "skip";
    case api::CellReach::kClosed:
      break;
  }
  return "closed";
}

std::string_view ShowText(MapQuantity quantity) {
  switch (quantity) {
    case MapQuantity::kSignal:
      return "signal";
    case MapQuantity::kQuality:
      return "quality";
    case MapQuantity::kReadable:
      return "readable";
    case MapQuantity::kDays:
      break;
  }
  return "days";
}

std::string_view PolarisationName(api::Polarisation polarisation) {
  switch (polarisation) {
    case api::Polarisation::kVertical:
      return "vertical";
    case api::Polarisation::kIsotropic:
      return "isotropic";
    case api::Polarisation::kHorizontal:
      break;
  }
  return "horizontal";
}

// The whole-dB signals whose S-meter readings a writer makes once, for all its cells: every signal a map shows in
// practice. The reading of one outside is made for its cell.
constexpr int kLeastTabledSignalDb = -100;
constexpr int kMostTabledSignalDb = 250;

std::vector<api::SReading> SReadingTable() {
  std::vector<api::SReading> table;
  table.reserve(kMostTabledSignalDb - kLeastTabledSignalDb + 1);
  for (int signal = kLeastTabledSignalDb; signal <= kMostTabledSignalDb; ++signal) {
    table.push_back(api::SReadingOf(static_cast<float>(signal)));
  }
  return table;
}

// Rounded elevation and signal as a prediction's rows show them; the S-meter reading is that of the shown signal,
// from the table or, outside it, made in `spare`.
struct ShownCell {
  float elevationDeg;
  float signalDb;
  const api::SReading* reading;
};
ShownCell Shown(const api::CoverageCell& cell, const std::vector<api::SReading>& readings, api::SReading& spare) {
  const float signal = ShownSignal(cell.signalDb);
  const api::SReading* reading = &spare;
  if (signal >= static_cast<float>(kLeastTabledSignalDb) && signal <= static_cast<float>(kMostTabledSignalDb)) {
    reading = &readings[static_cast<std::size_t>(static_cast<int>(signal) - kLeastTabledSignalDb)];
  } else {
    spare = api::SReadingOf(signal);
  }
  return {ShownAngle(cell.elevationDeg), signal, reading};
}

// The 6-character locator of a receiver's cell centre.
std::string CellLocator(const api::CoverageReceiver& r) {
  return api::LocatorOfPlace(api::Place{"", r.latitudeDeg, r.longitudeDeg}, kLocatorCharacters);
}

Json InputsJson(const api::CoverageRequest& request, MapQuantity show) {
  const api::Station& station = request.station;
  const auto antenna = [](const api::Antenna& a) {
    return Json{{"polarisation", PolarisationName(a.polarisation)},
                {"heightM", JsonNumber(a.heightM)},
                {"gainDbd", JsonNumber(a.gainDbd)}};
  };
  Json inputs{{"transmitter", request.transmitter},
              {"date", DateText(request.date)},
              {"path", request.direction == api::PathDirection::kLong ? "LONG" : "SHORT"},
              {"sunspotNumber", JsonNumber(request.solar.sunspotNumber)},
              {"fluxSfu", JsonNumber(request.solar.fluxSfu)},
              {"frequencyMhz", JsonNumber(station.frequencyMhz)},
              {"band", request.bandName.empty() ? Json(nullptr) : Json(request.bandName)},
              {"station", Json{{"transmitterAntenna", antenna(station.transmitter)},
                               {"powerKw", JsonNumber(station.powerKw)},
                               {"receiverAntenna", antenna(station.receiver)}}},
              {"maxAngleDeg", JsonNumber(request.maxAngleDeg)},
              {"show", ShowText(show)}};
  if (request.readability) inputs["readability"] = ReadabilityJson(*request.readability);
  return inputs;
}

// A member's value as dumped at the document's first level: its inner lines indented one level more.
std::string MemberText(const Json& value) {
  std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) {
    text.insert(at + 1, "  ");
  }
  return text;
}

// The JSON answer's head: the command, its inputs and the grid, then the opening of the hours.
std::string JsonHead(const api::CoverageRequest& request, const api::CoverageGrid& grid, MapQuantity show) {
  return "{\n  \"command\": \"map\",\n  \"inputs\": " + MemberText(InputsJson(request, show)) + ",\n  \"grid\": " +
         MemberText(Json{{"stepDeg", grid.stepDeg}, {"rows", grid.rows}, {"columns", grid.columns}}) +
         ",\n  \"hours\": [";
}

// A cell's text gathered in a buffer on the stack and appended to the band's string at once, instead of a string
// per figure: the cell's strings (locator, mode, stars, S reading) are a few characters, so a cell fits with room
// to spare. A string that needs quoting or escaping, or that would not fit, goes to the band's string as it is,
// after what the buffer holds. End() appends what is left.
class CellText {
 public:
  explicit CellText(std::string& out) : out_(out) {}
  CellText(const CellText&) = delete;
  CellText& operator=(const CellText&) = delete;

  void Char(char c) {
    Room(1);
    *at_++ = c;
  }
  void Text(std::string_view text) {
    if (text.size() > sizeof buffer_ / 2) {
      End();
      out_ += text;
      return;
    }
    Room(text.size());
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // A literal, copied by its known length.
  template <std::size_t N>
  void Text(const char (&literal)[N]) {
    static_assert(N - 1 <= sizeof buffer_ / 2);
    Room(N - 1);
    std::memcpy(at_, literal, N - 1);
    at_ += N - 1;
  }
  void Int(int value) {
    Room(kIntMost);
    at_ = std::to_chars(at_, at_ + kIntMost, value).ptr;
  }
  // ShortestText.
  void Number(float value) {
    Room(kShortestTextMost);
    at_ = WriteShortestText(at_, value);
  }
  // JsonNumberText.
  void JsonNumber(float value) {
    if (std::isfinite(value)) {
      Number(value);
    } else {
      Text("null");
    }
  }
  // CsvField.
  void CsvText(std::string_view text) {
    if (IsBareCsvField(text)) {
      Text(text);
    } else {
      Text(CsvField(text));
    }
  }
  // JsonStringText.
  void JsonString(std::string_view text) {
    if (IsBareJsonString(text)) {
      JsonBareString(text);
    } else {
      Text(JsonStringText(text));
    }
  }
  // What `append` appends to the string, after what the buffer holds.
  template <class Append>
  void Appended(const Append& append) {
    End();
    append(out_);
  }
  // A string known to be bare (IsBareJsonString), in quotes.
  void JsonBareString(std::string_view text) {
    Char('"');
    Text(text);
    Char('"');
  }
  void End() {
    out_.append(buffer_, at_);
    at_ = buffer_;
  }

 private:
  static constexpr std::size_t kIntMost = 12;

  void Room(std::size_t length) {
    if (static_cast<std::size_t>(std::end(buffer_) - at_) < length) End();
  }

  std::string& out_;
  char buffer_[384];
  char* at_ = buffer_;
};

// `readability`: whether the map was asked for it, when every cell ends with its figures.
void AppendCsvCell(std::string& out, int hourUtc, const api::CoverageReceiver& r, const api::CoverageCell& cell,
                   const std::vector<api::SReading>& readings, bool readability) {
  CellText text(out);
  text.Int(hourUtc);
  text.Char(',');
  text.Number(r.latitudeDeg);
  text.Char(',');
  text.Number(r.longitudeDeg);
  text.Char(',');
  text.Text(CellLocator(r));
  text.Char(',');
  text.Number(r.distanceKm);
  text.Char(',');
  text.Number(r.bearingDeg);
  text.Char(',');
  text.Text(ReachText(cell.reach));
  if (cell.reach != api::CellReach::kOpen) {
    text.Text(",,,,,,,,,");
    if (readability) text.Appended([&](std::string& o) { AppendReadabilityCsv(o, cell.readability); });
    text.Char('\n');
    text.End();
    return;
  }
  api::SReading spare;
  const ShownCell shown = Shown(cell, readings, spare);
  text.Char(',');
  text.CsvText(cell.mode);
  text.Char(',');
  text.Number(shown.elevationDeg);
  text.Char(',');
  text.Number(cell.days);
  text.Char(',');
  text.Int(cell.daysPercent);
  text.Char(',');
  text.Number(shown.signalDb);
  text.Char(',');
  text.Int(cell.qualityIndex);
  text.Char(',');
  text.CsvText(cell.qualityStars);
  text.Char(',');
  text.Text(shown.reading->text);
  text.Char(',');
  text.Number(shown.reading->dbOverS9);
  if (readability) text.Appended([&](std::string& o) { AppendReadabilityCsv(o, cell.readability); });
  text.Char('\n');
  text.End();
}

// A cell is written by hand, one line per cell with "name": value members apart by ", ", as the map's JSON has
// always been written: nlohmann-json writes either no blanks at all or one member per line, so its dump cannot
// make these lines, and building a json object per cell costs about four times as much as the cell's text (a
// day's world map has 388,800 cells). Strings that need escaping are still escaped by nlohmann-json
// (JsonStringText) and the numbers written by number_text, as in every other answer.
void AppendJsonCell(std::string& out, std::size_t h, int hourUtc, std::size_t i, const api::CoverageReceiver& r,
                    const api::CoverageCell& cell, const std::vector<api::SReading>& readings, bool readability) {
  CellText text(out);
  if (i == 0) {
    text.Text(h == 0 ? "\n" : "\n    ]},\n");
    text.Text("    {\"hourUtc\": ");
    text.Int(hourUtc);
    text.Text(", \"cells\": [\n      ");
  } else {
    text.Text(",\n      ");
  }
  text.Text("{\"latitudeDeg\": ");
  text.JsonNumber(r.latitudeDeg);
  text.Text(", \"longitudeDeg\": ");
  text.JsonNumber(r.longitudeDeg);
  text.Text(", \"locator\": ");
  text.JsonBareString(CellLocator(r));  // letters and digits
  text.Text(", \"distanceKm\": ");
  text.JsonNumber(r.distanceKm);
  text.Text(", \"bearingDeg\": ");
  text.JsonNumber(r.bearingDeg);
  text.Text(", \"reach\": ");
  text.JsonBareString(ReachText(cell.reach));
  if (cell.reach != api::CellReach::kOpen) {
    text.Text(
        ", \"mode\": null, \"elevationDeg\": null, \"days\": null, \"daysPercent\": null, "
        "\"signalDb\": null, \"qualityIndex\": null, \"qualityStars\": null, \"sMeter\": null, "
        "\"dbOverS9\": null");
    if (readability) text.Appended([&](std::string& o) { AppendReadabilityJsonText(o, cell.readability); });
    text.Char('}');
    text.End();
    return;
  }
  api::SReading spare;
  const ShownCell shown = Shown(cell, readings, spare);
  text.Text(", \"mode\": ");
  text.JsonString(cell.mode);
  text.Text(", \"elevationDeg\": ");
  text.JsonNumber(shown.elevationDeg);
  text.Text(", \"days\": ");
  text.JsonNumber(cell.days);
  text.Text(", \"daysPercent\": ");
  text.Int(cell.daysPercent);
  text.Text(", \"signalDb\": ");
  text.JsonNumber(shown.signalDb);
  text.Text(", \"qualityIndex\": ");
  text.Int(cell.qualityIndex);
  text.Text(", \"qualityStars\": ");
  text.JsonString(cell.qualityStars);
  text.Text(", \"sMeter\": ");
  text.JsonString(shown.reading->text);
  text.Text(", \"dbOverS9\": ");
  text.JsonNumber(shown.reading->dbOverS9);
  if (readability) text.Appended([&](std::string& o) { AppendReadabilityJsonText(o, cell.readability); });
  text.Char('}');
  text.End();
}

}  // namespace

MapCellWriter::MapCellWriter(const MapAnswer& answer, Format format)
    : request_(answer.map.request),
      grid_(answer.map.grid),
      show_(answer.show),
      format_(format),
      map_(&answer.map),
      noHours_(answer.map.hours.empty()),
      readings_(SReadingTable()) {}

MapCellWriter::MapCellWriter(const api::CoverageRequest& request, const api::CoverageGrid& grid, MapQuantity show,
                             Format format)
    : request_(request),
      grid_(grid),
      show_(show),
      format_(format),
      noHours_(request.hoursUtc.empty()),
      readings_(SReadingTable()) {}

std::string MapCellWriter::Head() const {
  if (format_ == Format::kJson) return JsonHead(request_, grid_, show_);
  return "hour_utc,latitude_deg,longitude_deg,locator,distance_km,bearing_deg,reach,mode,elevation_deg,days,"
         "days_percent,signal_db,quality_index,quality_stars,s_meter,db_over_s9" +
         std::string(request_.readability ? kReadabilityColumns : "") + "\n";
}

void MapCellWriter::Append(std::string& out, std::size_t hourIndex, int hourUtc, std::size_t cellIndex,
                           const api::CoverageReceiver& receiver, const api::CoverageCell& cell) const {
  if (format_ == Format::kJson) {
    AppendJsonCell(out, hourIndex, hourUtc, cellIndex, receiver, cell, readings_, request_.readability.has_value());
  } else {
    AppendCsvCell(out, hourUtc, receiver, cell, readings_, request_.readability.has_value());
  }
}

std::string MapCellWriter::Cell(std::size_t hour, std::size_t cell) const {
  std::string out;
  Append(out, hour, map_->hours[hour].hourUtc, cell, map_->receivers[cell], map_->hours[hour].cells[cell]);
  return out;
}

void MapCellWriter::AppendBand(std::string& out, const api::CoverageBand& band) const {
  out.reserve(out.size() + band.cells.size() * (format_ == Format::kJson ? kJsonCellBytes : kCsvCellBytes));
  for (std::size_t k = 0; k < band.cells.size(); ++k) {
    Append(out, band.hourIndex, band.hourUtc, band.firstCell + k, band.receivers[k], band.cells[k]);
  }
}

std::string MapCellWriter::Tail() const {
  if (format_ != Format::kJson) return "";
  return noHours_ ? "\n  ]\n}\n" : "\n    ]}\n  ]\n}\n";
}

std::string Write(const MapAnswer& answer, Format format, bool colour, std::size_t columns,
                  std::optional<int> nowHourUtc) {
  const api::CoverageMap& map = answer.map;
  std::string out;
  if (format == Format::kText) {
    for (std::size_t h = 0; h < map.hours.size(); ++h) {
      if (h > 0) out += "\n";
      out += CoverageMapText(map, h, answer.show, columns, colour, nowHourUtc, answer.receivers);
    }
    return out;
  }
  const MapCellWriter writer(answer, format);
  out = writer.Head();
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    for (std::size_t i = 0; i < map.hours[h].cells.size(); ++i) {
      writer.Append(out, h, map.hours[h].hourUtc, i, map.receivers[i], map.hours[h].cells[i]);
    }
  }
  return out + writer.Tail();
}

void StreamMap(const api::CoverageRequest& request, MapQuantity show, Format format, int threads,
               const std::function<void(std::string_view)>& write) {
  StreamMap(request, show, format, api::CoverageStreamSettings{threads, nullptr, {}}, write);
}

void StreamMap(const api::CoverageRequest& request, MapQuantity show, Format format,
               const api::CoverageStreamSettings& settings, const std::function<void(std::string_view)>& write) {
  // A step the map refuses is refused before the first write; the grid is then the step's.
  const api::CoverageGrid grid = api::CoverageGridOfStep(request.gridStepDeg).value_or(api::CoverageGrid{});
  const MapCellWriter writer(request, grid, show, format);
  bool started = false;
  api::StreamCoverageMap(
      request, settings, [&writer](const api::CoverageBand& band, std::string& text) { writer.AppendBand(text, band); },
      [&](std::string_view text) {
        if (!started) {
          started = true;
          write(writer.Head());
        }
        write(text);
      });
  write(writer.Tail());
}

}  // namespace hopwise::answers
