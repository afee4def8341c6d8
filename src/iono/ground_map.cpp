/*
 * Finds the decibels lost when a sky wave reflects off the ground, from a coarse grid of surface
 * codes. A position becomes a 1-based cell, the cell gives a code, and the code with the elevation
 * angle selects a loss formula. The built-in grid is filled once and shared by every map
 * BuiltInGroundMap returns.
 */
#include "iono/ground_map.h"

#include <cmath>

namespace hopwise {

namespace {

constexpr float kCellSizeDeg = 10.0f;
constexpr float kFullCircleDeg = 360.0f;

constexpr float kSeaLossDb = 0.7f;
constexpr float kLandBaseLossDb = 1.6f;
constexpr float kLandLossPerDegDb = 0.163f;
constexpr float kLandSteepLimitDeg = 17.0f;
constexpr float kLandSteepLossDb = 4.4f;
constexpr float kIceBaseLossDb = 1.0f;
constexpr float kIceLossPerDegDb = 0.2675f;
constexpr float kIceSteepLimitDeg = 30.0f;
constexpr float kIceSteepBaseLossDb = 6.0f;
constexpr float kIceSteepLossPerDegDb = 0.1f;

// floor(x) as a band number held within 1..bands; also catches a NaN position.
int BandIndex(float x, int bands) {
  const float band = std::floor(x);
  // The limits are applied before the cast because converting an out-of-range float to int is
  // undefined.
  if (!(band >= 1.0f)) {
    return 1;
  }
  if (band > static_cast<float>(bands)) {
    return bands;
  }
  return static_cast<int>(band);
}

}  // namespace

GroundMap BuiltInGroundMap() {
  // Filled on the first call only; being static, the table outlives the pointers handed out below.
  static const GroundCodes table = [] {
    GroundCodes codes{};
    for (int i = 1; i <= kGroundMapLongitudeBands; ++i) {
      for (int j = 1; j <= kGroundMapLatitudeBands; ++j) {
        codes[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = BuiltInGroundCode(i, j);
      }
    }
    return codes;
  }();
  return GroundMap{&table};
}

GroundCell GroundCellOf(float latitudeDeg, float longitudeDeg) {
  float lonWestDeg = longitudeDeg;
  if (lonWestDeg < 0.0f) {
    lonWestDeg = lonWestDeg + kFullCircleDeg;
  }
  // A longitude just east of 0 (say -1e-6) becomes 360 in float and would give I = 37; the
  // band is held at 36, the cell that holds it. Latitude 90 south gives J = 19, held at 18.
  GroundCell cell;
  cell.lineI = BandIndex((lonWestDeg + kCellSizeDeg) / kCellSizeDeg, kGroundMapLongitudeBands);
  // Counts southward: latitude 90 gives band 1, and 45 north gives 5.5, so band 5.
  cell.bandJ = BandIndex((100.0f - latitudeDeg) / kCellSizeDeg, kGroundMapLatitudeBands);
  return cell;
}

float GroundReflectionLoss(const GroundMap& map, float latitudeDeg, float longitudeDeg, float elevationDeg) {
  return GroundReflectionLossInCell(map, GroundCellOf(latitudeDeg, longitudeDeg), elevationDeg);
}

// The lookup has no bounds check, so the cell must lie within the table, as those from
// GroundCellOf do.
float GroundReflectionLossInCell(const GroundMap& map, GroundCell cell, float elevationDeg) {
  const std::int16_t code = map.Code(cell.lineI, cell.bandJ);
  if (code == kGroundCodeSea) {
    return kSeaLossDb;
  }
  if (code == kGroundCodeLand) {
    // The slope reaches 4.37 dB at 17 degrees, close to the constant that follows.
    if (elevationDeg <= kLandSteepLimitDeg) {
      return kLandBaseLossDb + kLandLossPerDegDb * elevationDeg;
    }
    return kLandSteepLossDb;
  }
  // The two ice formulas nearly meet at 30 degrees, at 9.025 and 9 dB; the steeper-angle one goes
  // on rising, to 15 dB at 90.
  if (elevationDeg < kIceSteepLimitDeg) {
    return kIceBaseLossDb + kIceLossPerDegDb * elevationDeg;
  }
  return kIceSteepBaseLossDb + kIceSteepLossPerDegDb * elevationDeg;
}

}  // namespace hopwise
