#pragma once
// The coverage map: from one transmitter, the best ray-tracing mode at every receiver of a world grid for one
// frequency and each whole UTC hour asked for. Every cell is exactly the one-hour best-mode prediction of its
// receiver and hour that Predict gives; the result is a plain value, the same on any number of threads.
//
// Conventions as in hopwise.h: latitudes north positive, longitudes WEST positive. The grid's own longitudes
// (CentreLongitudeEastDeg, CellAt) are east positive, as a picture of the world has east on the right.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hopwise/hopwise.h"

namespace hopwise {
class WorkPool;
}

namespace hopwise::api {

// The smallest grid step a map accepts, in degrees (a step must also divide 180), and the usual one.
inline constexpr double kSmallestGridStepDeg = 0.25;
inline constexpr double kDefaultGridStepDeg = 2.0;
// Whole UTC hours a map covers at most (one day).
inline constexpr std::size_t kMostMapHours = 24;

// A point of the grid, north and WEST positive.
struct GridPoint {
  float latitudeDeg = 0.0f;
  float longitudeDeg = 0.0f;
};

// A latitude/longitude grid of cells of stepDeg x stepDeg, rows from the north pole down, columns from 180 W
// eastwards. Every receiver sits at its cell's centre, so no receiver is at a pole and the two polar rows hold
// the cells that touch the poles.
struct CoverageGrid {
  double stepDeg = kDefaultGridStepDeg;
  int rows = 90;
  int columns = 180;

  [[nodiscard]] std::size_t CellCount() const {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  }
  [[nodiscard]] double CentreLatitudeDeg(int row) const;
  [[nodiscard]] double CentreLongitudeEastDeg(int column) const;
  [[nodiscard]] GridPoint CellCentre(std::size_t index) const;
  // The cell that holds a point (a point on a border goes to the cell south or east of it; the poles and the
  // 180th meridian to the edge cells).
  [[nodiscard]] std::size_t CellAt(double latitudeDeg, double longitudeEastDeg) const;
};

// The grid of a step, or nothing when the step is below kSmallestGridStepDeg, above 180 or does not divide 180
// into a whole number of rows (a step read as a float, 0.3 for 0.30000001, still counts).
[[nodiscard]] std::optional<CoverageGrid> CoverageGridOfStep(double stepDeg);

struct CoverageRequest {
  Place transmitter{"TRANSMITTER", 0.0f, 0.0f};
  Date date;
  PathDirection direction = PathDirection::kShort;
  SolarActivity solar = SolarActivity::FromFlux(kDefaultFluxSfu);
  Station station = DefaultStation(14.2f);  // its frequency is the map's
  std::string bandName;      // "20M" for the titles when the frequency was given as a band; the computation ignores it
  float maxAngleDeg = 0.0f;  // 0 = automatic
  std::vector<int> hoursUtc{12};  // 1..kMostMapHours whole hours 0..23, in the order asked for
  double gridStepDeg = kDefaultGridStepDeg;
  std::optional<ReadabilityRequest> readability;  // when set, every cell carries its readability
};

// What a receiver's cell holds at one hour.
enum class CellReach : std::uint8_t {
  kClosed,          // no usable mode
  kOpen,            // a usable best mode (days above 0 and a signal of -10 dB or more)
  kInsideFirstHop,  // no usable mode, and nearer than a first hop reaches on its bearing (the skip zone; on
                    // the short path only)
};

// An open cell holds the figures of its best mode as the prediction row gives them; any other cell holds zeros
// and empty texts.
struct CoverageCell {
  CellReach reach = CellReach::kClosed;
  std::string mode;  // the best mode's label ("2F2", "1E"), blank-trimmed
  float elevationDeg = 0.0f;
  float days = 0.0f;  // of a 30-day month on which the mode is open
  int daysPercent = 0;
  float signalDb = 0.0f;  // dB over 0.5 microvolt
  int qualityIndex = 0;
  std::string qualityStars;                // as the results table shows them
  std::optional<Readability> readability;  // that of the prediction row (open or not), when the request asked
};

// A receiver: the centre of a grid cell, with the path to it from the transmitter.
struct CoverageReceiver {
  float latitudeDeg = 0.0f;
  float longitudeDeg = 0.0f;  // WEST positive
  float distanceKm = 0.0f;    // of the path mapped (long path: 40074 minus the short one)
  float bearingDeg = 0.0f;    // at the transmitter, 0..360
};

struct CoverageHour {
  int hourUtc = 0;
  std::vector<CoverageCell> cells;  // in grid order (rows from the north, columns from 180 W)
};

struct CoverageMap {
  CoverageRequest request;
  CoverageGrid grid;
  std::vector<CoverageReceiver> receivers;  // in grid order
  std::vector<CoverageHour> hours;          // in the order of request.hoursUtc
};

// The map of the request. Computed on `threadCount` threads (1 = on the caller's thread; kThreadsFromWork = as
// many as the work is worth: a world map of 2 degrees takes every core), each receiver by one thread and written
// by index, so the map does not depend on the thread count. Throws InvalidInput for a grid step that
// CoverageGridOfStep refuses (field "step"), no hours, more than kMostMapHours or one outside 0..23 (field
// "hour"), and a transmitter, date, solar activity or station that SetUpPath or Predict refuses (their fields).
[[nodiscard]] CoverageMap ComputeCoverageMap(const CoverageRequest& request, int threadCount = 1);

// A run of consecutive cells of one hour of a map, with their receivers, as StreamCoverageMap hands them out.
struct CoverageBand {
  std::size_t hourIndex = 0;  // into request.hoursUtc
  int hourUtc = 0;
  std::size_t firstCell = 0;  // the grid index of cells[0]
  std::span<const CoverageReceiver> receivers;
  std::span<const CoverageCell> cells;
};

// Threads kept for the maps of a program that makes many (a server): a map streamed on them starts no thread of
// its own. Maps streamed at once take the threads in turn, and none of the threads ever waits for a map's reader,
// so a slow reader holds back its own map only. Destroy it after every map streamed on it has returned.
class MapThreadPool {
 public:
  explicit MapThreadPool(int threads);  // besides the caller's own thread of each map
  ~MapThreadPool();
  MapThreadPool(const MapThreadPool&) = delete;
  MapThreadPool& operator=(const MapThreadPool&) = delete;

  [[nodiscard]] int Threads() const;

 private:
  friend struct MapThreadPoolAccess;  // the map streams', in the library
  std::unique_ptr<WorkPool> pool_;
};

// How StreamCoverageMap runs, beyond its request and its writers.
struct CoverageStreamSettings {
  int threadCount = 1;  // as ComputeCoverageMap's; the caller's thread is one of them
  // Threads kept for maps, taken instead of starting new ones (no more than threadCount asks for).
  MapThreadPool* pool = nullptr;
  // Called once on the caller's thread when the request has been accepted and the other threads have begun on its
  // cells, before the first write: what it does (open the file the map goes to, say) is done beside the cells.
  // What it throws stops the map, as a write's failure does.
  std::function<void()> accepted;
};

// The map of the request, cell for cell the one ComputeCoverageMap makes, handed out as text and never held whole:
// every hour's cells in bands of consecutive cells, in the order of the hours and of the grid. `bandText` appends
// a band's text to the string it is given, which comes empty (with the room of an earlier band's text, which it
// reuses); it is called on the work threads, several at once. `write` takes the texts in that order, one at a
// time, on the caller's thread, while the threads go on with the next bands; at most a few bands' texts wait for
// it. The cells themselves are kept in a compact form, as many hours at a time as a few tens of megabytes hold.
// Refuses a request as ComputeCoverageMap does, before `accepted` and the first write. What any of the three
// functions throws stops the map and is thrown again once every thread has finished with it.
void StreamCoverageMap(const CoverageRequest& request, const CoverageStreamSettings& settings,
                       const std::function<void(const CoverageBand&, std::string& text)>& bandText,
                       const std::function<void(std::string_view)>& write);

}  // namespace hopwise::api
