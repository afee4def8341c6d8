#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "map/coverage.h"
#include "setup/work_threads.h"

namespace hopwise {
namespace {

constexpr int kSkipSectors = 72;  // of 5 degrees of bearing
// Most threads a map uses, whatever it is asked for.
constexpr int kMostMapThreads = 64;
// What a receiver costs (microseconds) on a current machine for each hour mapped, its path set up once: the
// measure by which the map sizes its threads.
constexpr double kReceiverHourCostUs = 12.0;

// The one-hour best-mode ray-tracing run of a prediction from..to that hour.
api::PredictionRequest HourRun(const CoverageRequest& request, int hourUtc) {
  api::PredictionRequest run;
  run.station = request.station;
  run.method = api::Method::kRay;
  run.modes = api::Modes::kBest;
  run.startHourUtc = static_cast<float>(hourUtc);
  run.endHourUtc = static_cast<float>(hourUtc);
  run.stepHours = 1.0f;
  run.maxAngleDeg = request.maxAngleDeg;
  return run;
}

CoverageCell CellOf(const api::Prediction& prediction) {
  CoverageCell cell;
  const auto first = std::find_if(prediction.rows.begin(), prediction.rows.end(),
                                  [](const api::PredictionRow& row) { return row.firstOfStep; });
  if (first == prediction.rows.end() || !first->showsValues) return cell;
  cell.reach = CellReach::kOpen;
  cell.mode = first->mode;
  cell.elevationDeg = first->elevationDeg;
  cell.days = first->days;
  cell.daysPercent = first->daysPercent;
  cell.signalDb = first->signalDb;
  cell.qualityIndex = first->qualityIndex;
  cell.qualityStars = first->qualityStars;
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
  const std::optional<MapGrid> grid = MapGridOfStep(request.gridStepDeg);
  if (!grid) throw api::InvalidInput("the grid step must divide 180 degrees and be at least 0.25 degrees");
  if (request.hoursUtc.empty() || request.hoursUtc.size() > kMostMapHours) {
    throw api::InvalidInput("a map covers 1 to 24 hours");
  }
  for (const int hour : request.hoursUtc) {
    if (hour < 0 || hour > 23) throw api::InvalidInput("the hours of a map are whole UTC hours 0..23");
  }
  CoverageMap map;
  map.request = request;
  map.grid = *grid;
  const std::size_t count = grid->CellCount();
  map.receivers.resize(count);
  map.hours.resize(request.hoursUtc.size());
  std::vector<api::PredictionRequest> runs;
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    map.hours[h].hourUtc = request.hoursUtc[h];
    map.hours[h].cells.resize(count);
    runs.push_back(HourRun(request, request.hoursUtc[h]));
  }
  // Refuse a bad transmitter, date or station once, before the threads start.
  {
    api::PathRequest probe{request.transmitter, request.transmitter, request.date, request.direction, request.solar};
    probe.receiver.latitudeDeg = request.transmitter.latitudeDeg >= 0.0f ? -1.0f : 1.0f;
    (void)api::Predict(api::SetUpPath(probe), runs.front());
  }

  // Every receiver is set up once and predicted for every hour by the one thread that took it; cells are written
  // by index, so the order in which the threads finish changes nothing.
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&]() {
    try {
      api::PathRequest path{request.transmitter, api::Place{"RECEIVER", 0.0f, 0.0f}, request.date, request.direction,
                            request.solar};
      for (std::size_t i = next++; i < count; i = next++) {
        const GeoPoint receiver = grid->CellCentre(i);
        path.receiver.latitudeDeg = receiver.latitudeDeg;
        path.receiver.longitudeDeg = receiver.longitudeDeg;
        CoverageReceiver& r = map.receivers[i];
        r.position = receiver;
        std::optional<api::Path> set;
        try {
          set = api::SetUpPath(path);
        } catch (const api::InvalidInput&) {
          // The transmitter and everything else passed the probe above: this receiver is the transmitter's own
          // place, to which there is no path.
          r.bearingDeg = 0.0f;
          r.distanceKm = request.direction == api::PathDirection::kLong ? 40074.0f : 0.0f;
          continue;
        }
        r.distanceKm = set->Figures().distanceKm;
        r.bearingDeg = set->Figures().txBearingDeg;
        for (std::size_t h = 0; h < runs.size(); ++h) map.hours[h].cells[i] = CellOf(api::Predict(*set, runs[h]));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  RunOnThreads(ThreadsForWork(count, static_cast<double>(runs.size()) * kReceiverHourCostUs,
                              std::min(threadCount, kMostMapThreads), std::thread::hardware_concurrency()),
               work);
  if (failure) std::rethrow_exception(failure);
  // A long path leaves the other way round the world: no receiver is nearer than its first hop.
  if (request.direction == api::PathDirection::kShort) {
    for (CoverageHour& hour : map.hours) MarkSkipZone(map.receivers, hour.cells);
  }
  return map;
}

}  // namespace hopwise
