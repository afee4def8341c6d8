/*
 * Turns places, sun times, grey-line windows and prediction rows into JSON objects with a fixed
 * key order. nlohmann-json calls the to_json overloads when a record is put into a JSON value. A
 * row's members come from VisitRowMembers, which calls back into a small adapter that appends them
 * to the target object.
 */
#include "answers/json_records.h"

#include <string_view>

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
  // Without a sunrise and sunset the keys stay, all null, so readers find the same members in
  // every sun object.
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
  // AppendRowMembers needs an object: get_ref throws a type error on the null value a fresh json
  // holds.
  json = Json::object();
  AppendRowMembers(json, r);
}

void AppendRowMembers(Json& json, const PredictionRow& r) {
  // The keys are new to the object: each member goes straight to the end of its list, without a search.
  struct Members {
    Json::object_t& list;
    // emplace_back skips the duplicate check, so a key already present would appear twice in the
    // output.
    void Null(std::string_view key) { list.emplace_back(key, nullptr); }
    void Text(std::string_view key, std::string_view text) { list.emplace_back(key, text); }
    void Integer(std::string_view key, int n) { list.emplace_back(key, n); }
    void Number(std::string_view key, float figure) { list.emplace_back(key, answers::JsonNumber(figure)); }
  };
  Members members{json.get_ref<Json::object_t&>()};
  // Room for all ten members at once, so the list reallocates at most once per row.
  members.list.reserve(members.list.size() + kRowMembers.size());
  VisitRowMembers(r, members);
}

}  // namespace hopwise::api
