#pragma once

// F2-layer model at the control point of an F hop: critical frequency, reflection height,
// the hop's F2 MUF and the days of the month on which the hop supports the frequency.

#include <optional>

#include "geo/coordinates.h"
#include "geo/great_circle.h"
#include "iono/f2_critical_frequency.h"

namespace hopwise {

// What the F2 model reads at a control point.
struct F2Inputs {
  GeoPoint point;                // control point, latitude north and longitude west positive
  float hourUtc = 0.0f;          // UT hour, used as given (a negative hour is not raised)
  float fractionalMonth = 0.0f;  // month + day / 31
  float sunspotNumber = 0.0f;
  float elevationDeg = 0.0f;  // elevation angle of the mode
  float frequencyMhz = 0.0f;  // operating frequency
  float pathDistanceKm = 0.0f;
  float minFHops = 0.0f;        // minimum number of F hops of the hop plan
  float f2HeightBaseKm = 0.0f;  // 275 + sunspot number / 2
  float declinationDeg = 0.0f;  // solar declination of the prediction date
};

// The F2 inputs at `point` of a path: the hop plan's minimum F hops, its F2 height base and declination, and the
// path distance, with the hour, date, activity, elevation and frequency of the candidate.
[[nodiscard]] F2Inputs F2InputsOnPath(const PathGeometry& path, GeoPoint point, float hourUtc, float fractionalMonth,
                                      float sunspotNumber, float elevationDeg, float frequencyMhz);

// What the F2 model finds there.
struct F2Result {
  float localTimeH = 0.0f;          // 0..24
  float equatorDistanceDeg = 0.0f;  // degrees of latitude off the equator curve, 0 or more
  float sx = 0.0f;                  // summer factor 0..1
  float wx = 0.0f;                  // winter factor 0..1
  float ws = 0.0f;                  // winter/summer weight of the distance correction
  float f2HeightKm = 0.0f;
  float secant = 0.0f;     // of the angle of incidence on the F2 layer
  float zenithDeg = 0.0f;  // solar zenith angle, 0..180
  float foF2Mhz = 0.0f;    // F2 critical frequency
  float mufMhz = 0.0f;     // F2 MUF of the hop, 0.9 or more
  float days = 0.0f;       // days of a 30-day month on which the hop supports f, 0..30
};

// Latitude (degrees, north positive) of the equator curve at a west longitude (-180..180);
// longitudes below -140 are taken as longitude + 360 (so 150 east lies at 210 west).
[[nodiscard]] float EquatorCurveLatitude(float longitudeDeg);

// F2 reflection height in km from the height base, the equator distance (degrees), the local
// time (hours) and the summer and winter factors: the base, raised by up to 50 km at night and
// in the morning near the equator curve and by season in middle latitudes.
[[nodiscard]] float F2Height(float heightBaseKm, float equatorDistanceDeg, float localTimeH, float sx, float wx);

// The F2 model at one control point for one UT hour. The MUF is secant * foF2 scaled up for
// the hop length (path distance / minimum F hops, one hop when that count is 0 or below); a MUF
// of 0 or below becomes 0.9 MHz; days are clamped to 0..30 and are 15 at f equal to the MUF.
// A ray that cannot meet the layer (secant undefined) gives secant 0, MUF 0.9 and 0 days.
[[nodiscard]] F2Result F2AtControlPoint(const F2Inputs& in);

// F2AtControlPoint in two parts, for callers that share the first among the modes and frequencies of one path
// and time. F2AtPoint fills what depends only on the point, the hour, the date and the solar activity (local time,
// equator distance, season factors and weight, height, zenith angle, foF2); it reads neither the elevation nor the
// frequency nor the path length. F2Secant is the secant of the angle of incidence on a layer at that height (0
// where the ray cannot meet it); CompleteF2ForMode then fills the secant, MUF and days of the mode.
[[nodiscard]] F2Result F2AtPoint(const F2Inputs& in);

// What F2AtPoint works out the same way at every point of a date: the cosine of the season at the month north of
// the equator curve and at the month six months on, which the other side takes; the first is foF2's sun-distance
// cosine too.
// With a sunspot number, the foF2 terms' constants of each side (F2TermConstantsOf its sunspot number and season
// factors) as well.
struct F2DateTerms {
  float seasonCosine = 0.0f;
  float shiftedSeasonCosine = 0.0f;
  std::optional<float> sunspotNumber;
  F2TermConstants terms;
  F2TermConstants shiftedTerms;
};
[[nodiscard]] F2DateTerms F2DateTermsOf(float fractionalMonth);
[[nodiscard]] F2DateTerms F2DateTermsOf(float fractionalMonth, float sunspotNumber);
// F2AtPoint with the date's terms (F2DateTermsOf(in.fractionalMonth), or with in.sunspotNumber as well, whose foF2
// constants are then read instead of worked out) and the sine and cosine of the point's latitude and of
// in.declinationDeg (SineCosineOfDeg) given: the same result bit for bit.
[[nodiscard]] F2Result F2AtPointOfTrig(const F2Inputs& in, const F2DateTerms& date, SineCosine latitude,
                                       SineCosine declination);
// F2AtPointOfTrig with the zenith angle of in.point at in.hourUtc given instead of the trigonometry it is worked out
// from (SolarZenithAngleOfTrig): the same result bit for bit.
[[nodiscard]] F2Result F2AtPointOfZenith(const F2Inputs& in, const F2DateTerms& date, float zenithDeg);

// What F2AtPointOfTrig works out at a point whatever the hour, for a date with its sunspot number (F2DateTermsOf
// with one): the equator distance, which side of the equator curve's seasons the point takes, its season factors
// and weight, and foF2's latitude factors there.
struct F2PointTerms {
  float equatorDistanceDeg = 0.0f;
  bool shiftedSeason = false;  // on the equator curve or south of it: the date's shifted season and terms
  float sx = 0.0f;
  float wx = 0.0f;
  float ws = 0.0f;
  F2LatitudeFactors latitudeFactors;
};
[[nodiscard]] F2PointTerms F2PointTermsOf(GeoPoint point, const F2DateTerms& date);
// F2AtPointOfTrig with the terms of in.point given (F2PointTermsOf with the same date): the same result bit for
// bit, with only what depends on the hour worked out. A date without in.sunspotNumber is handed on to
// F2AtPointOfTrig.
[[nodiscard]] F2Result F2AtPointOfTerms(const F2Inputs& in, const F2DateTerms& date, const F2PointTerms& point,
                                        SineCosine latitude, SineCosine declination);
[[nodiscard]] float F2Secant(float elevationDeg, float f2HeightKm);
void CompleteF2ForMode(const F2Inputs& in, float secant, F2Result& r);
// CompleteF2ForMode in its two steps, for a caller that asks at one point and hour for several frequencies: the
// secant and the MUF, which read the path length and minimum F hops but not the frequency, then the days of the
// frequency against that MUF.
void F2MufForMode(const F2Inputs& in, float secant, F2Result& r);
void F2DaysForMode(const F2Inputs& in, F2Result& r);

}  // namespace hopwise
