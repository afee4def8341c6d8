/*
 * Works out the F2 layer at a control point in two stages. The first needs only place, time and
 * solar activity and yields local time, equator distance, season factors, layer height, zenith
 * angle and foF2. The second turns the height into a secant, then a MUF, then days. F2AtPoint runs
 * the first stage through F2AtPointOfTrig to F2AtPointOfZenith; F2AtPointOfTerms starts from
 * stored point terms and falls back to that chain when the sunspot numbers differ. Apart from that
 * number nothing checks that the terms belong to the inputs, so the caller must pair them.
 */
#include "iono/f2_layer.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "geo/float_math.h"
#include "geo/sun_position.h"
#include "iono/f2_critical_frequency.h"

namespace hopwise {

namespace {

constexpr float kSeasonShiftMonths = 6.0f;
constexpr float kEquatorCurveWrapLonDeg = -140.0f;
constexpr float kFullCircleDeg = 360.0f;
constexpr float kMinMufMhz = 0.9f;
constexpr float kMaxDays = 30.0f;
constexpr float kDaysAtMuf = 15.0f;

}  // namespace

F2Inputs F2InputsOnPath(const PathGeometry& path, GeoPoint point, float hourUtc, float fractionalMonth,
                        float sunspotNumber, float elevationDeg, float frequencyMhz) {
  F2Inputs f2;
  f2.point = point;
  f2.hourUtc = hourUtc;
  f2.fractionalMonth = fractionalMonth;
  f2.sunspotNumber = sunspotNumber;
  f2.elevationDeg = elevationDeg;
  f2.frequencyMhz = frequencyMhz;
  f2.pathDistanceKm = path.distanceKm;
  f2.minFHops = path.minFHops;
  f2.f2HeightBaseKm = path.f2HeightBaseKm;
  f2.declinationDeg = path.declinationDeg;
  return f2;
}

float EquatorCurveLatitude(float longitudeDeg) {
  const float lon = longitudeDeg < kEquatorCurveWrapLonDeg ? longitudeDeg + kFullCircleDeg : longitudeDeg;
  // The divisor c * c + c + 1 is at least 0.75, so the quotient below is finite for every finite
  // longitude. At 25 west c is 0 and the curve lies at 7.111 / 4 + 3.222, or 5 degrees north.
  const float c = (25.0f - lon) / 50.0f;
  const float d = c - 2.666667f;
  return c * 20.0f / (c + 1.0f + c * c) + d * d / 4.0f + 3.222222f;
}

float F2Height(float heightBaseKm, float equatorDistanceDeg, float localTimeH, float sx, float wx) {
  const float hb = heightBaseKm;
  const float m = equatorDistanceDeg;
  const float lt = localTimeH;
  if (m <= 5.0f) {
    // The narrow window is tested before the wider one that contains it: 5 h gives the base, 3 h
    // the base plus 25 and noon the base plus 50.
    if (lt > 4.0f && lt < 7.0f) {
      return hb;
    }
    if (lt > 2.0f && lt < 9.0f) {
      return hb + 25.0f;
    }
    return hb + 50.0f;
  }
  if (m <= 10.0f) {
    return (lt > 2.0f && lt < 9.0f) ? hb : hb + 25.0f;
  }
  if (m < 20.0f) {
    return hb;
  }
  if (m <= 60.0f) {
    // With sx 1 and wx 0 the day window runs from 6 to 20 h and the layer rises 50 km; with wx 1
    // and sx 0 it runs from 8 to 17 h and the layer drops 25 km.
    if (lt > 7.0f - sx + wx && lt < 18.5f + 1.5f * sx - 1.5f * wx) {
      return hb + 50.0f * sx - 25.0f * wx;
    }
    // This window spans midnight, hence the "or". Only the winter factor acts here, so a summer
    // night stays at the base.
    if (lt > 23.0f || lt < 3.0f) {
      return hb + 50.0f * wx;
    }
    return hb;
  }
  return hb;
}

namespace {

// The summer and winter factors of a season cosine.
float SummerFactor(float seasonCosine) { return (seasonCosine + std::fabs(seasonCosine)) / 2.0f; }
float WinterFactor(float seasonCosine) { return (std::fabs(seasonCosine) - seasonCosine) / 2.0f; }

}  // namespace

// Leaves sunspotNumber empty, which makes F2AtPointOfZenith work out foF2 without stored
// constants.
F2DateTerms F2DateTermsOf(float fractionalMonth) {
  F2DateTerms date;
  date.seasonCosine = MonthCosine(fractionalMonth);
  date.shiftedSeasonCosine = MonthCosine(fractionalMonth + kSeasonShiftMonths);
  return date;
}

F2DateTerms F2DateTermsOf(float fractionalMonth, float sunspotNumber) {
  F2DateTerms date = F2DateTermsOf(fractionalMonth);
  date.sunspotNumber = sunspotNumber;
  date.terms = F2TermConstantsOf(sunspotNumber, SummerFactor(date.seasonCosine), WinterFactor(date.seasonCosine));
  date.shiftedTerms =
      F2TermConstantsOf(sunspotNumber, SummerFactor(date.shiftedSeasonCosine), WinterFactor(date.shiftedSeasonCosine));
  return date;
}

F2Result F2AtPoint(const F2Inputs& in) {
  return F2AtPointOfTrig(in, F2DateTermsOf(in.fractionalMonth), SineCosineOfDeg(in.point.latitudeDeg),
                         SineCosineOfDeg(in.declinationDeg));
}

F2Result F2AtPointOfTrig(const F2Inputs& in, const F2DateTerms& date, SineCosine latitude, SineCosine declination) {
  return F2AtPointOfZenith(in, date,
                           SolarZenithAngleOfTrig(in.hourUtc, latitude, in.point.longitudeDeg, declination));
}

// Reads neither the month nor the declination of `in`: the season comes from `date` and the sun's
// height from `zenithDeg`.
F2Result F2AtPointOfZenith(const F2Inputs& in, const F2DateTerms& date, float zenithDeg) {
  F2Result r;
  const float lat = in.point.latitudeDeg;
  const float lon = in.point.longitudeDeg;

  r.localTimeH = LocalTime(in.hourUtc, lon);

  // A point on the equator curve or south of it takes the season of the other hemisphere.
  float m = lat - EquatorCurveLatitude(lon);
  float s = date.seasonCosine;
  const F2TermConstants* terms = &date.terms;
  if (m <= 0.0f) {
    m = -m;
    s = date.shiftedSeasonCosine;
    terms = &date.shiftedTerms;
  }
  r.equatorDistanceDeg = m;
  r.sx = SummerFactor(s);
  r.wx = WinterFactor(s);
  // Equals (1 - s) / 2, so it runs from 0 in full summer to 1 in full winter and is 0.5 at a
  // cosine of 0.
  r.ws = 0.5f + (r.wx - r.sx) * 0.5f;

  r.f2HeightKm = F2Height(in.f2HeightBaseKm, m, r.localTimeH, r.sx, r.wx);
  r.zenithDeg = zenithDeg;
  // Stored constants hold for one exact sunspot number. Comparing bits keeps 0 and -0 apart, so
  // any difference leads to a fresh calculation.
  const bool termsGiven = date.sunspotNumber && std::bit_cast<std::uint32_t>(*date.sunspotNumber) ==
                                                    std::bit_cast<std::uint32_t>(in.sunspotNumber);
  // Both calls take the unshifted cosine, even south of the curve, while sx, wx and `terms` follow
  // the hemisphere.
  r.foF2Mhz =
      termsGiven
          ? F2CriticalFrequencyOfTerms(r.localTimeH, date.seasonCosine, lat, in.sunspotNumber, m, r.sx, r.wx, *terms)
          : F2CriticalFrequencyOfMonthCosine(r.localTimeH, date.seasonCosine, lat, in.sunspotNumber, m, r.sx, r.wx);
  return r;
}

namespace {

bool SameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

F2PointTerms F2PointTermsOf(GeoPoint point, const F2DateTerms& date) {
  F2PointTerms p;
  // As F2AtPointOfTrig finds them.
  float m = point.latitudeDeg - EquatorCurveLatitude(point.longitudeDeg);
  float s = date.seasonCosine;
  if (m <= 0.0f) {
    m = -m;
    s = date.shiftedSeasonCosine;
    p.shiftedSeason = true;
  }
  p.equatorDistanceDeg = m;
  p.sx = SummerFactor(s);
  p.wx = WinterFactor(s);
  p.ws = 0.5f + (p.wx - p.sx) * 0.5f;
  // Without a sunspot number the latitude factors keep their defaults; F2AtPointOfTerms tests the
  // same condition before it would read them.
  if (date.sunspotNumber) {
    p.latitudeFactors =
        F2LatitudeFactorsOf(*date.sunspotNumber, m, p.sx, p.wx, p.shiftedSeason ? date.shiftedTerms : date.terms);
  }
  return p;
}

F2Result F2AtPointOfTerms(const F2Inputs& in, const F2DateTerms& date, const F2PointTerms& point, SineCosine latitude,
                          SineCosine declination) {
  if (!date.sunspotNumber || !SameFloat(*date.sunspotNumber, in.sunspotNumber)) {
    return F2AtPointOfTrig(in, date, latitude, declination);
  }
  F2Result r;
  const float lon = in.point.longitudeDeg;
  r.localTimeH = LocalTime(in.hourUtc, lon);
  r.equatorDistanceDeg = point.equatorDistanceDeg;
  r.sx = point.sx;
  r.wx = point.wx;
  r.ws = point.ws;
  r.f2HeightKm = F2Height(in.f2HeightBaseKm, r.equatorDistanceDeg, r.localTimeH, r.sx, r.wx);
  r.zenithDeg = SolarZenithAngleOfTrig(in.hourUtc, latitude, lon, declination);
  r.foF2Mhz = F2CriticalFrequencyOfFactors(r.localTimeH, date.seasonCosine, in.point.latitudeDeg, in.sunspotNumber,
                                           r.equatorDistanceDeg, r.sx, r.wx,
                                           point.shiftedSeason ? date.shiftedTerms : date.terms, point.latitudeFactors);
  return r;
}

float F2Secant(float elevationDeg, float f2HeightKm) {
  // By the law of sines q is the sine of the angle of incidence at the layer, so 1 - q * q is the
  // squared cosine and its power -1/2 the secant.
  const float q = kEarthRadiusKm * math::Cos(elevationDeg * kDegToRad) / (kEarthRadiusKm + f2HeightKm);
  const float secantBase = 1.0f - q * q;
  // A height at or below the ground leaves no angle of incidence: no usable F2 reflection.
  return secantBase > 0.0f ? math::ReciprocalSquareRootPower(secantBase) : 0.0f;
}

void CompleteF2ForMode(const F2Inputs& in, float secant, F2Result& r) {
  // The order matters: the days are read from the secant and MUF stored by the first call.
  F2MufForMode(in, secant, r);
  F2DaysForMode(in, r);
}

void F2MufForMode(const F2Inputs& in, float secant, F2Result& r) {
  r.secant = secant;
  float muf = r.secant * r.foF2Mhz;
  const float hopKm = in.minFHops > 0.0f ? in.pathDistanceKm / in.minFHops : in.pathDistanceKm;
  const float hopThousands = hopKm / 1000.0f;
  // The hop correction grows with ws: a 3000 km hop gives 0.0613 + 0.0581, raising the MUF by
  // about 12 % at ws 1 and not at all at ws 0.
  muf = ((0.00002042f * hopKm + 0.006458f * (hopThousands * hopThousands)) * r.ws + 1.0f) * muf;
  // Written as a negation so that a NaN takes the floor as well, which keeps the division in
  // F2DaysForMode away from 0.
  if (!(muf > 0.0f)) {
    muf = kMinMufMhz;
  }
  r.mufMhz = muf;
}

void F2DaysForMode(const F2Inputs& in, F2Result& r) {
  // The secant is tested because the MUF is already 0.9 here, and a frequency below that would
  // otherwise earn days.
  if (r.secant == 0.0f) {
    r.days = 0.0f;
    return;
  }
  // A higher zenith angle flattens the slope. At zenith 20 the divisor is 0.1, so f at 0.9 of the
  // MUF gives 0.1 / 0.1 * 12 + 15 = 27 days, and f at 0.8 gives 39, cut to 30.
  float days = (1.0f - in.frequencyMhz / r.mufMhz) / (r.zenithDeg / 1000.0f + 0.08f) * 12.0f + kDaysAtMuf;
  if (days > kMaxDays) {
    days = kMaxDays;
  }
  if (days < 0.0f) {
    days = 0.0f;
  }
  r.days = days;
}

F2Result F2AtControlPoint(const F2Inputs& in) {
  F2Result r = F2AtPoint(in);
  CompleteF2ForMode(in, F2Secant(in.elevationDeg, r.f2HeightKm), r);
  return r;
}

}  // namespace hopwise
