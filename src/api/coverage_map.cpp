#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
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
#include "iono/signal_budget.h"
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

namespace {

// The skip zone of one hour over any form of cells: `open(i)` tells an open cell, `mode(i)` its mode's label,
// `mark(i, reach)` sets the reach of a cell that is not open.
template <class Open, class Mode, class Mark>
void MarkSkipZoneOf(const std::vector<CoverageReceiver>& receivers, std::size_t count, const Open& open,
                    const Mode& mode, const Mark& mark) {
  // Per sector, how far the first hop of an open cell's mode reaches at the least: its distance over its hops.
  std::array<float, kSkipSectors> firstHopKm;
  firstHopKm.fill(std::numeric_limits<float>::infinity());
  const auto sector = [](float bearingDeg) {
    const int s = static_cast<int>(std::floor(bearingDeg / (360.0f / kSkipSectors)));
    return static_cast<std::size_t>(std::clamp(s, 0, kSkipSectors - 1));
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (!open(i)) continue;
    float& reach = firstHopKm[sector(receivers[i].bearingDeg)];
    reach = std::min(reach, receivers[i].distanceKm / static_cast<float>(HopCount(mode(i))));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (open(i)) continue;
    const float reach = firstHopKm[sector(receivers[i].bearingDeg)];
    mark(i, std::isfinite(reach) && receivers[i].distanceKm < reach ? CellReach::kInsideFirstHop : CellReach::kClosed);
  }
}

// What every receiver of a map shares, checked once before any thread starts: the grid, the record of a path from
// the transmitter and each hour's engine settings.
struct MapRuns {
  CoverageGrid grid;
  PathSetup fromTransmitter;
  std::vector<PathSetup> hourSetUps;  // in the order of request.hoursUtc
  MapReadability readable;
};

MapRuns CheckedRuns(const CoverageRequest& request) {
  const std::optional<CoverageGrid> grid = CoverageGridOfStep(request.gridStepDeg);
  if (!grid) throw InvalidInput("step", GridStepRule());
  if (request.hoursUtc.empty() || request.hoursUtc.size() > kMostMapHours) {
    throw InvalidInput("hour", "a map covers 1 to " + std::to_string(kMostMapHours) + " hours");
  }
  for (const int hour : request.hoursUtc) {
    if (!IsWholeHourUtc(hour)) throw InvalidInput("hour", WholeHoursRule());
  }
  std::vector<PredictionRequest> runs;
  for (const int hour : request.hoursUtc) runs.push_back(HourRun(request, hour));
  // Refuse a bad transmitter, date or station once, with the checks of a prediction. A receiver's path is what
  // SetUpPath makes of it, but for its sun times and grey line, which no prediction reads.
  PathRequest probe{request.transmitter, request.transmitter, request.date, request.direction, request.solar};
  probe.receiver.latitudeDeg = request.transmitter.latitudeDeg >= 0.0f ? -1.0f : 1.0f;
  (void)Predict(SetUpPath(probe), runs.front());
  MapRuns out{*grid, detail::PathRecordWithoutSun(probe), {}, {}};
  if (request.readability) {
    out.readable.request = &*request.readability;
    out.readable.requiredSnrDb = RequiredSnrOf(*request.readability);
    out.readable.month = request.date.month;
    out.readable.frequencyMhz = request.station.frequencyMhz;
  }
  out.hourSetUps.assign(runs.size(), out.fromTransmitter);
  for (std::size_t h = 0; h < runs.size(); ++h) detail::SetPrediction(out.hourSetUps[h], runs[h]);
  return out;
}

int MapThreads(const MapRuns& runs, std::size_t hours, int threadCount) {
  return ThreadsForWork(runs.grid.CellCount(), static_cast<double>(hours) * kReceiverHourCostUs, threadCount,
                        std::thread::hardware_concurrency());
}

// Sets up every receiver once and predicts it for the hours [firstHour, endHour) on the thread that took it, on
// the thread's own layer models (which hand out again only what they worked out for the same inputs bit for bit).
// `receiver(i, r)` and `cell(h, i, cell)` take the results by index, so the order in which the threads finish
// changes nothing; both are called on the work threads.
template <class PutReceiver, class PutCell>
void ComputeCells(const CoverageRequest& request, const MapRuns& runs, std::size_t firstHour, std::size_t endHour,
                  int threads, const PutReceiver& receiver, const PutCell& cell) {
  const std::size_t count = runs.grid.CellCount();
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&]() {
    try {
      PathSetup path = runs.fromTransmitter;
      ReceiverPaths paths(path);
      LayerModels layers;
      for (std::size_t i = next++; i < count; i = next++) {
        const GridPoint point = runs.grid.CellCentre(i);
        CoverageReceiver r{point.latitudeDeg, point.longitudeDeg, 0.0f, 0.0f};
        if (!detail::MoveReceiver(path, hopwise::GeoPoint{point.latitudeDeg, point.longitudeDeg}, paths)) {
          // The transmitter's own place, to which there is no path.
          r.distanceKm = request.direction == PathDirection::kLong ? kEarthCircumferenceKm : 0.0f;
          receiver(i, r);
          for (std::size_t h = firstHour; h < endHour; ++h) cell(h, i, CoverageCell{});
          continue;
        }
        r.distanceKm = path.path.distanceKm;
        r.bearingDeg = path.path.txBearingDeg;
        receiver(i, r);
        for (std::size_t h = firstHour; h < endHour; ++h) {
          path.station = runs.hourSetUps[h].station;
          path.run = runs.hourSetUps[h].run;
          cell(h, i,
               CellOf(RunPrediction(path, layers).store, runs.readable, Place{"", point.latitudeDeg, point.longitudeDeg}));
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  RunOnThreads(threads, work);
  if (failure) std::rethrow_exception(failure);
}

// A cell as a stream keeps it until its text is written: its figures, and its mode's label in place when it is
// short (as nearly all are), else in a shared list of the longer ones. The quality stars follow from the index.
struct PackedCell {
  float elevationDeg = 0.0f;
  float days = 0.0f;
  float signalDb = 0.0f;
  std::int32_t daysPercent = 0;
  std::int16_t qualityIndex = 0;
  CellReach reach = CellReach::kClosed;
  std::uint8_t modeLength = 0;  // kLongMode: modeText holds the index of the label in the longer ones
  std::array<char, 8> modeText{};
};
constexpr std::uint8_t kLongMode = 0xff;

class PackedHours {
 public:
  // `readability`: whether the cells carry their readability, which is then kept beside them.
  PackedHours(std::size_t hours, std::size_t cells, bool readability)
      : cells_(cells), packed_(hours * cells), readability_(readability ? hours * cells : 0) {}

  void Put(std::size_t hour, std::size_t i, const CoverageCell& cell) {
    if (!readability_.empty()) readability_[hour * cells_ + i] = cell.readability;
    PackedCell& p = packed_[hour * cells_ + i];
    p.elevationDeg = cell.elevationDeg;
    p.days = cell.days;
    p.signalDb = cell.signalDb;
    p.daysPercent = cell.daysPercent;
    p.qualityIndex = static_cast<std::int16_t>(cell.qualityIndex);  // a 16-bit figure where it is made
    p.reach = cell.reach;
    if (cell.mode.size() <= p.modeText.size()) {
      p.modeLength = static_cast<std::uint8_t>(cell.mode.size());
      std::copy(cell.mode.begin(), cell.mode.end(), p.modeText.begin());
      return;
    }
    const std::lock_guard<std::mutex> lock(longMutex_);
    const auto index = static_cast<std::uint32_t>(longModes_.size());
    longModes_.push_back(cell.mode);
    p.modeLength = kLongMode;
    std::memcpy(p.modeText.data(), &index, sizeof index);
  }

  [[nodiscard]] bool Open(std::size_t hour, std::size_t i) const {
    return packed_[hour * cells_ + i].reach == CellReach::kOpen;
  }
  void SetReach(std::size_t hour, std::size_t i, CellReach reach) { packed_[hour * cells_ + i].reach = reach; }

  [[nodiscard]] std::string_view Mode(std::size_t hour, std::size_t i) const {
    const PackedCell& p = packed_[hour * cells_ + i];
    if (p.modeLength != kLongMode) return {p.modeText.data(), p.modeLength};
    std::uint32_t index = 0;
    std::memcpy(&index, p.modeText.data(), sizeof index);
    return longModes_[index];  // read only once every thread that puts cells has finished
  }

  [[nodiscard]] CoverageCell Cell(std::size_t hour, std::size_t i) const {
    const PackedCell& p = packed_[hour * cells_ + i];
    CoverageCell cell;
    cell.reach = p.reach;
    cell.mode = Mode(hour, i);
    cell.elevationDeg = p.elevationDeg;
    cell.days = p.days;
    cell.daysPercent = p.daysPercent;
    cell.signalDb = p.signalDb;
    cell.qualityIndex = p.qualityIndex;
    if (p.reach == CellReach::kOpen) cell.qualityStars = QualityStars(p.qualityIndex);
    if (!readability_.empty()) cell.readability = readability_[hour * cells_ + i];
    return cell;
  }

 private:
  std::size_t cells_;
  std::vector<PackedCell> packed_;
  std::vector<std::optional<Readability>> readability_;
  std::mutex longMutex_;
  std::vector<std::string> longModes_;
};

// Packed cells a stream holds at most (bytes), unless one hour needs more.
constexpr std::size_t kPackedBudgetBytes = std::size_t{32} << 20;
// Cells of a band of a stream's text, and bands waiting to be written per thread.
constexpr std::size_t kBandCells = 1024;
constexpr std::size_t kWaitingBandsPerThread = 4;

// Makes the texts of `bands` bands on `threads` threads and writes them in order on the caller's thread, which
// makes texts too while none is ready to be written; a band's text is made only when fewer than `waiting` bands
// wait to be written.
void WriteBandsInOrder(std::size_t bands, int threads, std::size_t waiting,
                       const std::function<std::string(std::size_t)>& text,
                       const std::function<void(std::string_view)>& write) {
  struct Slot {
    std::string text;
    bool ready = false;
  };
  std::vector<Slot> slots(waiting);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextToMake = 0;
  std::size_t nextToWrite = 0;
  bool stopped = false;
  std::exception_ptr failure;
  const std::thread::id caller = std::this_thread::get_id();
  const auto stop = [&](std::exception_ptr error) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!failure) failure = std::move(error);
    stopped = true;
    changed.notify_all();
  };
  auto work = [&]() {
    const bool writer = std::this_thread::get_id() == caller;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopped && nextToWrite < bands) {
      Slot& due = slots[nextToWrite % waiting];
      if (writer && due.ready) {
        std::string done = std::move(due.text);
        due.ready = false;
        lock.unlock();
        try {
          write(done);
        } catch (...) {
          stop(std::current_exception());
          return;
        }
        lock.lock();
        ++nextToWrite;
        changed.notify_all();
      } else if (nextToMake < bands && nextToMake < nextToWrite + waiting) {
        const std::size_t band = nextToMake++;
        lock.unlock();
        std::string made;
        try {
          made = text(band);
        } catch (...) {
          stop(std::current_exception());
          return;
        }
        lock.lock();
        slots[band % waiting].text = std::move(made);
        slots[band % waiting].ready = true;
        changed.notify_all();
      } else if (!writer && nextToMake >= bands) {
        return;  // nothing left to make: the writer finishes alone
      } else {
        changed.wait(lock);
      }
    }
  };
  RunOnThreads(threads, work);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void MarkSkipZone(const std::vector<CoverageReceiver>& receivers, std::vector<CoverageCell>& cells) {
  MarkSkipZoneOf(
      receivers, cells.size(), [&](std::size_t i) { return cells[i].reach == CellReach::kOpen; },
      [&](std::size_t i) { return std::string_view(cells[i].mode); },
      [&](std::size_t i, CellReach reach) { cells[i].reach = reach; });
}

CoverageMap ComputeCoverageMap(const CoverageRequest& request, int threadCount) {
  const MapRuns runs = CheckedRuns(request);
  CoverageMap map;
  map.request = request;
  map.grid = runs.grid;
  const std::size_t count = runs.grid.CellCount();
  map.receivers.resize(count);
  map.hours.resize(request.hoursUtc.size());
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    map.hours[h].hourUtc = request.hoursUtc[h];
    map.hours[h].cells.resize(count);
  }
  ComputeCells(
      request, runs, 0, map.hours.size(), MapThreads(runs, map.hours.size(), threadCount),
      [&](std::size_t i, const CoverageReceiver& r) { map.receivers[i] = r; },
      [&](std::size_t h, std::size_t i, CoverageCell&& cell) { map.hours[h].cells[i] = std::move(cell); });
  // A long path leaves the other way round the world: no receiver is nearer than its first hop.
  if (request.direction == PathDirection::kShort) {
    for (CoverageHour& hour : map.hours) MarkSkipZone(map.receivers, hour.cells);
  }
  return map;
}

void StreamCoverageMap(const CoverageRequest& request, int threadCount,
                       const std::function<std::string(const CoverageBand&)>& bandText,
                       const std::function<void(std::string_view)>& write) {
  const MapRuns runs = CheckedRuns(request);
  const std::size_t count = runs.grid.CellCount();
  const std::size_t hours = request.hoursUtc.size();
  const std::size_t cellBytes =
      sizeof(PackedCell) + (request.readability ? sizeof(std::optional<Readability>) : std::size_t{0});
  const std::size_t hoursAtOnce = std::clamp<std::size_t>(kPackedBudgetBytes / (count * cellBytes), 1, hours);
  std::vector<CoverageReceiver> receivers(count);
  const std::size_t bands = (count + kBandCells - 1) / kBandCells;
  for (std::size_t first = 0; first < hours; first += hoursAtOnce) {
    const std::size_t end = std::min(first + hoursAtOnce, hours);
    const int threads = MapThreads(runs, end - first, threadCount);
    PackedHours packed(end - first, count, request.readability.has_value());
    ComputeCells(
        request, runs, first, end, threads, [&](std::size_t i, const CoverageReceiver& r) { receivers[i] = r; },
        [&](std::size_t h, std::size_t i, const CoverageCell& cell) { packed.Put(h - first, i, cell); });
    for (std::size_t h = first; h < end; ++h) {
      const std::size_t at = h - first;
      if (request.direction == PathDirection::kShort) {
        MarkSkipZoneOf(
            receivers, count, [&](std::size_t i) { return packed.Open(at, i); },
            [&](std::size_t i) { return packed.Mode(at, i); },
            [&](std::size_t i, CellReach reach) { packed.SetReach(at, i, reach); });
      }
      const auto text = [&](std::size_t band) {
        const std::size_t firstCell = band * kBandCells;
        const std::size_t endCell = std::min(firstCell + kBandCells, count);
        std::vector<CoverageCell> cells;
        cells.reserve(endCell - firstCell);
        for (std::size_t i = firstCell; i < endCell; ++i) cells.push_back(packed.Cell(at, i));
        return bandText(CoverageBand{h, request.hoursUtc[h], firstCell,
                                     std::span<const CoverageReceiver>(receivers).subspan(firstCell, cells.size()),
                                     cells});
      };
      WriteBandsInOrder(bands, std::min<int>(threads, static_cast<int>(bands)),
                        kWaitingBandsPerThread * static_cast<std::size_t>(threads), text, write);
    }
  }
}

}  // namespace hopwise::api
