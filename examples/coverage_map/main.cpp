// Where 20 m reaches from London at 12 UTC on 21 June 2025: a world grid of 10 degrees drawn one character per
// receiver (# open, . inside the first hop, blank closed), north at the top and 180 W at the left.
#include <cstdio>
#include <exception>
#include <string>

#include <hopwise/coverage.h>

int main() {
  namespace hw = hopwise::api;
  try {
    hw::CoverageRequest request;
    request.transmitter = {"London", 51.5f, 0.1f};  // latitude north, longitude WEST positive
    request.date = {2025, 6, 21};
    request.solar = hw::SolarActivity::FromSunspotNumber(105.0f);
    request.station = hw::DefaultStation(14.2f);
    request.hoursUtc = {12};
    request.gridStepDeg = 10.0;
    const hw::CoverageMap map = hw::ComputeCoverageMap(request, hw::kThreadsFromWork);

    const hw::CoverageHour& hour = map.hours.front();
    std::size_t open = 0;
    for (int row = 0; row < map.grid.rows; ++row) {
      std::string line;
      for (int column = 0; column < map.grid.columns; ++column) {
        const std::size_t cell = static_cast<std::size_t>(row * map.grid.columns + column);
        switch (hour.cells[cell].reach) {
          case hw::CellReach::kOpen:
            line += '#';
            ++open;
            break;
          case hw::CellReach::kInsideFirstHop:
            line += '.';
            break;
          case hw::CellReach::kClosed:
            line += ' ';
            break;
        }
      }
      std::printf("|%s|\n", line.c_str());
    }
    std::printf("OPEN %zu OF %zu RECEIVERS AT %02d UTC\n", open, map.grid.CellCount(), hour.hourUtc);
    return 0;
  } catch (const hw::InvalidInput& error) {
    std::fprintf(stderr, "coverage_map: %s: %s\n", error.Field().c_str(), error.Reason().c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "coverage_map: %s\n", error.what());
    return 1;
  }
}
