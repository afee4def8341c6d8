#pragma once
// The answers of the one-shot commands as records, and their writers: each record is computed from a set-up path
// through the library and written as the program's report text, as CSV (one header row with units in the column
// names) or as JSON. The writers are plain functions, record in and text out, for any front end.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/chart_levels.h"
#include "hopwise/hopwise.h"

namespace hopwise::answers {

enum class Format { kText, kCsv, kJson };

struct SunAnswer {
  api::Path path;
};
struct MufAnswer {
  api::Path path;
  api::HourlyMuf table;
};
struct HopsAnswer {
  api::Path path;
  api::HopMufs hops;
};
struct PredictAnswer {
  api::Path path;
  api::PredictionRequest request;
  api::Prediction prediction;
};
struct BandsAnswer {
  api::Path path;
  api::BandChartRequest request;
  api::BandChart chart;
};

[[nodiscard]] SunAnswer AnswerSun(const api::Path& path);
[[nodiscard]] MufAnswer AnswerMuf(const api::Path& path);
[[nodiscard]] HopsAnswer AnswerHops(const api::Path& path, float timeUtc, std::optional<float> hopCount,
                                    std::optional<float> elevationDeg);
[[nodiscard]] PredictAnswer AnswerPredict(const api::Path& path, const api::PredictionRequest& request);
// Refuses (field "method") a zone-method prediction that computed nothing because the path is too short.
void RefuseZoneOnShortPath(const PredictAnswer& answer);
// Why a path of `distanceKm` is too short for the zone methods: "the zone method needs a path of 8000 km or more
// (this one is 5570 km)".
[[nodiscard]] std::string ZonePathTooShortReason(float distanceKm);

// The local time at the start of each UTC hour of the date, in the system's time zone (or TZ).
[[nodiscard]] charts::LocalHours LocalHoursOf(const api::Date& date, const std::vector<int>& hoursUtc);
// The same at the start of each (date, UTC hour).
[[nodiscard]] charts::LocalHours LocalHoursAt(const std::vector<std::pair<api::Date, int>>& hours);

[[nodiscard]] BandsAnswer AnswerBands(const api::Path& path, const api::BandChartRequest& request, int threadCount);

// The answer in a format. JSON is one object ending in a line feed: "command", "inputs" (the ends with their
// locators, the date, the path direction and the solar activity), "path", "sun" (with the grey-line openings as a
// list), then what the subcommand computed. Texts that are not UTF-8 have each bad byte replaced by U+FFFD.
[[nodiscard]] std::string Write(const SunAnswer& answer, Format format);
// With `local` the text table gains a column of the local hour of each UTC hour.
[[nodiscard]] std::string Write(const MufAnswer& answer, Format format, const charts::LocalHours* local = nullptr);
[[nodiscard]] std::string Write(const HopsAnswer& answer, Format format);
[[nodiscard]] std::string Write(const PredictAnswer& answer, Format format);
// The text of the band chart is the terminal heat map: `colour` for a terminal, `local` adds the local hours.
// `nowColumn` marks the column of the current hour.
[[nodiscard]] std::string Write(const BandsAnswer& answer, Format format, bool colour = false,
                                const charts::LocalHours* local = nullptr,
                                std::optional<std::size_t> nowColumn = std::nullopt);

// The JSON objects the writers dump.
[[nodiscard]] nlohmann::ordered_json JsonOf(const SunAnswer& answer);
[[nodiscard]] nlohmann::ordered_json JsonOf(const MufAnswer& answer);
[[nodiscard]] nlohmann::ordered_json JsonOf(const HopsAnswer& answer);
[[nodiscard]] nlohmann::ordered_json JsonOf(const PredictAnswer& answer);
[[nodiscard]] nlohmann::ordered_json JsonOf(const BandsAnswer& answer);
// A JSON value as text: indented by two, invalid UTF-8 replaced, a line feed at the end.
[[nodiscard]] std::string JsonText(const nlohmann::ordered_json& value);

// The charts of the answers as SVG documents; the titles name both ends with their locators.
// `nowColumn` / `nowHourUtc`: the current hour's column of the band chart, the current UTC time (hours) of the MUF
// chart, marked when given. With `heard` (a flag per cell of the chart) those cells are framed, the legend saying so
// with `heardText`.
[[nodiscard]] std::string BandsSvg(const BandsAnswer& answer, const charts::LocalHours* local = nullptr,
                                   std::optional<std::size_t> nowColumn = std::nullopt,
                                   const std::vector<bool>* heard = nullptr, std::string_view heardText = {});
[[nodiscard]] std::string MufSvg(const MufAnswer& answer, const charts::LocalHours* local = nullptr,
                                 std::optional<float> nowHourUtc = std::nullopt);

// The mode of a prediction row as CSV fields, as every answer with rows writes them: the header's columns mode ..
// db_over_s9, and a row's fields (empty where the row shows no values).
[[nodiscard]] std::string_view ModeCsvColumns();
[[nodiscard]] std::string ModeCsvFields(const api::PredictionRow& row);

}  // namespace hopwise::answers
