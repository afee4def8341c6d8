#include "answers/json_records.h"

#include "answers/number_text.h"
#include "hopwise/operator_units.h"

namespace hopwise::api {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kLocatorCharacters = 6;

}  // namespace

void to_json(Json& json, const Place& place) {
  json = Json{{"name", place.name},
              {"latitudeDeg", answers::JsonNumber(place.latitudeDeg)},
              {"longitudeDeg", answers::JsonNumber(place.longitudeDeg)},
              {"locator", LocatorOfPlace(place, kLocatorCharacters)}};
}

void to_json(Json& json, const EndSun& sun) {
  if (!sun.valid) {
    json = Json{{"sunriseUtc", nullptr},
                {"sunsetUtc", nullptr},
                {"sunriseMinuteUtc", nullptr},
                {"sunsetMinuteUtc", nullptr},
                {"graylineHalfWidthMin", nullptr}};
    return;
  }
  json = Json{{"sunriseUtc", answers::UtcText(sun.sunriseMinuteUtc)},
              {"sunsetUtc", answers::UtcText(sun.sunsetMinuteUtc)},
              {"sunriseMinuteUtc", sun.sunriseMinuteUtc},
              {"sunsetMinuteUtc", sun.sunsetMinuteUtc},
              {"graylineHalfWidthMin", sun.graylineHalfWidthMin}};
}

void to_json(Json& json, const MinuteWindow& opening) {
  json = Json{{"startUtc", answers::UtcText(opening.startMinute)},
              {"endUtc", answers::UtcText(opening.endMinute)},
              {"startMinuteUtc", answers::MinuteOfDay(opening.startMinute)},
              {"endMinuteUtc", answers::MinuteOfDay(opening.endMinute)}};
}

void to_json(Json& json, const PredictionRow& r) {
  json = Json::object();
  if (!r.showsValues) {
    for (const char* key : {"mode", "elevationDeg", "txEndAngleDeg", "rxEndAngleDeg", "days", "daysPercent", "signalDb",
                            "qualityStars", "sMeter", "dbOverS9"}) {
      json[key] = nullptr;
    }
    return;
  }
  const float signal = answers::ShownSignal(r.signalDb);
  const SReading reading = SReadingOf(signal);
  json["mode"] = r.mode;
  json["elevationDeg"] = answers::JsonNumber(answers::ShownAngle(r.elevationDeg));
  json["txEndAngleDeg"] = r.txEndAngleDeg > 0.0f ? answers::JsonNumber(answers::ShownAngle(r.txEndAngleDeg)) : Json();
  json["rxEndAngleDeg"] = r.rxEndAngleDeg > 0.0f ? answers::JsonNumber(answers::ShownAngle(r.rxEndAngleDeg)) : Json();
  json["days"] = answers::JsonNumber(r.days);
  json["daysPercent"] = r.daysPercent;
  json["signalDb"] = answers::JsonNumber(signal);
  json["qualityStars"] = r.qualityStars;
  json["sMeter"] = reading.text;
  json["dbOverS9"] = answers::JsonNumber(reading.dbOverS9);
}

}  // namespace hopwise::api
