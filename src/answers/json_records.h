#pragma once
// The JSON shape of the library's records, written once for every answer that holds them (nlohmann-json finds
// these by the records' namespace): a place with its locator, a sun, a grey-line opening, a prediction row's mode
// and its figures as the results table shows them.
#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

#include "answers/number_text.h"
#include "hopwise/hopwise.h"
#include "hopwise/operator_units.h"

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

// The members of a row, in their order.
inline constexpr std::array<std::string_view, 10> kRowMembers{
    "mode",        "elevationDeg", "txEndAngleDeg", "rxEndAngleDeg", "days",
    "daysPercent", "signalDb",     "qualityStars",  "sMeter",        "dbOverS9"};

// Hands the members of to_json(PredictionRow) in their order to `members`, each as it is before it becomes JSON:
// members.Null(key), members.Text(key, text), members.Integer(key, n) or members.Number(key, figure), a figure
// written as JsonNumber writes it. The one list of a row's members for every writer of it.
template <typename Members>
void VisitRowMembers(const PredictionRow& r, Members& members) {
  if (!r.showsValues) {
    for (const std::string_view key : kRowMembers) members.Null(key);
    return;
  }
  const float signal = answers::ShownSignal(r.signalDb);
  const SReading reading = SReadingOf(signal);
  members.Text(kRowMembers[0], r.mode);
  members.Number(kRowMembers[1], answers::ShownAngle(r.elevationDeg));
  if (r.txEndAngleDeg > 0.0f) {
    members.Number(kRowMembers[2], answers::ShownAngle(r.txEndAngleDeg));
  } else {
    members.Null(kRowMembers[2]);
  }
  if (r.rxEndAngleDeg > 0.0f) {
    members.Number(kRowMembers[3], answers::ShownAngle(r.rxEndAngleDeg));
  } else {
    members.Null(kRowMembers[3]);
  }
  members.Number(kRowMembers[4], r.days);
  members.Integer(kRowMembers[5], r.daysPercent);
  members.Number(kRowMembers[6], signal);
  members.Text(kRowMembers[7], r.qualityStars);
  members.Text(kRowMembers[8], reading.text);
  members.Number(kRowMembers[9], reading.dbOverS9);
}

}  // namespace hopwise::api
