#pragma once

// The numerical maps of atmospheric radio noise at 1 MHz and their frequency and variability terms, one set for each
// season (0: December to February, 1: March to May, 2: June to August, 3: September to November, as the seasons
// fall in the northern hemisphere; the southern hemisphere's terms of the same months are the second half of each
// set of twelve). The four-hour local-time blocks are 00-04, 04-08, ..., 20-24.

namespace hopwise {

struct AtmosphericNoiseSeason {
  // The 1 MHz median map of a block: [block][longitude term][latitude term]. Longitude terms 0..14 go with
  // sin((k + 1) * x / 2), x the east longitude in radians 0..2 pi; term 15 is constant in longitude. Latitude
  // term j goes with sin((j + 1) * y), y the latitude plus 90 degrees in radians.
  float mapCoefficients[6][16][29];
  // The part of a block's map that is linear in y: offset (dB) and slope (dB per radian).
  float mapLinearDb[6][2];
  // Polynomials in log10(frequency in MHz), highest power first, for [quantity][set]: quantity 0 the upper
  // decile deviation Du, 1 the lower Dl, 2 the standard deviation of Du, 3 that of Dl, 4 that of the median.
  // Sets 0..5 are the blocks in the northern hemisphere, 6..11 in the southern.
  float variabilityCoefficients[5][12][5];
  // For each set: a polynomial of seven coefficients (highest power first) for the factor on the 1 MHz value, then
  // one of seven for the added term, in u = (8 * 2^log10(f) - 11) / 4.
  float frequencyCoefficients[12][14];
};

// The set of a season 0..3 (any other number gives season 0).
[[nodiscard]] const AtmosphericNoiseSeason& AtmosphericNoiseSeasonData(int season);

}  // namespace hopwise
