#pragma once

// Ground-type map and the loss of one ground reflection of a multi-hop sky wave.

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/ground_map_data.h"

namespace hopwise {

// 36 longitude bands (I, 10 degrees west each from 0 west) by 18 latitude bands (J, 10 degrees
// each from 90 north), holding the codes 1 sea, 2 land, 0 polar ice. All zeros when empty.
using GroundCodes = std::array<std::array<std::int16_t, kGroundMapLatitudeBands>, kGroundMapLongitudeBands>;
inline constexpr GroundCodes kNoGroundCodes{};

// A ground map: a view of a table that lives as long as the program and never changes, so that the many copies of a
// map (one with every prediction's inputs) copy no table.
struct GroundMap {
  const GroundCodes* codes = &kNoGroundCodes;

  // Code of cell (I, J), both 1-based as in the table.
  [[nodiscard]] constexpr std::int16_t Code(int lineI, int bandJ) const {
    return (*codes)[static_cast<std::size_t>(lineI - 1)][static_cast<std::size_t>(bandJ - 1)];
  }
};

// The map filled from the built-in table, line I = 1..36 outer and band J = 1..18 inner.
[[nodiscard]] GroundMap BuiltInGroundMap();

// Cell (I, J) of the map that holds a point: latitude north positive, longitude west positive
// (a negative longitude is taken as longitude + 360). Latitude exactly 90 south is looked up in
// band 18; indices that would fall outside the table are held at its edge band.
struct GroundCell {
  int lineI = 1;
  int bandJ = 1;
};
[[nodiscard]] GroundCell GroundCellOf(float latitudeDeg, float longitudeDeg);

// Loss in dB of one ground reflection at (latitude, longitude west) for a ray at elevationDeg:
// sea 0.7; land 1.6 + 0.163 A up to 17 degrees, else 4.4; polar ice 1 + 0.2675 A below 30
// degrees, else 6 + 0.1 A. A code other than sea or land is charged as polar ice.
[[nodiscard]] float GroundReflectionLoss(const GroundMap& map, float latitudeDeg, float longitudeDeg,
                                         float elevationDeg);
// The same loss in a cell already looked up (GroundCellOf), for a caller that reflects at one point many times.
[[nodiscard]] float GroundReflectionLossInCell(const GroundMap& map, GroundCell cell, float elevationDeg);

}  // namespace hopwise
