#pragma once

// Built-in ground-type map of the Earth in 10-degree cells.
//
// Line I (1..36) is a band of west longitude: I = 1 covers 0 to 10 degrees west, I = 36 covers
// 350 to 360 degrees west (0 to 10 degrees east). Within a line, code J (1..18) is a band of
// latitude: J = 1 covers 90 to 80 north, J = 18 covers 80 to 90 south.
// Codes: 1 sea, 2 land, 0 polar ice.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hopwise {

inline constexpr int kGroundMapLongitudeBands = 36;
inline constexpr int kGroundMapLatitudeBands = 18;

inline constexpr std::int16_t kGroundCodeIce = 0;
inline constexpr std::int16_t kGroundCodeSea = 1;
inline constexpr std::int16_t kGroundCodeLand = 2;

using GroundMapLine = std::array<std::int16_t, kGroundMapLatitudeBands>;

// The table in the order it is loaded: line I = 1..36, each with its codes for J = 1..18.
inline constexpr std::array<GroundMapLine, kGroundMapLongitudeBands> kBuiltInGroundMap = {{
    {0, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0},  //  1:   0 to  10 W
    {0, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  //  2:  10 to  20 W
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  //  3:  20 to  30 W
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  //  4:  30 to  40 W
    {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 0, 0},  //  5:  40 to  50 W
    {0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 0, 0},  //  6:  50 to  60 W
    {0, 1, 1, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 0, 0},  //  7:  60 to  70 W
    {0, 2, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0},  //  8:  70 to  80 W
    {0, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  //  9:  80 to  90 W
    {0, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 10:  90 to 100 W
    {0, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 11: 100 to 110 W
    {0, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 12: 110 to 120 W
    {0, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 13: 120 to 130 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 14: 130 to 140 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 15: 140 to 150 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 16: 150 to 160 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 17: 160 to 170 W
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 18: 170 to 180 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 19: 180 to 190 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 20: 190 to 200 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 21: 200 to 210 W
    {0, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 0, 0},  // 22: 210 to 220 W
    {0, 1, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 0, 0},  // 23: 220 to 230 W
    {0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 0},  // 24: 230 to 240 W
    {0, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 2, 1, 1, 1, 1, 0, 0},  // 25: 240 to 250 W
    {0, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 26: 250 to 260 W
    {0, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 27: 260 to 270 W
    {0, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 28: 270 to 280 W
    {0, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 29: 280 to 290 W
    {0, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 30: 290 to 300 W
    {0, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 31: 300 to 310 W
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 32: 310 to 320 W
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0},  // 33: 320 to 330 W
    {0, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0},  // 34: 330 to 340 W
    {0, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0},  // 35: 340 to 350 W
    {0, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 36: 350 to 360 W
}};

// Code of cell (I, J) of the built-in table, I = 1..36 and J = 1..18 (1-based, as tabled).
[[nodiscard]] constexpr std::int16_t BuiltInGroundCode(int lineI, int bandJ) {
  return kBuiltInGroundMap[static_cast<std::size_t>(lineI - 1)][static_cast<std::size_t>(bandJ - 1)];
}

}  // namespace hopwise
