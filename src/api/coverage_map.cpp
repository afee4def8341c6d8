#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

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

// Per sector of bearing, how far the first hop of an open cell's mode reaches at the least (its distance over its
// hops); infinity where no cell is open.
using FirstHops = std::array<float, kSkipSectors>;

FirstHops NoFirstHops() {
  FirstHops hops;
  hops.fill(std::numeric_limits<float>::infinity());
  return hops;
}

std::size_t SkipSector(float bearingDeg) {
  const int s = static_cast<int>(std::floor(bearingDeg / (360.0f / kSkipSectors)));
  return static_cast<std::size_t>(std::clamp(s, 0, kSkipSectors - 1));
}

// Takes the open cell of `receiver` with the mode `mode` into `hops`. The least of a set of figures, none NaN,
// is the same whatever order they come in, so the threads of a map may each gather their own and join them.
void AddFirstHop(FirstHops& hops, const CoverageReceiver& receiver, std::string_view mode) {
  float& reach = hops[SkipSector(receiver.bearingDeg)];
  reach = std::min(reach, receiver.distanceKm / static_cast<float>(HopCount(mode)));
}

void JoinFirstHops(FirstHops& into, const FirstHops& more) {
  for (std::size_t s = 0; s < into.size(); ++s) into[s] = std::min(into[s], more[s]);
}

// The reach of a cell that is not open: inside the first hop when it lies nearer than the first hop of every
// open cell on its bearing reaches, else closed.
CellReach ReachOfShut(const FirstHops& hops, const CoverageReceiver& receiver) {
  const float reach = hops[SkipSector(receiver.bearingDeg)];
  return std::isfinite(reach) && receiver.distanceKm < reach ? CellReach::kInsideFirstHop : CellReach::kClosed;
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

int MapThreads(const CoverageGrid& grid, std::size_t hours, int threadCount) {
  return ThreadsForWork(grid.CellCount(), static_cast<double>(hours) * kReceiverHourCostUs, threadCount,
                        std::thread::hardware_concurrency());
}

// Sets up receivers once and predicts them for the hours [firstHour, endHour) on the calling thread, taking the
// next receiver from `next` until none is left, on the thread's own layer models (which hand out again only what
// they worked out for the same inputs bit for bit). `receiver(i, r)` and `cell(h, i, cell)` take the results by
// index, so the order in which the threads finish changes nothing. With `hops` (one FirstHops per hour from
// firstHour), the first hops of the open cells (for their skip zone) are gathered on the way. Returns how many
// receivers it did.
template <class PutReceiver, class PutCell>
std::size_t ComputeCellsOnThread(const CoverageRequest& request, const MapRuns& runs, std::size_t firstHour,
                                 std::size_t endHour, std::atomic<std::size_t>& next, const PutReceiver& receiver,
                                 const PutCell& cell, std::vector<FirstHops>* hops) {
  const std::size_t count = runs.grid.CellCount();
  if (next.load() >= count) return 0;
  PathSetup path = runs.fromTransmitter;
  ReceiverPaths paths(path);
  LayerModels layers;
  std::size_t done = 0;
  for (std::size_t i = next++; i < count; i = next++, ++done) {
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
      CoverageCell made =
          CellOf(RunPrediction(path, layers).store, runs.readable, Place{"", point.latitudeDeg, point.longitudeDeg});
      if (hops != nullptr && made.reach == CellReach::kOpen) AddFirstHop((*hops)[h - firstHour], r, made.mode);
      cell(h, i, std::move(made));
    }
  }
  return done;
}

// Asks the system for the pages of the `bytes` bytes at `at` now, ready to be written, without writing them (the
// threads of a map may be writing there already). Where the system cannot, the pages come as they are first
// written, as they would anyway. A few pages at a time: while the system fills them in it lets no thread start.
void PreparePages(void* at, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPagesAtOnce = 32;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (page == 0 || bytes < page) return;
  const auto end = (reinterpret_cast<std::uintptr_t>(at) + bytes) / page * page;
  for (auto first = (reinterpret_cast<std::uintptr_t>(at) + page - 1) / page * page; first < end;
       first += kPagesAtOnce * page) {
    const std::uintptr_t length = std::min(kPagesAtOnce * page, end - first);
    if (::madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE) != 0) return;
  }
#else
  (void)at;
  (void)bytes;
#endif
}

// A cell as a stream keeps it until its text is written: its figures, and its mode's label in place when it is
// short (as nearly all are), else in a shared list of the longer ones. The quality stars follow from the index.
// Left unset until its cell is put, so that a map's cells are first touched by the threads that compute them.
struct PackedCell {
  float elevationDeg;
  float days;
  float signalDb;
  std::int32_t daysPercent;
  std::int16_t qualityIndex;
  CellReach reach;
  std::uint8_t modeLength;  // kLongMode: modeText holds the index of the label in the longer ones
  std::array<char, 8> modeText;
};
constexpr std::uint8_t kLongMode = 0xff;

class PackedHours {
 public:
  // `readability`: whether the cells carry their readability, which is then kept beside them.
  PackedHours(std::size_t hours, std::size_t cells, bool readability)
      : hours_(hours),
        cells_(cells),
        packed_(std::make_unique_for_overwrite<PackedCell[]>(hours * cells)),
        readability_(readability ? hours * cells : 0) {}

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

  // Has the system give the cells their pages at once, so that the threads that put them find the pages there:
  // the caller does it, well ahead of the cells being put, where the threads faulting the pages in first would
  // all wait on each other.
  void PrepareCellPages() { PreparePages(packed_.get(), hours_ * cells_ * sizeof(PackedCell)); }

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
  std::size_t hours_;
  std::size_t cells_;
  std::unique_ptr<PackedCell[]> packed_;
  std::vector<std::optional<Readability>> readability_;
  std::mutex longMutex_;
  std::vector<std::string> longModes_;
};

// A receiver as a stream keeps it, left unset until it is put, as a packed cell is.
struct PackedReceiver {
  float latitudeDeg;
  float longitudeDeg;
  float distanceKm;
  float bearingDeg;
};

// Packed cells a stream holds at most (bytes), unless one hour needs more.
constexpr std::size_t kPackedBudgetBytes = std::size_t{32} << 20;
// Cells of a band of a stream's text, and bands waiting to be written per thread.
constexpr std::size_t kBandCells = 1024;
constexpr std::size_t kWaitingBandsPerThread = 2;
// The first bands of an hour are smaller, so that its first text is written soon after its cells are done while
// the threads make the rest: bands of kFirstBandCells, twice that, and so on up to kBandCells.
constexpr std::size_t kFirstBandCells = 128;

// Where each band of an hour of `count` cells begins, and `count` after the last.
std::vector<std::size_t> BandStarts(std::size_t count) {
  std::vector<std::size_t> starts{0};
  std::size_t size = kFirstBandCells;
  while (starts.back() < count) {
    starts.push_back(std::min(starts.back() + size, count));
    size = std::min(size * 2, kBandCells);
  }
  return starts;
}

// What one round of a stream shares: the hours [firstHour, endHour) of the map, the grid's receivers and where an
// hour's bands begin.
struct RoundFrame {
  const CoverageRequest& request;
  const MapRuns& runs;
  std::size_t firstHour;
  std::size_t endHour;
  PackedReceiver* receivers;  // of the whole grid
  const std::vector<std::size_t>& bandStarts;
  const std::function<void(const CoverageBand&, std::string&)>& bandText;
};

// One round of a stream: the cells of some hours computed, then the texts of their bands made and written in
// order. The caller leads (Lead): it computes cells beside the helpers, then writes every text in order, making
// texts itself where the helpers do not keep up, and inviting helpers again as room for texts opens. A helper (Help)
// computes cells, waits for the last of them to be done (at most a cell's time, as the receivers are handed out
// one at a time), makes texts while there is room for them and returns: it never waits for the writer.
class StreamRound {
 public:
  StreamRound(const RoundFrame& frame, int threads)
      : frame_(frame),
        hours_(frame.endHour - frame.firstHour),
        count_(frame.runs.grid.CellCount()),
        bandsPerHour_(frame.bandStarts.size() - 1),
        bands_(bandsPerHour_ * hours_),
        threads_(threads),
        packed_(hours_, count_, frame.request.readability.has_value()),
        firstHops_(hours_, NoFirstHops()),
        slots_(kWaitingBandsPerThread * static_cast<std::size_t>(threads)) {}

  // The caller's part; `accepted` (may be empty) is called once the helpers have been asked for. `retire`, the
  // pool of the stream's own threads in its last round, is retired once every text has been begun.
  void Lead(WorkTeam& team, const std::function<void()>& accepted, const std::function<void(std::string_view)>& write,
            WorkPool* retire) {
    const int helpers = threads_ - 1;
    team.Invite(helpers);
    if (frame_.firstHour == 0) PreparePages(frame_.receivers, count_ * sizeof(PackedReceiver));
    packed_.PrepareCellPages();
    if (accepted) {
      try {
        accepted();
      } catch (...) {
        Stop(std::current_exception());
      }
    }
    ComputeCells();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_ && nextToWrite_ < bands_) {
      if (retire != nullptr && nextToMake_ == bands_) {
        retire->Retire();
        retire = nullptr;
      }
      Slot& due = slots_[nextToWrite_ % slots_.size()];
      if (!cellsReady_) {
        changed_.wait(lock);
      } else if (due.ready) {
        std::string done = std::move(due.text);
        due.ready = false;
        lock.unlock();
        const auto began = std::chrono::steady_clock::now();
        try {
          write(done);
        } catch (...) {
          Stop(std::current_exception());
          break;
        }
        const auto took = std::chrono::steady_clock::now() - began;
        done.clear();
        lock.lock();
        written_.Add(took, BandCellCount(nextToWrite_));
        spareTexts_.push_back(std::move(done));
        ++nextToWrite_;
        // Room for another text: helpers to make it, where too few are left.
        const int wanted = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(helpers), Makeable()));
        lock.unlock();
        const int more = wanted - team.Helpers();
        if (more > 0) team.Invite(more);
        lock.lock();
      } else if (Makeable() > 0 && (nextToMake_ == nextToWrite_ || HelpersFallBehind(helpers))) {
        // The writer makes the band due when no one has begun it, and another only when the helpers make texts
        // more slowly than it writes them (on few threads): on many, a band ready to be written would wait for
        // the writer's own text.
        MakeText(lock);
      } else {
        changed_.wait(lock);
      }
    }
    if (lock.owns_lock()) lock.unlock();
    team.Disband();
    if (failure_) std::rethrow_exception(failure_);
  }

  // A helper's part.
  void Help() {
    ComputeCells();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return cellsReady_ || stopped_; });
    while (!stopped_ && Makeable() > 0) MakeText(lock);
  }

 private:
  struct Slot {
    std::string text;
    bool ready = false;
  };
  // The receivers and cells of a band as its text is made of them.
  struct BandCells {
    std::vector<CoverageReceiver> receivers;
    std::vector<CoverageCell> cells;
  };

  void Stop(std::exception_ptr error) {
    next_ = count_;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::move(error);
    stopped_ = true;
    changed_.notify_all();
  }

  // Cells until none is left; the first hops gathered on the way are joined to the round's, and the thread that
  // puts the last cell tells the others.
  void ComputeCells() {
    const bool skipZone = frame_.request.direction == PathDirection::kShort;
    std::vector<FirstHops> hops(skipZone ? hours_ : 0, NoFirstHops());
    std::size_t done = 0;
    try {
      done = ComputeCellsOnThread(
          frame_.request, frame_.runs, frame_.firstHour, frame_.endHour, next_,
          [this](std::size_t i, const CoverageReceiver& r) {
            frame_.receivers[i] = PackedReceiver{r.latitudeDeg, r.longitudeDeg, r.distanceKm, r.bearingDeg};
          },
          [this](std::size_t h, std::size_t i, const CoverageCell& cell) {
            packed_.Put(h - frame_.firstHour, i, cell);
          },
          skipZone ? &hops : nullptr);
    } catch (...) {
      Stop(std::current_exception());
      return;
    }
    if (done == 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t h = 0; h < hops.size(); ++h) JoinFirstHops(firstHops_[h], hops[h]);
    receiversDone_ += done;
    if (receiversDone_ == count_) {
      cellsReady_ = true;
      changed_.notify_all();
    }
  }

  // Time taken per cell, summed as texts are made or written.
  struct Pace {
    double seconds = 0.0;
    double cells = 0.0;
    void Add(std::chrono::steady_clock::duration took, std::size_t count) {
      seconds += std::chrono::duration<double>(took).count();
      cells += static_cast<double>(count);
    }
  };

  [[nodiscard]] std::size_t BandCellCount(std::size_t band) const {
    return frame_.bandStarts[band % bandsPerHour_ + 1] - frame_.bandStarts[band % bandsPerHour_];
  }

  // Whether `helpers` make texts more slowly than the writer writes them, as far as the texts so far tell.
  [[nodiscard]] bool HelpersFallBehind(int helpers) const {
    if (making_ == 0) return true;
    if (written_.cells == 0.0 || made_.cells == 0.0) return false;
    return static_cast<double>(helpers) * (written_.seconds / written_.cells) < made_.seconds / made_.cells;
  }

  // Texts that may be begun now: those not yet begun that fit in the room beyond the next one to write.
  [[nodiscard]] std::size_t Makeable() const { return std::min(bands_, nextToWrite_ + slots_.size()) - nextToMake_; }

  // Makes the next text (`lock` held on entry and on return), in a string and with cells of a band written
  // before, where there are some: a band's text takes about 100 kB, which would otherwise be taken from the
  // system and given back for every band, at a cost to every thread of the map.
  void MakeText(std::unique_lock<std::mutex>& lock) {
    const std::size_t band = nextToMake_++;
    ++making_;
    std::string text;
    if (!spareTexts_.empty()) {
      text = std::move(spareTexts_.back());
      spareTexts_.pop_back();
    }
    BandCells cells;
    if (!spareCells_.empty()) {
      cells = std::move(spareCells_.back());
      spareCells_.pop_back();
    }
    lock.unlock();
    const auto began = std::chrono::steady_clock::now();
    bool failed = false;
    try {
      Text(band, cells, text);
    } catch (...) {
      Stop(std::current_exception());
      failed = true;
    }
    const auto took = std::chrono::steady_clock::now() - began;
    lock.lock();
    made_.Add(took, BandCellCount(band));
    --making_;
    spareCells_.push_back(std::move(cells));
    if (failed) return;
    slots_[band % slots_.size()].text = std::move(text);
    slots_[band % slots_.size()].ready = true;
    changed_.notify_all();
  }

  // Appends the text of a band (of the round's bands, hour after hour) to `text`; its cells that are not open are
  // marked with the hour's skip zone as they are taken out.
  void Text(std::size_t band, BandCells& taken, std::string& text) const {
    const std::size_t at = band / bandsPerHour_;
    const std::size_t h = frame_.firstHour + at;
    const std::size_t firstCell = frame_.bandStarts[band % bandsPerHour_];
    const std::size_t endCell = frame_.bandStarts[band % bandsPerHour_ + 1];
    const bool skipZone = frame_.request.direction == PathDirection::kShort;
    std::vector<CoverageReceiver>& receivers = taken.receivers;
    std::vector<CoverageCell>& cells = taken.cells;
    receivers.clear();
    cells.clear();
    receivers.reserve(endCell - firstCell);
    cells.reserve(endCell - firstCell);
    for (std::size_t i = firstCell; i < endCell; ++i) {
      const PackedReceiver& r = frame_.receivers[i];
      receivers.push_back(CoverageReceiver{r.latitudeDeg, r.longitudeDeg, r.distanceKm, r.bearingDeg});
      cells.push_back(packed_.Cell(at, i));
      // A long path leaves the other way round the world: no receiver is nearer than its first hop.
      if (skipZone && cells.back().reach != CellReach::kOpen) {
        cells.back().reach = ReachOfShut(firstHops_[at], receivers.back());
      }
    }
    frame_.bandText(CoverageBand{h, frame_.request.hoursUtc[h], firstCell, receivers, cells}, text);
  }

  const RoundFrame& frame_;
  const std::size_t hours_;
  const std::size_t count_;
  const std::size_t bandsPerHour_;
  const std::size_t bands_;
  const int threads_;
  PackedHours packed_;
  std::atomic<std::size_t> next_{0};  // the next receiver to compute
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under the mutex:
  std::vector<FirstHops> firstHops_;  // per hour of the round, read by the texts once the cells are all done
  std::size_t receiversDone_ = 0;
  bool cellsReady_ = false;
  std::vector<Slot> slots_;
  std::size_t nextToMake_ = 0;
  std::size_t nextToWrite_ = 0;
  std::size_t making_ = 0;  // texts being made
  Pace made_;
  Pace written_;
  std::vector<std::string> spareTexts_;  // written and emptied, to be filled again
  std::vector<BandCells> spareCells_;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

// The hours a stream computes at once: as many as kPackedBudgetBytes hold, at least one.
std::size_t HoursAtOnce(const CoverageRequest& request, std::size_t cells) {
  const std::size_t cellBytes =
      sizeof(PackedCell) + (request.readability ? sizeof(std::optional<Readability>) : std::size_t{0});
  return std::clamp<std::size_t>(kPackedBudgetBytes / (std::max<std::size_t>(cells, 1) * cellBytes), 1,
                                 std::max<std::size_t>(request.hoursUtc.size(), 1));
}

}  // namespace

void MarkSkipZone(const std::vector<CoverageReceiver>& receivers, std::vector<CoverageCell>& cells) {
  FirstHops hops = NoFirstHops();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].reach == CellReach::kOpen) AddFirstHop(hops, receivers[i], cells[i].mode);
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].reach != CellReach::kOpen) cells[i].reach = ReachOfShut(hops, receivers[i]);
  }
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
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  RunOnThreads(MapThreads(runs.grid, map.hours.size(), threadCount), [&]() {
    try {
      (void)ComputeCellsOnThread(
          request, runs, 0, map.hours.size(), next,
          [&](std::size_t i, const CoverageReceiver& r) { map.receivers[i] = r; },
          [&](std::size_t h, std::size_t i, CoverageCell&& cell) { map.hours[h].cells[i] = std::move(cell); }, nullptr);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  });
  if (failure) std::rethrow_exception(failure);
  // A long path leaves the other way round the world: no receiver is nearer than its first hop.
  if (request.direction == PathDirection::kShort) {
    for (CoverageHour& hour : map.hours) MarkSkipZone(map.receivers, hour.cells);
  }
  return map;
}

// The library's way to the pool inside a MapThreadPool.
struct MapThreadPoolAccess {
  static WorkPool* Of(MapThreadPool* threads) { return threads != nullptr ? threads->pool_.get() : nullptr; }
};

MapThreadPool::MapThreadPool(int threads) : pool_(std::make_unique<WorkPool>(std::min(threads, kMostWorkThreads))) {}

MapThreadPool::~MapThreadPool() = default;

int MapThreadPool::Threads() const { return pool_->Threads(); }

void StreamCoverageMap(const CoverageRequest& request, const CoverageStreamSettings& settings,
                       const std::function<void(const CoverageBand&, std::string& text)>& bandText,
                       const std::function<void(std::string_view)>& write) {
  // Without a pool to take, the stream's own threads start at once, while the request is checked; a request
  // refused only stops them again.
  const std::optional<CoverageGrid> grid = CoverageGridOfStep(request.gridStepDeg);
  const std::size_t count = grid ? grid->CellCount() : 0;
  const std::size_t hoursAtOnce = HoursAtOnce(request, count);
  std::optional<WorkPool> own;
  WorkPool* pool = MapThreadPoolAccess::Of(settings.pool);
  if (pool == nullptr) {
    own.emplace(grid ? MapThreads(*grid, hoursAtOnce, settings.threadCount) - 1 : 0);
    pool = &*own;
  }
  const MapRuns runs = CheckedRuns(request);
  const std::size_t hours = request.hoursUtc.size();
  const auto receivers = std::make_unique_for_overwrite<PackedReceiver[]>(count);
  const std::vector<std::size_t> bandStarts = BandStarts(count);
  for (std::size_t first = 0; first < hours; first += hoursAtOnce) {
    const std::size_t end = std::min(first + hoursAtOnce, hours);
    const int threads = std::min(MapThreads(runs.grid, end - first, settings.threadCount), pool->Threads() + 1);
    const RoundFrame frame{request, runs, first, end, receivers.get(), bandStarts, bandText};
    StreamRound round(frame, threads);
    WorkTeam team(pool, [&round] { round.Help(); });
    round.Lead(team, first == 0 ? settings.accepted : std::function<void()>(), write,
               own && end == hours ? &*own : nullptr);
  }
}

}  // namespace hopwise::api
