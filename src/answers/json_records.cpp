#include "answers/json_records.h"

#include <array>
#include <string_view>

#include "answers/number_text.h"
#include "hopwise/operator_units.h"

namespace hopwise::api {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kLocatorCharacters = 6;

// The members of a row, in their order.
constexpr std::array<std::string_view, 10> kRowMembers{"mode",   "elevationDeg", "txEndAngleDeg", "rxEndAngleDeg",
                                                       "days",   "daysPercent",  "signalDb",      "qualityStars",
                                                       "sMeter", "dbOverS9"};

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
  AppendRowMembers(json, r);
}

void AppendRowMembers(Json& json, const PredictionRow& r) {
  // The keys are new to the object: each member goes straight to the end of its list, without a search.
  auto& members = json.get_ref<Json::object_t&>();
  members.reserve(members.size() + kRowMembers.size());
  const auto add = [&members](std::string_view key, Json value) { members.emplace_back(key, std::move(value)); };
  if (!r.showsValues) {
    for (const std::string_view key : kRowMembers) add(key, nullptr);
    return;
  }
  const float signal = answers::ShownSignal(r.signalDb);
  const SReading reading = SReadingOf(signal);
  add(kRowMembers[0], r.mode);
  add(kRowMembers[1], answers::JsonNumber(answers::ShownAngle(r.elevationDeg)));
  add(kRowMembers[2], r.txEndAngleDeg > 0.0f ? answers::JsonNumber(answers::ShownAngle(r.txEndAngleDeg)) : Json());
  add(kRowMembers[3], r.rxEndAngleDeg > 0.0f ? answers::JsonNumber(answers::ShownAngle(r.rxEndAngleDeg)) : Json());
  add(kRowMembers[4], answers::JsonNumber(r.days));
  add(kRowMembers[5], r.daysPercent);
  add(kRowMembers[6], answers::JsonNumber(signal));
  add(kRowMembers[7], r.qualityStars);
  add(kRowMembers[8], reading.text);
  add(kRowMembers[9], answers::JsonNumber(reading.dbOverS9));
}

}  // namespace hopwise::api
