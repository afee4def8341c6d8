/*
 * Fills a band-by-hour grid by running one zone-method prediction per cell, then adds the MUF, LUF
 * and grey-line hours, which come from the path alone and not from `method`.
 */
#include "answers/zone_band_chart.h"

namespace hopwise::answers {

std::optional<api::BandChart> ComputeZoneBandChart(const api::Path& path, const api::BandChartRequest& request,
                                                   api::Method method) {
  api::BandChart chart;
  chart.hoursUtc = request.hoursUtc;
  const std::size_t columns = request.hoursUtc.size();
  // Cells lie band after band: with 24 hours, band 2 at column 5 is cell 2 * 24 + 5 = 53.
  chart.cells.resize(api::kBandCount * columns);
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    for (std::size_t c = 0; c < columns; ++c) {
      api::PredictionRequest prediction;
      prediction.station = request.stations[band];
      prediction.method = method;
      prediction.modes = api::Modes::kBest;
      prediction.startHourUtc = static_cast<float>(request.hoursUtc[c]);
      prediction.endHourUtc = prediction.startHourUtc;
      prediction.maxAngleDeg = request.maxAngleDeg;
      const api::Prediction result = api::Predict(path, prediction);
      // One path serves every cell, so a too-short outcome drops the whole chart.
      if (result.outcome == api::PredictionOutcome::kZonePathTooShort) return std::nullopt;
      api::PredictionRow& cell = chart.cells[band * columns + c];
      if (!result.rows.empty()) cell = result.rows.front();
      // Set after the row is copied, so a cell without rows still carries its hour.
      cell.timeUtc = prediction.startHourUtc;
    }
  }
  const api::HourlyMuf muf = api::ComputeHourlyMuf(path);
  for (const int hour : request.hoursUtc) {
    // The hour itself is the index here, not its column.
    chart.mufMhz.push_back(muf.mufMhz[static_cast<std::size_t>(hour)]);
    chart.lufMhz.push_back(muf.lufMhz[static_cast<std::size_t>(hour)]);
  }
  chart.graylineHour = api::GraylineHours(path, request.hoursUtc);
  return chart;
}

}  // namespace hopwise::answers
