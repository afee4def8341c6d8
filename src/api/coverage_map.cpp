#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "api/input_rules.h"
#include "api/path_state.h"
#include "api/readability_rows.h"
#include "api/skip_zone.h"
#include "hopwise/coverage.h"
#include "raytrace/layer_models.h"
#include "setup/headless_prediction.h"
#include "setup/work_threads.h"

namespace hopwise::api {
namespace {

constexpr int kSkipSectors = 72;  // of 5 degrees of bearing
// What a receiver costs (microseconds) on a current machine for each hour mapped, its path set up once: the
// measure by which the map sizes its threads.
constexpr double kReceiverHourCostUs = 7.0;
// The long path to a receiver at the transmitter's own place: once round the Earth.
constexpr float kEarthCircumferenceKm = 40074.0f;

// Longitude (east positive) brought into -180..180 (180 itself stays: it is the right edge of a flat map).
double WrapLongitude(double longitudeEastDeg) {
  if (longitudeEastDeg >= -180.0 && longitudeEastDeg <= 180.0) return longitudeEastDeg;
  double wrapped = std::fmod(longitudeEastDeg + 180.0, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  return wrapped - 180.0;
}

// The one-hour best-mode ray-tracing run of a prediction from..to that hour.
PredictionRequest HourRun(const CoverageRequest& request, int hourUtc) {
  PredictionRequest run;
  run.station = request.station;
  run.method = Method::kRay;
  run.modes = Modes::kBest;
  run.startHourUtc = static_cast<float>(hourUtc);
  run.endHourUtc = static_cast<float>(hourUtc);
  run.stepHours = 1.0f;
  run.maxAngleDeg = request.maxAngleDeg;
  run.readability = request.readability;
  return run;
}

// What a map reads its cells' signals with, checked once: the request and its requirement.
struct MapReadability {
  const ReadabilityRequest* request = nullptr;  // none: the cells carry no readability
  float requiredSnrDb = 0.0f;
  int month = 1;
  float frequencyMhz = 0.0f;
};

// The cell of the first row of a prediction's first step, as Predict's row shows it (with its readability, when
// the map asks for it, as Predict gives it for the receiver).
CoverageCell CellOf(const ResultStore& store, const MapReadability& readable, const Place& receiver) {
  CoverageCell cell;
  const auto first =
      std::find_if(store.rows.begin(), store.rows.end(), [](const ResultRow& row) { return row.firstOfStep; });
  if (first == store.rows.end()) return cell;
  PredictionRow row = detail::PublicRowOf(*first);
  if (readable.request != nullptr) {
    cell.readability = detail::ReadabilityOfRow(readable.month, receiver, *readable.request, readable.requiredSnrDb,
                                                readable.frequencyMhz, row);
  }
  if (!row.showsValues) return cell;
  cell.reach = CellReach::kOpen;
  cell.mode = std::move(row.mode);
  cell.elevationDeg = row.elevationDeg;
  cell.days = row.days;
  cell.daysPercent = row.daysPercent;
  cell.signalDb = row.signalDb;
  cell.qualityIndex = row.qualityIndex;
  cell.qualityStars = std::move(row.qualityStars);
  return cell;
}

// The hops of a mode label ("2F" 2, "1E1F" 2, "2F1R1F" 4): the sum of its counts, at least 1.
int HopCount(std::string_view label) {
  int total = 0;
  int count = 0;
  for (const char c : label) {
    if (c >= '0' && c <= '9') {
      count = std::min(count * 10 + (c - '0'), 1000);
    } else {
      total += count;
      count = 0;
    }
  }
  return std::max(total + count, 1);
}

}  // namespace

double CoverageGrid::CentreLatitudeDeg(int row) const { return 90.0 - (row + 0.5) * stepDeg; }

double CoverageGrid::CentreLongitudeEastDeg(int column) const { return -180.0 + (column + 0.5) * stepDeg; }

GridPoint CoverageGrid::CellCentre(std::size_t index) const {
  const auto cols = static_cast<std::size_t>(columns);
  return GridPoint{static_cast<float>(CentreLatitudeDeg(static_cast<int>(index / cols))),
                   static_cast<float>(-CentreLongitudeEastDeg(static_cast<int>(index % cols)))};
}

std::size_t CoverageGrid::CellAt(double latitudeDeg, double longitudeEastDeg) const {
  const int row = std::clamp(static_cast<int>(std::floor((90.0 - latitudeDeg) / stepDeg)), 0, rows - 1);
  const int column =
      std::clamp(static_cast<int>(std::floor((WrapLongitude(longitudeEastDeg) + 180.0) / stepDeg)), 0, columns - 1);
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

std::optional<CoverageGrid> CoverageGridOfStep(double stepDeg) {
  if (!std::isfinite(stepDeg) || stepDeg < kSmallestGridStepDeg || stepDeg > 180.0) return std::nullopt;
  const double rows = 180.0 / stepDeg;
  const double whole = std::round(rows);
  // A step read as a float (0.3 is 0.30000001) still counts when it is that close to a divisor.
  if (whole < 1.0 || std::fabs(rows - whole) > 1e-5 * whole) return std::nullopt;
  CoverageGrid grid;
  grid.stepDeg = 180.0 / whole;
  grid.rows = static_cast<int>(whole);
  grid.columns = 2 * grid.rows;
  return grid;
}

void MarkSkipZone(const std::vector<CoverageReceiver>& receivers, std::vector<CoverageCell>& cells) {
  // Per sector, how far the first hop of an open cell's mode reaches at the least: its distance over its hops.
  std::array<float, kSkipSectors> firstHopKm;
  firstHopKm.fill(std::numeric_limits<float>::infinity());
  const auto sector = [](float bearingDeg) {
    const int s = static_cast<int>(std::floor(bearingDeg / (360.0f / kSkipSectors)));
    return static_cast<std::size_t>(std::clamp(s, 0, kSkipSectors - 1));
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].reach != CellReach::kOpen) continue;
    float& reach = firstHopKm[sector(receivers[i].bearingDeg)];
    reach = std::min(reach, receivers[i].distanceKm / static_cast<float>(HopCount(cells[i].mode)));
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].reach == CellReach::kOpen) continue;
    const float reach = firstHopKm[sector(receivers[i].bearingDeg)];
    cells[i].reach =
        std::isfinite(reach) && receivers[i].distanceKm < reach ? CellReach::kInsideFirstHop : CellReach::kClosed;
  }
}

CoverageMap ComputeCoverageMap(const CoverageRequest& request, int threadCount) {
  const std::optional<CoverageGrid> grid = CoverageGridOfStep(request.gridStepDeg);
  if (!grid) throw InvalidInput("step", std::string(kGridStepRule));
  if (request.hoursUtc.empty() || request.hoursUtc.size() > kMostMapHours) {
    throw InvalidInput("hour", "a map covers 1 to " + std::to_string(kMostMapHours) + " hours");
  }
  for (const int hour : request.hoursUtc) {
    if (!IsWholeHourUtc(hour)) throw InvalidInput("hour", std::string(kWholeHoursRule));
  }
  CoverageMap map;
  map.request = request;
  map.grid = *grid;
  const std::size_t count = grid->CellCount();
  map.receivers.resize(count);
  map.hours.resize(request.hoursUtc.size());
  std::vector<PredictionRequest> runs;
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    map.hours[h].hourUtc = request.hoursUtc[h];
    map.hours[h].cells.resize(count);
    runs.push_back(HourRun(request, request.hoursUtc[h]));
  }
  // Refuse a bad transmitter, date or station once, before the threads start; and set up, with the same checks, the
  // record of a path from the transmitter and each hour's engine settings, which every receiver shares. A receiver's
  // path is what SetUpPath makes of it, but for its sun times and grey line, which no prediction reads.
  PathRequest probe{request.transmitter, request.transmitter, request.date, request.direction, request.solar};
  probe.receiver.latitudeDeg = request.transmitter.latitudeDeg >= 0.0f ? -1.0f : 1.0f;
  (void)Predict(SetUpPath(probe), runs.front());
  const PathSetup fromTransmitter = detail::PathRecordWithoutSun(probe);
  MapReadability readable;
  if (request.readability) {
    readable.request = &*request.readability;
    readable.requiredSnrDb = RequiredSnrOf(*request.readability);
    readable.month = request.date.month;
    readable.frequencyMhz = request.station.frequencyMhz;
  }
  std::vector<PathSetup> hourSetUps(runs.size(), fromTransmitter);
  for (std::size_t h = 0; h < runs.size(); ++h) detail::SetPrediction(hourSetUps[h], runs[h]);

  // Every receiver is set up once and predicted for every hour by the one thread that took it, on the thread's own
  // layer models (which hand out again only what they worked out for the same inputs bit for bit); cells are written
  // by index, so the order in which the threads finish changes nothing.
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&]() {
    try {
      PathSetup path = fromTransmitter;
      LayerModels layers;
      for (std::size_t i = next++; i < count; i = next++) {
        const GridPoint receiver = grid->CellCentre(i);
        CoverageReceiver& r = map.receivers[i];
        r.latitudeDeg = receiver.latitudeDeg;
        r.longitudeDeg = receiver.longitudeDeg;
        if (!detail::MoveReceiver(path, hopwise::GeoPoint{receiver.latitudeDeg, receiver.longitudeDeg})) {
          // The transmitter's own place, to which there is no path.
          r.bearingDeg = 0.0f;
          r.distanceKm = request.direction == PathDirection::kLong ? kEarthCircumferenceKm : 0.0f;
          continue;
        }
        r.distanceKm = path.path.distanceKm;
        r.bearingDeg = path.path.txBearingDeg;
        for (std::size_t h = 0; h < runs.size(); ++h) {
          path.station = hourSetUps[h].station;
          path.run = hourSetUps[h].run;
          map.hours[h].cells[i] = CellOf(RunPrediction(path, layers).store, readable,
                                         Place{"", receiver.latitudeDeg, receiver.longitudeDeg});
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  RunOnThreads(ThreadsForWork(count, static_cast<double>(runs.size()) * kReceiverHourCostUs, threadCount,
                              std::thread::hardware_concurrency()),
               work);
  if (failure) std::rethrow_exception(failure);
  // A long path leaves the other way round the world: no receiver is nearer than its first hop.
  if (request.direction == PathDirection::kShort) {
    for (CoverageHour& hour : map.hours) MarkSkipZone(map.receivers, hour.cells);
  }
  return map;
}

}  // namespace hopwise::api
