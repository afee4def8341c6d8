#pragma once
// The JSON shape of the library's records, written once for every answer that holds them (nlohmann-json finds
// these by the records' namespace): a place with its locator, a sun, a grey-line opening, a prediction row's mode
// and its figures as the results table shows them.
#include <nlohmann/json.hpp>

#include "hopwise/hopwise.h"

namespace hopwise::api {

// {"name", "latitudeDeg", "longitudeDeg", "locator"}: the locator of 6 characters.
void to_json(nlohmann::ordered_json& json, const Place& place);
// {"sunriseUtc", "sunsetUtc", "sunriseMinuteUtc", "sunsetMinuteUtc", "graylineHalfWidthMin"}: null where the sun
// neither rises nor sets.
void to_json(nlohmann::ordered_json& json, const EndSun& sun);
// {"startUtc", "endUtc", "startMinuteUtc", "endMinuteUtc"}, the minutes taken round the day.
void to_json(nlohmann::ordered_json& json, const MinuteWindow& opening);
// {"mode", "elevationDeg", "txEndAngleDeg", "rxEndAngleDeg", "days", "daysPercent", "signalDb", "qualityStars",
// "sMeter", "dbOverS9"}: angles in whole degrees, the signal rounded as the table shows it, all null when the row
// shows no values.
void to_json(nlohmann::ordered_json& json, const PredictionRow& row);
// The members of to_json(PredictionRow), in the same order, added at the end of the object `json` (which holds none
// of their keys): for a table of rows whose objects hold more than the row, without a document of each row's own.
void AppendRowMembers(nlohmann::ordered_json& json, const PredictionRow& row);

}  // namespace hopwise::api
