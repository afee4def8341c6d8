// hopwise._hopwise: the library for Python. This layer only converts: plain values in (numbers, texts, tuples),
// numpy arrays and dicts of plain values out; the Python package builds its value types, enums and xarray
// Datasets on top. Every computation runs with the interpreter's lock released, so Python threads (and Dask's
// threaded workers) compute side by side. Longitudes are the library's: degrees WEST positive.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "hopwise/coverage.h"
#include "hopwise/hopwise.h"
#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace py = pybind11;
namespace api = hopwise::api;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Conversions

// A station as the package passes it: (frequency MHz, power kW, (polarisation, height m, gain dBd) of the
// transmitter, the same of the receiver); polarisations as 0 horizontal, 1 vertical, 2 isotropic.
using AntennaTuple = std::tuple<int, float, float>;
using StationTuple = std::tuple<float, float, AntennaTuple, AntennaTuple>;

// Numbers are the codes of the package's antenna tuple. A number other than 1 or 2, such as 7 or
// -1, gives horizontal rather than an error, so a wrong code has to be caught before it gets here.
api::Polarisation PolarisationOf(int value) {
  switch (value) {
    case 1:
      return api::Polarisation::kVertical;
    case 2:
      return api::Polarisation::kIsotropic;
    default:
      return api::Polarisation::kHorizontal;
  }
}

// The reverse of PolarisationOf, so 0, 1 and 2 survive a round trip through the library. Change
// the two switches together.
int PolarisationNumber(api::Polarisation polarisation) {
  switch (polarisation) {
    case api::Polarisation::kVertical:
      return 1;
    case api::Polarisation::kIsotropic:
      return 2;
    case api::Polarisation::kHorizontal:
      break;
  }
  // Reached for horizontal, and for a value outside the three enumerators. The switch has no
  // default, so a compiler that checks enum switches can point out a newly added enumerator.
  return 0;
}

// Unpacks by position: polarisation code, height in metres, gain in dBd. Height and gain are both
// floats, so the compiler would not notice if they were swapped.
api::Antenna AntennaOf(const AntennaTuple& t) {
  return api::Antenna{PolarisationOf(std::get<0>(t)), std::get<1>(t), std::get<2>(t)};
}

AntennaTuple AntennaTupleOf(const api::Antenna& a) {
  return {PolarisationNumber(a.polarisation), a.heightM, a.gainDbd};
}

// Frequency and power are copied as given, with no range check here. The third tuple element is
// the transmitter's antenna and the fourth the receiver's.
api::Station StationOf(const StationTuple& t) {
  api::Station station;
  station.frequencyMhz = std::get<0>(t);
  station.powerKw = std::get<1>(t);
  station.transmitter = AntennaOf(std::get<2>(t));
  station.receiver = AntennaOf(std::get<3>(t));
  return station;
}

// Gives the same layout that StationOf reads, so a station handed to Python can be passed straight
// back to a prediction, a band chart or a coverage map.
StationTuple StationTupleOf(const api::Station& s) {
  return {s.frequencyMhz, s.powerKw, AntennaTupleOf(s.transmitter), AntennaTupleOf(s.receiver)};
}

// A place as the package passes it: (name, latitude north, longitude WEST).
using PlaceTuple = std::tuple<std::string, float, float>;

api::Place PlaceOf(const PlaceTuple& t) { return api::Place{std::get<0>(t), std::get<1>(t), std::get<2>(t)}; }
PlaceTuple PlaceTupleOf(const api::Place& p) { return {p.name, p.latitudeDeg, p.longitudeDeg}; }

using DateTuple = std::tuple<int, int, int>;
// Year, month, day in that order, with no calendar check: 31 February is passed on as it stands.
api::Date DateOf(const DateTuple& t) { return api::Date{std::get<0>(t), std::get<1>(t), std::get<2>(t)}; }

// The solar figures of a sunspot number, else of a flux, else the library's default flux.
api::SolarActivity SolarOf(std::optional<float> sunspotNumber, std::optional<float> fluxSfu) {
  // The sunspot number wins when both figures are given: with 100 and a flux of 150 the pair is
  // made from 100 and the 150 is ignored. A sunspot number of 0 still counts as given, because the
  // test is for presence and not for the value.
  if (sunspotNumber) return api::SolarActivity::FromSunspotNumber(*sunspotNumber);
  if (fluxSfu) return api::SolarActivity::FromFlux(*fluxSfu);
  // A default-constructed request already holds the library's default pair, so no figure is
  // repeated here.
  return api::PathRequest{}.solar;
}

// Copies the values into a new one-dimensional array that owns its memory, so the vector may go
// out of scope afterwards. An empty vector gives an array of length 0. It creates a Python object,
// so the interpreter's lock must be held.
template <typename T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// The minutes are copied even when valid is false, so a reader has to look at valid before using
// them.
py::dict SunDict(const api::EndSun& sun) {
  py::dict d;
  d["valid"] = sun.valid;
  d["sunrise_minute_utc"] = sun.sunriseMinuteUtc;
  d["sunset_minute_utc"] = sun.sunsetMinuteUtc;
  d["grayline_half_width_min"] = sun.graylineHalfWidthMin;
  return d;
}

// The keys here and in the other dicts are what Python code looks up by name, so renaming one
// changes the interface although this file still compiles.
py::dict FiguresDict(const api::PathFigures& f) {
  py::dict d;
  d["transmitter"] = PlaceTupleOf(f.transmitter);
  d["receiver"] = PlaceTupleOf(f.receiver);
  d["date"] = DateTuple{f.date.year, f.date.month, f.date.day};
  // The direction becomes a plain truth value, the same form in which SetUpPath and CoverageMap
  // take it.
  d["long_path"] = f.direction == api::PathDirection::kLong;
  d["sunspot_number"] = f.solar.sunspotNumber;
  d["flux_sfu"] = f.solar.fluxSfu;
  d["distance_km"] = f.distanceKm;
  d["central_angle_deg"] = f.centralAngleDeg;
  d["tx_bearing_deg"] = f.txBearingDeg;
  d["rx_bearing_deg"] = f.rxBearingDeg;
  d["min_f_hops"] = f.minFHops;
  d["min_hop_elevation_deg"] = f.minHopElevationDeg;
  d["highest_order_elevation_deg"] = f.highestOrderElevationDeg;
  d["transmitter_sun"] = SunDict(f.transmitterSun);
  d["receiver_sun"] = SunDict(f.receiverSun);
  py::list openings;
  // An end past 1440 is left as it is, so the end stays after the start: an opening from 1430 to
  // 1450 runs until 00:10 of the next day.
  for (const api::MinuteWindow& w : f.graylineOpenings) openings.append(py::make_tuple(w.startMinute, w.endMinute));
  d["grayline_openings"] = openings;
  return d;
}

// Copies one row whether or not it shows values. The shows_values entry goes along so that the
// reader can tell a row without values from one whose figures happen to be 0.
py::dict RowDict(const api::PredictionRow& r) {
  py::dict d;
  d["time_utc"] = r.timeUtc;
  d["first_of_step"] = r.firstOfStep;
  d["shows_values"] = r.showsValues;
  d["mode"] = r.mode;
  d["elevation_deg"] = r.elevationDeg;
  d["tx_end_angle_deg"] = r.txEndAngleDeg;
  d["rx_end_angle_deg"] = r.rxEndAngleDeg;
  d["days"] = r.days;
  d["days_percent"] = r.daysPercent;
  d["signal_db"] = r.signalDb;
  d["quality_index"] = r.qualityIndex;
  d["quality_stars"] = r.qualityStars;
  d["rx_skew_deg"] = r.rxSkewDeg;
  d["tx_skew_deg"] = r.txSkewDeg;
  return d;
}

// ---------------------------------------------------------------------------------------------------------------
// The computations, each with the interpreter's lock released while it runs

class PathHandle {
 public:
  // Takes the path by value and moves it into the handle, which then owns it for as long as Python
  // keeps the handle.
  explicit PathHandle(api::Path path) : path_(std::move(path)) {}

  [[nodiscard]] py::dict Figures() const { return FiguresDict(path_.Figures()); }

  // Returns two arrays, the MUF first and the LUF second, both in the order of the library's
  // table.
  [[nodiscard]] py::tuple HourlyMuf() const {
    api::HourlyMuf table;
    {
      // The lock is given up only inside these braces. The result is declared outside them so that
      // it outlives the block, and the Python objects are built after the block, when the lock is
      // held again. If the computation throws, leaving the block takes the lock back before the
      // exception reaches the translator. The other scoped releases in this class follow the same
      // pattern.
      py::gil_scoped_release release;
      table = api::ComputeHourlyMuf(path_);
    }
    return py::make_tuple(ArrayOf(std::vector<float>(table.mufMhz.begin(), table.mufMhz.end())),
                          ArrayOf(std::vector<float>(table.lufMhz.begin(), table.lufMhz.end())));
  }

  // None from Python arrives as an empty optional for the hop count or the elevation, and both are
  // handed on as they are, so the library decides what a missing one means. The values it settled
  // on come back in the dict.
  [[nodiscard]] py::dict HopMufs(float timeUtc, std::optional<float> hopCount,
                                 std::optional<float> elevationDeg) const {
    api::HopMufs hops;
    {
      py::gil_scoped_release release;
      hops = api::ComputeHopMufs(path_, timeUtc, hopCount, elevationDeg);
    }
    py::dict d;
    d["time_utc"] = hops.timeUtc;
    d["hop_count"] = hops.hopCount;
    d["elevation_deg"] = hops.elevationDeg;
    d["hop_arc_deg"] = hops.hopArcDeg;
    d["hop_length_km"] = hops.hopLengthKm;
    // Five parallel columns: index i in each of them belongs to the same hop. With no hops all
    // five arrays are empty.
    std::vector<float> number, distance, f2Muf, f2Height, eMuf;
    for (const api::HopMuf& h : hops.hops) {
      number.push_back(h.hopNumber);
      distance.push_back(h.distanceKm);
      f2Muf.push_back(h.f2MufMhz);
      f2Height.push_back(h.f2HeightKm);
      eMuf.push_back(h.eMufMhz);
    }
    d["hop_number"] = ArrayOf(number);
    d["distance_km"] = ArrayOf(distance);
    d["f2_muf_mhz"] = ArrayOf(f2Muf);
    d["f2_height_km"] = ArrayOf(f2Height);
    d["e_muf_mhz"] = ArrayOf(eMuf);
    d["text"] = api::HopMufsText(hops);
    return d;
  }

  // Turns the package's plain numbers into a request without touching Python objects. Hours, step
  // and angle are not checked here.
  [[nodiscard]] api::PredictionRequest PredictionRequestOf(const StationTuple& station, int method, int modes,
                                                           float startHourUtc, float endHourUtc, float stepHours,
                                                           float maxAngleDeg) const {
    api::PredictionRequest request;
    request.station = StationOf(station);
    // 1 is the zone method, 2 the zone method with skewed paths, and any other number ray tracing.
    // The modes code on the next line works the same way: 1 asks for all modes, anything else for
    // the best one.
    request.method = method == 1 ? api::Method::kZone : method == 2 ? api::Method::kZoneSkewed : api::Method::kRay;
    request.modes = modes == 1 ? api::Modes::kAll : api::Modes::kBest;
    request.startHourUtc = startHourUtc;
    request.endHourUtc = endHourUtc;
    request.stepHours = stepHours;
    request.maxAngleDeg = maxAngleDeg;
    return request;
  }

  // Computes the rows and their report text from the same request, so the two agree. The request
  // is built before the lock is released, and the dict is filled after it is taken back.
  [[nodiscard]] py::dict Predict(const StationTuple& station, int method, int modes, float startHourUtc,
                                 float endHourUtc, float stepHours, float maxAngleDeg) const {
    const api::PredictionRequest request =
        PredictionRequestOf(station, method, modes, startHourUtc, endHourUtc, stepHours, maxAngleDeg);
    api::Prediction prediction;
    std::string text;
    {
      py::gil_scoped_release release;
      prediction = api::Predict(path_, request);
      text = api::PredictionReportText(path_, request, prediction);
    }
    py::dict d;
    // A path too short for the zone method is reported as an outcome in the result, not as an
    // exception, so callers must test this entry.
    d["too_short"] = prediction.outcome == api::PredictionOutcome::kZonePathTooShort;
    d["highest_accepted_elevation_deg"] = prediction.highestAcceptedElevationDeg;
    py::list rows;
    for (const api::PredictionRow& row : prediction.rows) rows.append(RowDict(row));
    d["rows"] = rows;
    d["text"] = text;
    return d;
  }

  // The band chart as arrays of band x hour (row-major), with the MUF, LUF and grey-line hours per column.
  [[nodiscard]] py::dict BandChart(const std::vector<StationTuple>& stations, const std::vector<int>& hoursUtc,
                                   float maxAngleDeg, int threadCount) const {
    // Starts from the library's default request, which sets how many stations there are. The
    // stations are then replaced one by one.
    api::BandChartRequest request = api::DefaultBandChartRequest();
    // This must come before the loop below, which writes to request.stations by index: a longer
    // list would run past its end, and a shorter one would leave default stations mixed with the
    // caller's.
    if (stations.size() != request.stations.size()) {
      throw api::InvalidInput("stations", "a band chart needs one station per band");
    }
    for (std::size_t b = 0; b < stations.size(); ++b) request.stations[b] = StationOf(stations[b]);
    request.hoursUtc = hoursUtc;
    request.maxAngleDeg = maxAngleDeg;
    api::BandChart chart;
    {
      py::gil_scoped_release release;
      chart = api::ComputeBandChart(path_, request, threadCount);
    }
    const std::size_t bands = request.stations.size();
    // The column count is taken from the finished chart and not from the argument, so the arrays
    // match the cells that Cell can be asked for.
    const std::size_t hours = chart.hoursUtc.size();
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(bands), static_cast<py::ssize_t>(hours)};
    py::array_t<float> days(shape), elevation(shape), signal(shape);
    py::array_t<int> percent(shape), quality(shape);
    py::array_t<bool> open(shape);
    py::list modes, stars;
    for (std::size_t b = 0; b < bands; ++b) {
      py::list bandModes, bandStars;
      for (std::size_t h = 0; h < hours; ++h) {
        const api::PredictionRow& cell = chart.Cell(b, h);
        // Row-major position, matching the default memory order of the numpy arrays: with 24
        // hours, band 2 and hour index 5 land at 2 * 24 + 5 = 53. All six arrays are filled
        // through this one index.
        const std::size_t i = b * hours + h;
        days.mutable_data()[i] = cell.days;
        elevation.mutable_data()[i] = cell.elevationDeg;
        signal.mutable_data()[i] = cell.signalDb;
        percent.mutable_data()[i] = cell.daysPercent;
        quality.mutable_data()[i] = cell.qualityIndex;
        open.mutable_data()[i] = cell.showsValues;
        // Modes and stars are texts, so they go into nested lists, one inner list per band,
        // addressed as [band][hour] like the arrays.
        bandModes.append(cell.mode);
        bandStars.append(cell.qualityStars);
      }
      modes.append(bandModes);
      stars.append(bandStars);
    }
    py::dict d;
    d["hours_utc"] = ArrayOf(chart.hoursUtc);
    d["days"] = days;
    d["days_percent"] = percent;
    d["elevation_deg"] = elevation;
    d["signal_db"] = signal;
    d["quality_index"] = quality;
    d["shows_values"] = open;
    d["mode"] = modes;
    d["quality_stars"] = stars;
    d["muf_mhz"] = ArrayOf(chart.mufMhz);
    d["luf_mhz"] = ArrayOf(chart.lufMhz);
    // One flag per hour column, converted to bool and copied element by element into a numpy array
    // of truth values.
    std::vector<bool> gray(chart.graylineHour.begin(), chart.graylineHour.end());
    py::array_t<bool> grayline(static_cast<py::ssize_t>(gray.size()));
    for (std::size_t h = 0; h < gray.size(); ++h) grayline.mutable_data()[h] = gray[h];
    d["grayline"] = grayline;
    const api::ChartCaption caption = api::ChartCaptionOf(path_);
    d["caption"] = py::make_tuple(caption.pathLine, caption.dateLine);
    return d;
  }

  [[nodiscard]] std::string SunReportText() const { return api::SunReportText(path_); }

  // The lock stays released for the whole body. That works because the result is a C++ string,
  // which pybind11 turns into a Python one only after this function has returned and the lock is
  // held again.
  [[nodiscard]] std::string HourlyMufReportText() const {
    py::gil_scoped_release release;
    return api::HourlyMufReportText(path_, api::ComputeHourlyMuf(path_));
  }

 private:
  // Set by the constructor and only read afterwards, by const methods. Several Python threads may
  // be computing on one handle at once while the lock is released, so a method that changed the
  // path would need locking of its own.
  api::Path path_;
};

// Plain values go into a request and a ready handle comes out, the object on which the path's
// other computations are called.
PathHandle SetUpPath(const PlaceTuple& transmitter, const PlaceTuple& receiver, const DateTuple& date, bool longPath,
                     std::optional<float> sunspotNumber, std::optional<float> fluxSfu) {
  api::PathRequest request;
  request.transmitter = PlaceOf(transmitter);
  request.receiver = PlaceOf(receiver);
  request.date = DateOf(date);
  request.direction = longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  request.solar = SolarOf(sunspotNumber, fluxSfu);
  // Placed after the conversions and held until the return. The handle is built without the lock,
  // which is fine since its constructor just moves the path; pybind11 wraps it for Python once the
  // lock is back.
  py::gil_scoped_release release;
  return PathHandle(api::SetUpPath(request));
}

// The coverage map as arrays of hour x row x column in the grid's order (rows from the north, columns from 180
// degrees west eastwards, as map_grid gives their centres), with the receivers' distances and bearings per cell.
py::dict CoverageMap(const PlaceTuple& transmitter, const DateTuple& date, bool longPath,
                     std::optional<float> sunspotNumber, std::optional<float> fluxSfu, const StationTuple& station,
                     const std::string& bandName, float maxAngleDeg, const std::vector<int>& hoursUtc, double stepDeg,
                     int threadCount) {
  api::CoverageRequest request;
  request.transmitter = PlaceOf(transmitter);
  request.date = DateOf(date);
  request.direction = longPath ? api::PathDirection::kLong : api::PathDirection::kShort;
  request.solar = SolarOf(sunspotNumber, fluxSfu);
  request.station = StationOf(station);
  request.bandName = bandName;
  request.maxAngleDeg = maxAngleDeg;
  request.hoursUtc = hoursUtc;
  request.gridStepDeg = stepDeg;
  // Refused before any computing starts, under the field name "threads". Zero passes and leaves
  // the number of threads to the amount of work.
  if (threadCount < 0) throw api::InvalidInput("threads", "the thread count must be 0 (as the work is worth) or more");
  api::CoverageMap map;
  {
    py::gil_scoped_release release;
    map = api::ComputeCoverageMap(request, threadCount);
  }
  const auto rows = static_cast<py::ssize_t>(map.grid.rows);
  const auto columns = static_cast<py::ssize_t>(map.grid.columns);
  const auto hours = static_cast<py::ssize_t>(map.hours.size());
  // Hours come first, so one index on the first axis picks a whole map.
  const std::vector<py::ssize_t> shape{hours, rows, columns};
  // Small integer types keep large maps compact. An int8 holds up to 127, enough for the three
  // reach codes and for a percentage up to 100.
  py::array_t<std::int8_t> reach(shape), percent(shape);
  py::array_t<std::int16_t> quality(shape);
  py::array_t<float> days(shape), signal(shape), elevation(shape);
  py::list modes;
  const std::size_t cells = map.grid.CellCount();
  for (std::size_t h = 0; h < map.hours.size(); ++h) {
    py::list hourModes;
    for (std::size_t i = 0; i < cells; ++i) {
      const api::CoverageCell& cell = map.hours[h].cells[i];
      // The cells of an hour lie row after row, so the hour's offset plus the cell's index gives
      // the place in the three-dimensional array. With 18 rows of 36 columns there are 648 cells,
      // and hour 1, row 2, column 3 is 648 + 2 * 36 + 3 = 723.
      const std::size_t at = h * cells + i;
      const bool isOpen = cell.reach == api::CellReach::kOpen;
      // Reach codes for Python: 1 open, 2 inside the first hop, 0 for any other reach.
      reach.mutable_data()[at] = static_cast<std::int8_t>(isOpen                                          ? 1
                                                          : cell.reach == api::CellReach::kInsideFirstHop ? 2
                                                                                                          : 0);
      // A cell that is not open shows no values: its figures are 0 and its mode empty.
      percent.mutable_data()[at] = static_cast<std::int8_t>(isOpen ? cell.daysPercent : 0);
      quality.mutable_data()[at] = static_cast<std::int16_t>(isOpen ? cell.qualityIndex : 0);
      days.mutable_data()[at] = isOpen ? cell.days : 0.0f;
      signal.mutable_data()[at] = isOpen ? cell.signalDb : 0.0f;
      elevation.mutable_data()[at] = isOpen ? cell.elevationDeg : 0.0f;
      hourModes.append(isOpen ? cell.mode : std::string());
    }
    // One flat list of mode names per hour in cell order. Unlike the arrays it is not split into
    // rows, so a reader finds row r, column c at r * columns + c.
    modes.append(hourModes);
  }
  const std::vector<py::ssize_t> grid{rows, columns};
  // Distance and bearing depend on the receiver's position and not on the hour, so they are kept
  // once per cell, as rows x columns.
  py::array_t<float> distance(grid), bearing(grid);
  for (std::size_t i = 0; i < cells; ++i) {
    distance.mutable_data()[i] = map.receivers[i].distanceKm;
    bearing.mutable_data()[i] = map.receivers[i].bearingDeg;
  }
  py::dict d;
  d["hours_utc"] = ArrayOf(hoursUtc);
  d["reach"] = reach;
  d["days_percent"] = percent;
  d["days"] = days;
  d["signal_db"] = signal;
  d["elevation_deg"] = elevation;
  d["quality_index"] = quality;
  d["mode"] = modes;
  d["distance_km"] = distance;
  d["bearing_deg"] = bearing;
  // Hands back both solar figures actually used, so a caller who gave just one of them, or
  // neither, can see the complete pair.
  d["solar"] = py::make_tuple(request.solar.sunspotNumber, request.solar.fluxSfu);
  return d;
}

}  // namespace

PYBIND11_MODULE(_hopwise, m) {
  m.doc() = "HOPWISE's library: conversions only; use the hopwise package.";

  // The library's refusals become the package's InvalidInput (a ValueError) with the library's field name and the
  // reason; the package renames the field after its own parameter.
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      // An empty pointer must not be rethrown. An exception of another type leaves this function
      // uncaught, and pybind11 then tries its other translators.
      if (pointer) std::rethrow_exception(pointer);
    } catch (const api::InvalidInput& error) {
      // The exception class is looked up when an error occurs and not when the module loads, so
      // loading this module does not itself import hopwise._errors.
      const py::object kind = py::module_::import("hopwise._errors").attr("InvalidInput");
      // Passes the full message, the field and the reason separately. For a wrong station count
      // the message reads "stations: a band chart needs one station per band", with the field
      // "stations".
      const py::object instance = kind(error.Field() + ": " + error.Reason(), error.Field(), error.Reason());
      PyErr_SetObject(kind.ptr(), instance.ptr());
    }
  });

  // No constructor is exposed, so Python obtains a handle from set_up_path. The arguments have
  // names but no defaults: a caller passes each one, with None for an optional figure that is not
  // given.
  py::class_<PathHandle>(m, "PathHandle")
      .def("figures", &PathHandle::Figures)
      .def("hourly_muf", &PathHandle::HourlyMuf)
      .def("hop_mufs", &PathHandle::HopMufs, py::arg("time_utc"), py::arg("hop_count"), py::arg("elevation_deg"))
      .def("predict", &PathHandle::Predict, py::arg("station"), py::arg("method"), py::arg("modes"),
           py::arg("start_hour_utc"), py::arg("end_hour_utc"), py::arg("step_hours"), py::arg("max_angle_deg"))
      .def("band_chart", &PathHandle::BandChart, py::arg("stations"), py::arg("hours_utc"), py::arg("max_angle_deg"),
           py::arg("threads"))
      .def("sun_report_text", &PathHandle::SunReportText)
      .def("hourly_muf_report_text", &PathHandle::HourlyMufReportText);

  m.def("set_up_path", &SetUpPath, py::arg("transmitter"), py::arg("receiver"), py::arg("date"), py::arg("long_path"),
        py::arg("sunspot_number"), py::arg("flux_sfu"));
  m.def("coverage_map", &CoverageMap, py::arg("transmitter"), py::arg("date"), py::arg("long_path"),
        py::arg("sunspot_number"), py::arg("flux_sfu"), py::arg("station"), py::arg("band_name"),
        py::arg("max_angle_deg"), py::arg("hours_utc"), py::arg("step_deg"), py::arg("threads"));

  m.def(
      "map_grid",
      [](double stepDeg) {
        // Comes back empty for a step the library does not accept, which becomes an InvalidInput
        // for the field "step".
        const auto grid = api::CoverageGridOfStep(stepDeg);
        if (!grid)
          throw api::InvalidInput("step", "the grid step must divide 180 degrees and be at least " +
                                              api::FigureText(static_cast<float>(api::kSmallestGridStepDeg)) +
                                              " degrees");
        std::vector<double> latitudes, longitudesEast;
        for (int r = 0; r < grid->rows; ++r) latitudes.push_back(grid->CentreLatitudeDeg(r));
        // These longitudes are EAST positive, unlike the places and locators elsewhere in this
        // module, so they must not be passed on as a place's longitude without changing the sign.
        for (int c = 0; c < grid->columns; ++c) longitudesEast.push_back(grid->CentreLongitudeEastDeg(c));
        return py::make_tuple(ArrayOf(latitudes), ArrayOf(longitudesEast));
      },
      py::arg("step_deg"));
  // Returns (name, latitude, longitude west). "51.5N,0.1W" gives the coordinates' name, 51.5 and
  // 0.1. No locator name is passed, so a locator without a name of its own is called by itself,
  // such as "FN31pr".
  m.def(
      "read_place",
      [](const std::string& text, const std::string& coordinatesName) {
        return PlaceTupleOf(api::ReadPlace("place", text, coordinatesName));
      },
      py::arg("text"), py::arg("coordinates_name"));
  // Only the position matters for a locator, so the place is made with an empty name. The
  // longitude is west positive, and a position that is not finite gives an empty text.
  m.def(
      "locator_of",
      [](float latitudeDeg, float longitudeWestDeg, int characters) {
        return api::LocatorOfPlace(api::Place{"", latitudeDeg, longitudeWestDeg}, characters);
      },
      py::arg("latitude_deg"), py::arg("longitude_west_deg"), py::arg("characters"));
  // A text that is not a date is an ordinary answer here, None, and not an exception: "1990-6-21"
  // gives (1990, 6, 21), while "1990-02-30" gives None.
  m.def(
      "parse_date",
      [](const std::string& text) -> std::optional<DateTuple> {
        const auto date = api::ParseDate(text);
        if (!date) return std::nullopt;
        return DateTuple{date->year, date->month, date->day};
      },
      py::arg("text"));
  // Uses the same SolarOf as set_up_path and coverage_map, so what it shows for given figures is
  // what those computations will use. With two Nones it shows the default pair.
  m.def(
      "solar",
      [](std::optional<float> sunspotNumber, std::optional<float> fluxSfu) {
        const api::SolarActivity solar = SolarOf(sunspotNumber, fluxSfu);
        return py::make_tuple(solar.sunspotNumber, solar.fluxSfu);
      },
      py::arg("sunspot_number"), py::arg("flux_sfu"));
  // The result has the station layout that predict, band_chart and coverage_map accept.
  m.def(
      "default_station", [](float frequencyMhz) { return StationTupleOf(api::DefaultStation(frequencyMhz)); },
      py::arg("frequency_mhz"));
  // A list of (name, frequency in MHz) in the library's own order, built afresh on each call, so a
  // caller may change the list it receives.
  m.def("amateur_bands", [] {
    py::list bands;
    for (const api::AmateurBand& band : api::AmateurBands()) {
      bands.append(py::make_tuple(std::string(band.name), band.frequencyMhz));
    }
    return bands;
  });
  // Takes dB over half a microvolt and returns the reading with the dB over S9: 40 gives ("S9",
  // 0), 34 gives ("S8", -6) and 50 gives ("S9+10", 10).
  m.def(
      "s_reading",
      [](float signalDb) {
        const api::SReading reading = api::SReadingOf(signalDb);
        return py::make_tuple(reading.text, reading.dbOverS9);
      },
      py::arg("signal_db"));

  // Filled from the library's constants while the module loads, so Python code can check and
  // describe inputs without keeping its own copies of these figures.
  py::dict limits;
  limits["most_latitude_deg"] = api::kMostLatitudeDeg;
  limits["most_longitude_deg"] = api::kMostLongitudeDeg;
  limits["earliest_year"] = api::kEarliestYear;
  limits["latest_year"] = api::kLatestYear;
  limits["most_sunspot_number"] = api::kMostSunspotNumber;
  limits["zone_method_shortest_km"] = api::kZoneMethodShortestKm;
  limits["highest_frequency_mhz"] = api::kHighestFrequencyMhz;
  limits["most_map_hours"] = static_cast<int>(api::kMostMapHours);
  // Not a bound but the value that leaves the thread count to the work, listed here so that Python
  // can pass it by name.
  limits["threads_from_work"] = api::kThreadsFromWork;
  limits["most_threads"] = api::kMostThreads;
  limits["least_flux_sfu"] = api::kLeastFluxSfu;
  limits["least_typed_sunspot_number"] = api::kLeastTypedSunspotNumber;
  limits["last_hour_utc"] = api::kLastHourUtc;
  limits["latest_time_utc"] = api::kLatestTimeUtc;
  limits["smallest_grid_step_deg"] = api::kSmallestGridStepDeg;
  m.attr("LIMITS") = limits;

  // What the library takes when an input is not given.
  py::dict defaults;
  defaults["flux_sfu"] = api::kDefaultFluxSfu;
  defaults["end_hour_utc"] = api::kDefaultEndHourUtc;
  defaults["step_hours"] = api::kDefaultStepHours;
  defaults["grid_step_deg"] = api::kDefaultGridStepDeg;
  defaults["power_kw"] = api::kDefaultPowerKw;
  m.attr("DEFAULTS") = defaults;
}
