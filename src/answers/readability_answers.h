#pragma once
// What a mode adds to the answers: the readability fields of the CSV and JSON rows and cells, the readability table
// under a prediction's text, the readable shading of the band chart, and the answer of `hopwise noise`.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answers/answers.h"
#include "hopwise/hopwise.h"

namespace hopwise::answers {

// The JSON object of a request: {"mode", "requiredSnrDb", "noise", "referenceBandwidthHz"}.
[[nodiscard]] nlohmann::ordered_json ReadabilityJson(const api::ReadabilityRequest& request);
// Adds "noiseDbw", "snrDb", "snrDbHz", "requiredSnrDb" and "readablePercent" to a row or cell (the SNRs null
// without a signal; all null for none).
void AddReadabilityJson(const std::optional<api::Readability>& readability, nlohmann::ordered_json& json);
// The same members as text, each after ", ", appended to `out`: for the answers written cell by cell.
void AppendReadabilityJsonText(std::string& out, const std::optional<api::Readability>& readability);
// The CSV header's extra columns and a row's extra fields, each starting with a comma.
inline constexpr std::string_view kReadabilityColumns = ",noise_dbw,snr_db,snr_db_hz,required_snr_db,readable_percent";
[[nodiscard]] std::string ReadabilityCsv(const std::optional<api::Readability>& readability);
// ReadabilityCsv appended to `out`.
void AppendReadabilityCsv(std::string& out, const std::optional<api::Readability>& readability);

// The table written under a prediction's report text when it was read with a mode: one line per row, the time, the
// mode, the noise power, the SNR in 2500 Hz and in dB-Hz, the % days and the readable % days.
[[nodiscard]] std::string ReadabilityTable(const api::PredictionRequest& request, const api::Prediction& prediction);
// The band chart shaded by the readable % days: each cell's % days replaced by its readable % days (rounded); a
// cell with none shows no values.
[[nodiscard]] api::BandChart ReadableChart(const api::BandChart& chart);
// "SHADED BY READABLE % DAYS: FT8, REQUIRED SNR -21 DB IN 2500 HZ, RESIDENTIAL NOISE\n".
[[nodiscard]] std::string ReadableShadingNote(const api::ReadabilityRequest& request);

// `hopwise noise`: the noise at a receiver for every UTC hour 0..23.
struct NoiseHour {
  int hourUtc = 0;
  float localHour = 0.0f;  // mean solar time at the receiver, 0..24
  api::ReceiverNoise noise;
};
struct NoiseAnswer {
  api::Place receiver;
  api::Date date;
  float frequencyMhz = 0.0f;
  std::string bandName;  // "20M" when the frequency was given as a band, else empty
  api::NoiseEnvironment environment = api::NoiseEnvironment::kResidential;
  std::vector<NoiseHour> hours;
};
[[nodiscard]] NoiseAnswer AnswerNoise(const api::Place& receiver, const api::Date& date, float frequencyMhz,
                                      const std::string& bandName, api::NoiseEnvironment environment);
// Text (a table of 80 columns), CSV (one row an hour) or JSON ("command", "inputs", "rows").
[[nodiscard]] std::string WriteNoise(const NoiseAnswer& answer, Format format);

}  // namespace hopwise::answers
