// A 24-hour best-mode prediction from Victoria to London on 20 m, printed as a table.
#include <cstdio>
#include <exception>

#include <hopwise/hopwise.h>

// Sets up one path, runs a best-mode ray-tracing prediction over it and prints one line per time
// step; a standard exception from either step ends the run with exit code 1.
int main() {
  namespace hw = hopwise::api;
  try {
    hw::PathRequest request;
    request.transmitter = {"Victoria", 48.4f, 123.3f};  // latitude north, longitude WEST positive
    request.receiver = {"London", 51.5f, 0.1f};
    request.date = {1990, 6, 21};
    request.solar = hw::SolarActivity::FromFlux(150.0f);
    const hw::Path path = hw::SetUpPath(request);

    // 14.2 MHz is above 7.3, so the default station has horizontal antennas; the default window, 0
    // to 23 UTC by 1 hour, gives 24 rows.
    const hw::Prediction prediction = hw::Predict(path, hw::DefaultPredictionRequest(14.2f));
    std::printf("%s to %s, %.0f km, bearing %.0f degrees\n", request.transmitter.name.c_str(),
                request.receiver.name.c_str(), path.Figures().distanceKm, path.Figures().txBearingDeg);
    std::printf("UTC   MODE    ANGLE  %%DAYS  SIGNAL  QI\n");
    for (const hw::PredictionRow& row : prediction.rows) {
      // With no open days or a signal under -10 dB, only the time and a dash are printed.
      if (!row.showsValues) {
        std::printf("%4.1f  -\n", static_cast<double>(row.timeUtc));
        continue;
      }
      std::printf("%4.1f  %-6s  %5.1f  %5d  %6.0f  %s\n", static_cast<double>(row.timeUtc), row.mode.c_str(),
                  static_cast<double>(row.elevationDeg), row.daysPercent, static_cast<double>(row.signalDb),
                  row.qualityStars.c_str());
    }
    return 0;
  } catch (const std::exception& error) {
    // InvalidInput also lands here, through std::runtime_error; its Field() is not printed.
    std::fprintf(stderr, "path_table: %s\n", error.what());
    return 1;
  }
}
