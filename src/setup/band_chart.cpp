#include "setup/band_chart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "geo/sun_times.h"
#include "iono/signal_budget.h"
#include "raytrace/ray_prediction.h"
#include "raytrace/shared_layers.h"
#include "report/muf_tables.h"
#include "report/report_header.h"
#include "setup/engine_inputs.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr int kHoursPerDay = 24;
// What one cell costs (microseconds) on a current machine, all bands and hours sharing their layers: the
// measure by which the chart sizes its threads.
constexpr double kCellCostUs = 3.0;

// The run of one hour: best mode only, one step, no pauses; the rest as a prediction of that hour has it.
RunOptions HourRun(int hourUtc, float maxAngleDeg) {
  RunOptions run;
  run.method = Method::kRay;
  run.startHourUtc = static_cast<float>(hourUtc);
  run.endHourUtc = static_cast<float>(hourUtc);
  run.stepHours = 1.0f;
  run.modes = Modes::kBest;
  run.maxAngleDeg = maxAngleDeg;
  run.pauseWhenFull = false;
  return run;
}

// What a worker of the chart keeps from cell to cell: the engine inputs of the path (RayInputsOf the set-up path),
// of which each cell sets only the station and the run, and the store its rows go to.
struct CellWork {
  RayPredictionInputs in;
  ResultStore store;
};

// The best mode of one band at one hour: the first row of the run's only step, as RunPrediction of the set-up path
// with that station and run finds it.
BandCell HourCell(CellWork& work, const StationSetup& station, int hourUtc, float maxAngleDeg, LayerModels& layers) {
  work.in.station = station;
  work.in.run = HourRun(hourUtc, maxAngleDeg);
  ClearResultStore(work.store);
  NullRayObserver nobody;
  RayEngineState engine;
  static_cast<void>(RunRayPrediction(nobody, work.in, engine, work.store, layers));
  BandCell cell;
  const auto first = std::find_if(work.store.rows.begin(), work.store.rows.end(),
                                  [](const ResultRow& row) { return row.firstOfStep; });
  if (first == work.store.rows.end()) return cell;
  cell.best = std::move(first->result);
  const ModeResult& r = cell.best;
  cell.usable = ShowsValues(r);
  if (cell.usable) {
    cell.daysPercent = DaysPercent(r.days);
    cell.qualityIndex = QualityIndex(cell.daysPercent, r.signalDb);
    cell.stars = std::string(QualityStars(cell.qualityIndex));
  }
  return cell;
}

}  // namespace

ChartCaption ChartCaptionOf(const PathSetup& setUp) {
  ChartCaption caption;
  caption.pathLine = setUp.transmitter.name + " TO " + setUp.receiver.name + ", " +
                     std::string(PathDirectionText(setUp.pathDirection)) + " PATH, " +
                     TrimBlanks(NumberText(RoundHalfUp(setUp.path.distanceKm))) + " KM";
  caption.dateLine = TrimBlanks(NumberText(static_cast<int>(setUp.date.day))) + " " +
                     std::string(MonthName(setUp.date.month)) + " " +
                     TrimBlanks(NumberText(static_cast<int>(setUp.date.year))) + ", SUNSPOT NUMBER " +
                     TrimBlanks(NumberText(RoundHalfUp(setUp.solar.sunspotNumber))) + ", SOLAR FLUX " +
                     TrimBlanks(NumberText(RoundHalfUp(setUp.solar.fluxSfu)));
  return caption;
}

BandChartRequest DefaultBandChartRequest() {
  BandChartRequest request;
  for (std::size_t band = 0; band < kBandCount; ++band) {
    request.stations[band] = DefaultStation(kAmateurBands[band].frequencyMhz);
  }
  request.hoursUtc = ChartHours(0, kHoursPerDay - 1);
  return request;
}

std::vector<int> ChartHours(int startHour, int endHour) {
  std::vector<int> hours;
  const int start = std::clamp(startHour, 0, kHoursPerDay - 1);
  const int end = std::clamp(endHour, 0, kHoursPerDay - 1);
  for (int hour = start;; hour = (hour + 1) % kHoursPerDay) {
    hours.push_back(hour);
    if (hour == end) break;
  }
  return hours;
}

BandChart ComputeBandChart(const PathSetup& setUp, const BandChartRequest& request, int threadCount) {
  BandChart chart;
  chart.hoursUtc = request.hoursUtc;
  const std::size_t columns = chart.hoursUtc.size();

  // The MUF and LUF as the hourly table has them (its frequency is whatever the state holds; they do not
  // depend on it).
  const HourlyMufTable table = ComputeHourlyMufTable(MufInputsOf(setUp));
  for (const int hour : chart.hoursUtc) {
    const auto index = static_cast<std::size_t>(std::clamp(hour, 0, kHoursPerDay - 1));
    chart.mufMhz.push_back(table.mufMhz[index]);
    chart.lufMhz.push_back(table.lufMhz[index]);
  }
  chart.graylineHour = GraylineHours(setUp.transmitter.sun, setUp.receiver.sun, chart.hoursUtc);

  // Every cell is an independent run with its own engine state. A worker takes the next free hour and computes
  // its cells of every band, with one set of shared layers for all of them, writing only those cells; so the
  // order in which the threads finish changes nothing.
  const std::size_t cellCount = kBandCount * columns;
  chart.cells.resize(cellCount);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&]() {
    CellWork cellWork{RayInputsOf(setUp), {}};
    SharedLayers layers;
    try {
      for (std::size_t column = next++; column < columns; column = next++) {
        for (std::size_t band = 0; band < kBandCount; ++band) {
          chart.cells[band * columns + column] =
              HourCell(cellWork, request.stations[band], chart.hoursUtc[column], request.maxAngleDeg, layers);
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = columns;
    }
  };
  const int threads = ThreadsForWork(columns, static_cast<double>(kBandCount) * kCellCostUs, threadCount,
                                     std::thread::hardware_concurrency());
  RunOnThreads(threads, work);
  if (failure) std::rethrow_exception(failure);
  return chart;
}

}  // namespace hopwise
