#include "answers/map_answer.h"

#include <nlohmann/json.hpp>

#include "answers/json_records.h"
#include "answers/number_text.h"
#include "answers/readability_answers.h"
#include "hopwise/operator_units.h"

namespace hopwise::answers {
namespace {

constexpr int kLocatorCharacters = 6;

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

// Rounded elevation and signal as a prediction's rows show them; the S-meter reading is that of the shown signal.
struct ShownCell {
  float elevationDeg;
  float signalDb;
  api::SReading reading;
};
ShownCell Shown(const api::CoverageCell& cell) {
  const float signal = ShownSignal(cell.signalDb);
  return {ShownAngle(cell.elevationDeg), signal, api::SReadingOf(signal)};
}

// The 6-character locator of a receiver's cell centre.
std::string CellLocator(const api::CoverageReceiver& r) {
  return api::LocatorOfPlace(api::Place{"", r.latitudeDeg, r.longitudeDeg}, kLocatorCharacters);
}

Json InputsJson(const MapAnswer& answer) {
  const api::CoverageRequest& request = answer.map.request;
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
              {"show", ShowText(answer.show)}};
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
std::string JsonHead(const MapAnswer& answer) {
  const api::CoverageGrid& grid = answer.map.grid;
  return "{\n  \"command\": \"map\",\n  \"inputs\": " + MemberText(InputsJson(answer)) + ",\n  \"grid\": " +
         MemberText(Json{{"stepDeg", grid.stepDeg}, {"rows", grid.rows}, {"columns", grid.columns}}) +
         ",\n  \"hours\": [";
}

std::string CsvCell(const api::CoverageMap& map, std::size_t h, std::size_t i) {
  const api::CoverageReceiver& r = map.receivers[i];
  const api::CoverageCell& cell = map.hours[h].cells[i];
  std::string out = std::to_string(map.hours[h].hourUtc) + "," + ShortestText(r.latitudeDeg) + "," +
                    ShortestText(r.longitudeDeg) + "," + CellLocator(r) + "," + ShortestText(r.distanceKm) + "," +
                    ShortestText(r.bearingDeg) + ",";
  out += ReachText(cell.reach);
  const std::string readability = map.request.readability ? ReadabilityCsv(cell.readability) : "";
  if (cell.reach != api::CellReach::kOpen) return out + ",,,,,,,,," + readability + "\n";
  const ShownCell shown = Shown(cell);
  return out + "," + CsvField(cell.mode) + "," + ShortestText(shown.elevationDeg) + "," + ShortestText(cell.days) +
         "," + std::to_string(cell.daysPercent) + "," + ShortestText(shown.signalDb) + "," +
         std::to_string(cell.qualityIndex) + "," + CsvField(cell.qualityStars) + "," + shown.reading.text + "," +
         ShortestText(shown.reading.dbOverS9) + readability + "\n";
}

std::string JsonCell(const api::CoverageMap& map, std::size_t h, std::size_t i) {
  const api::CoverageReceiver& r = map.receivers[i];
  const api::CoverageCell& cell = map.hours[h].cells[i];
  std::string out;
  if (i == 0) {
    out += h == 0 ? "\n" : "\n    ]},\n";
    out += "    {\"hourUtc\": " + std::to_string(map.hours[h].hourUtc) + ", \"cells\": [\n      ";
  } else {
    out += ",\n      ";
  }
  out += "{\"latitudeDeg\": " + JsonNumberText(r.latitudeDeg) +
         ", \"longitudeDeg\": " + JsonNumberText(r.longitudeDeg) + ", \"locator\": " + JsonStringText(CellLocator(r)) +
         ", \"distanceKm\": " + JsonNumberText(r.distanceKm) + ", \"bearingDeg\": " + JsonNumberText(r.bearingDeg) +
         ", \"reach\": " + JsonStringText(ReachText(cell.reach));
  const std::string readability = map.request.readability ? ReadabilityJsonText(cell.readability) : "";
  if (cell.reach != api::CellReach::kOpen) {
    return out +
           ", \"mode\": null, \"elevationDeg\": null, \"days\": null, \"daysPercent\": null, "
           "\"signalDb\": null, \"qualityIndex\": null, \"qualityStars\": null, \"sMeter\": null, "
           "\"dbOverS9\": null" +
           readability + "}";
  }
  const ShownCell shown = Shown(cell);
  return out + ", \"mode\": " + JsonStringText(cell.mode) +
         ", \"elevationDeg\": " + JsonNumberText(shown.elevationDeg) + ", \"days\": " + JsonNumberText(cell.days) +
         ", \"daysPercent\": " + std::to_string(cell.daysPercent) +
         ", \"signalDb\": " + JsonNumberText(shown.signalDb) +
         ", \"qualityIndex\": " + std::to_string(cell.qualityIndex) +
         ", \"qualityStars\": " + JsonStringText(cell.qualityStars) +
         ", \"sMeter\": " + JsonStringText(shown.reading.text) +
         ", \"dbOverS9\": " + JsonNumberText(shown.reading.dbOverS9) + readability + "}";
}

}  // namespace

MapCellWriter::MapCellWriter(const MapAnswer& answer, Format format) : answer_(answer), format_(format) {}

std::string MapCellWriter::Head() const {
  if (format_ == Format::kJson) return JsonHead(answer_);
  return "hour_utc,latitude_deg,longitude_deg,locator,distance_km,bearing_deg,reach,mode,elevation_deg,days,"
         "days_percent,signal_db,quality_index,quality_stars,s_meter,db_over_s9" +
         std::string(answer_.map.request.readability ? kReadabilityColumns : "") + "\n";
}

std::string MapCellWriter::Cell(std::size_t hour, std::size_t cell) const {
  return format_ == Format::kJson ? JsonCell(answer_.map, hour, cell) : CsvCell(answer_.map, hour, cell);
}

std::string MapCellWriter::Tail() const {
  if (format_ != Format::kJson) return "";
  return answer_.map.hours.empty() ? "\n  ]\n}\n" : "\n    ]}\n  ]\n}\n";
}

std::string Write(const MapAnswer& answer, Format format, bool colour, std::size_t columns) {
  const api::CoverageMap& map = answer.map;
  std::string out;
  if (format == Format::kText) {
    for (std::size_t h = 0; h < map.hours.size(); ++h) {
      if (h > 0) out += "\n";
      out += CoverageMapText(map, h, answer.show, columns, colour);
    }
    return out;
  }
  const MapCellWriter writer(answer, format);
  out = writer.Head();
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    for (std::size_t i = 0; i < map.hours[h].cells.size(); ++i) out += writer.Cell(h, i);
  }
  return out + writer.Tail();
}

}  // namespace hopwise::answers
