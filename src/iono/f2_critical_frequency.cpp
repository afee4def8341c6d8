#include "iono/f2_critical_frequency.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "geo/coordinates.h"
#include "geo/float_math.h"

namespace hopwise {

namespace {

constexpr float kPolarZoneDeg = 77.5f;
constexpr float kRadPerMonth = 0.5235987f;
constexpr float kMonthPhaseRad = 3.272492f;  // 6.25 months at 30 degrees per month
constexpr float kSunDistanceAmplitude = 0.034f;
// The polar terms run at 15 and 30 degrees per hour, given in radians per hour.
constexpr float kRadPerHour15Deg = 0.2617993f;
constexpr float kRadPerHour30Deg = 0.5235987f;
// Terms 8, 12, 15, 17 and 18 add these constant angles to the equator distance in radians.
constexpr float kPlus13DegRad = 0.2268928f;
constexpr float kMinus60DegRad = -1.0471973f;
constexpr float kMinus35DegRad = -0.610865f;
constexpr float kTermPhaseLimitDeg = 90.0f;
constexpr float kTerm1PhaseLimitDeg = 60.0f;
constexpr float kT1ShiftLimitH = 4.5f;
constexpr float kT2ShiftBaseH = 14.5f;
constexpr float kDayH = 24.0f;

// cos(argument)^power for the powers 16, 32 and 64 (math::PowerOfSquares, the same figure as math::Pow).
float PowerOf(float x, float power) {
  if (power == 16.0f) return math::PowerOfSquares<4>(x);
  if (power == 32.0f) return math::PowerOfSquares<5>(x);
  if (power == 64.0f) return math::PowerOfSquares<6>(x);
  return math::Pow(x, power);
}

// The polar-zone formula, from 77.5 degrees off the equator curve.
float PolarF2(float lt, float lat, float r, float s, float w) {
  const float absLat = std::fabs(lat);
  const float a1 = (3.0f + 1.1f * s - 0.3f * w) * (1.0f + r / (150.0f + 230.0f * s - 5.0f * w));
  const float a2 = (3.1f * (1.0f - s) + 1.7f * w) * (1.0f - r / (210.0f + 40.0f * w)) / (95.0f - absLat) -
                   r * s / ((95.0f - absLat) * 100.0f);
  const float a3 =
      (0.04f - 0.02f * s + 0.01f * w) * (1.0f + r / (315.0f + 1185.0f * s - 100.0f * w)) * (90.0f - absLat) *
      math::Sin(kRadPerHour15Deg * (lt - 7.5f + 0.5f * s - 0.5f * w - r * (1.0f - w) / (100.0f + 50.0f * s)));
  const float a4 = (0.005f * s + 0.02f * w * (1.0f + r / 150.0f)) * (90.0f - absLat) *
                   math::Sin(kRadPerHour30Deg * (lt - 8.0f - 2.0f * w + r / 150.0f));
  return a1 + a2 + a3 + a4;
}

// Adds amplitude * cos(phase) * latitude factor to the sum unless |phase| is above 90 degrees, with
// `cosineAndFactor(phaseRad)` giving the two. The latitude factor is only evaluated for a term that counts.
template <typename CosineAndFactor>
void AddTerm(float& sum, float phaseDeg, float amplitude, CosineAndFactor cosineAndFactor) {
  if (std::fabs(phaseDeg) > kTermPhaseLimitDeg) {
    return;
  }
  const math::TrigPair term = cosineAndFactor(phaseDeg * kDegToRad);
  sum = sum + amplitude * term.first * term.second;
}

}  // namespace

F2TermConstants F2TermConstantsOf(float sunspotNumber, float sx, float wx) {
  const float r = sunspotNumber;
  const float s = sx;
  const float w = wx;
  F2TermConstants k;
  // Each figure is the term's own subexpression as the model writes it.
  k.phaseShift = {r * (1.0f - s) / (280.0f - 130.0f * w),
                  r * (1.0f - 2.0f * w) / (450.0f - 150.0f * s - 50.0f * w),
                  r * (1.0f - s - 2.0f * w) / (100.0f * w + 50.0f),
                  r / (50.0f * s - 125.0f * w + 250.0f),
                  r / (100.0f * s - 70.0f * w + 150.0f),
                  r / (60.0f * s - 165.0f * w + 240.0f),
                  r * (1.0f - 2.0f * w) / (600.0f - 150.0f * s + 300.0f * w),
                  r * (1.0f - s - 2.0f * w) / (175.0f - 75.0f * w),
                  r * (1.0f - 2.0f * w) / (150.0f - 50.0f * s),
                  r * (1.0f - w) / (300.0f - 255.0f * s),
                  r * (1.0f - 2.0f * s) / (100.0f * s - 25.0f * w + 75.0f)};
  k.phaseFactor = {(7.4f - 4.4f * s + 2.8f * w - r / (415.0f - 265.0f * s - 315.0f * w)),
                   (32.0f - 4.0f * s - 4.0f * w - r * (s / 23.0f - w / 50.0f)),
                   (17.0f - 2.0f * w - r * (1.0f - s) / (100.0f - 60.0f * w)),
                   (14.0f + 5.0f * s + 3.0f * w + r * (1.0f - 2.0f * s) / (300.0f - 225.0f * s - 225.0f * w)),
                   (20.0f - r * (1.0f - 2.0f * w) / (150.0f - 75.0f * s)),
                   (23.0f + 9.0f * s - 2.0f * w - r * (1.0f - 2.0f * s - 2.0f * w) / (160.0f - 130.0f * s - 10.0f * w)),
                   (45.0f - 5.0f * s + 10.0f * w + r * (1.0f - 2.0f * w) / (4.0f * s + 5.0f + 10.0f * w)),
                   (8.0f - 3.8f * s - 2.0f * w + r * (1.0f - 2.0f * s) / (165.0f * s + 35.0f + 115.0f * w)),
                   (14.0f - 2.0f * s + 8.0f * w + r * (1.0f - 2.0f * w) / (75.0f * s - 50.0f * w + 75.0f)),
                   (18.0f + 3.0f * s + r * (1.0f - 2.0f * s) / (75.0f - 40.0f * s - 35.0f * w)),
                   (22.0f + 2.0f * s + 8.0f * w + r * (s / 9.0f - w / 20.0f))};
  k.amplitude = {
      (6.7f - 0.8f * s - 1.2f * w) * (1.0f + r / (205.0f * s + 145.0f)),
      (2.1f - 0.8f * s + 1.1f * w) * (1.0f + r / (325.0f - 235.0f * s - 85.0f * w)),
      (2.8f + 0.7f * s - 1.5f * w) * (1.0f - r * (1.0f - 2.0f * s - 2.0f * w) / (200.0f * s + 300.0f + 450.0f * w)),
      (3.2f - 1.2f * s + 0.3f * w) * (1.0f - r * (1.0f - 2.0f * s - 2.0f * w) / (500.0f - 300.0f * s + 1000.0f * w)),
      (2.7f - 3.8f * s + 1.2f * w) * (1.0f + r * (1.0f - 2.0f * s) / (850.0f - 805.0f * s - 680.0f * w)),
      (3.2f - 5.3f * s - w) * (1.0f + r * (1.0f - 2.0f * s) / (90.0f * s - 5.0f * w + 120.0f)),
      -(1.3f + 1.6f * s) * (1.0f - r * (1.0f - w) / (450.0f - 150.0f * s)),
      (1.1f + 0.1f * s + 0.3f * w) * (1.0f + r * (1.0f - 2.0f * s) / (635.0f * s - 10.0f * w + 115.0f)),
      0.6f * w + r / (150.0f - 65.0f * s - 95.0f * w),
      s + r / (280.0f * s + 45.0f + 20.0f * w),
      -(0.6f + 0.4f * s) * (1.0f - r * (s / 230.0f - w / 200.0f))};
  // Terms 1 and 8 have no such part in their latitude factors.
  k.latitudeShift = {0.0f,
                     r * (1.0f - s) / (25.0f * w + 50.0f),
                     r * (1.0f - s) / (20.0f * w + 20.0f),
                     r / (128.0f * s + 22.0f + 128.0f * w),
                     r / (135.0f * s + 15.0f + 10.0f * w),
                     r * (1.0f - s) / (5.0f * w + 30.0f),
                     r * (1.0f - s) / (30.0f - 22.0f * w),
                     0.0f,
                     r * (1.0f - s - w) / 18.0f,
                     r * (1.0f - s - w) / 150.0f,
                     r * (1.0f - 2.0f * s) / (75.0f - 68.0f * s - 65.0f * w)};
  return k;
}

namespace {

// The latitude factors of the terms: each a function of the equator distance m (degrees), the season factors s and
// w and the sunspot number r, with the terms' constants, whatever the hour. The tracer reads a factor only for a
// term that counts (LazyFactors); a caller that asks for one point at many hours works them all out once
// (F2LatitudeFactorsOf) and hands them in (GivenFactors). Both read the same functions, so the figures are the same.
struct LazyFactors {
  float m;
  float s;
  float w;
  float r;
  const F2TermConstants& k;

  // A main term's latitude factor is a power of the cosine (of the sine for term 8) of an argument in radians.
  template <int Term>
  static constexpr bool kMainOfSine = Term == 7;

  template <int Term>
  [[nodiscard]] float MainArgumentRad() const {
    const auto& latitude = k.latitudeShift;
    if constexpr (Term == 0) {
      return (m - 5.0f * s + 5.0f * w) * kDegToRad;
    } else if constexpr (Term == 1) {
      return (m - 4.0f + 4.0f * s - 3.0f * w - latitude[1]) * kDegToRad;
    } else if constexpr (Term == 2) {
      return (m - 20.0f + 3.0f * s - 5.0f * w - latitude[2]) * kDegToRad;
    } else if constexpr (Term == 3) {
      return (m - 10.0f + 6.0f * s - w - latitude[3]) * kDegToRad;
    } else if constexpr (Term == 4) {
      return (m - 3.0f - 7.0f * s - w - latitude[4]) * kDegToRad;
    } else if constexpr (Term == 5) {
      return (m - 3.0f + s - latitude[5]) * kDegToRad;
    } else if constexpr (Term == 6) {
      return (m - 10.0f + 10.0f * s - w - latitude[6]) * kDegToRad;
    } else if constexpr (Term == 7) {
      // 13 degrees held in radians.
      return m * kDegToRad + kPlus13DegRad;
    } else if constexpr (Term == 8) {
      return (m - 35.0f + 5.0f * s - 11.0f * w - latitude[8]) * kDegToRad;
    } else if constexpr (Term == 9) {
      return (m - 20.0f - 10.0f * s + 2.0f * w - latitude[9]) * kDegToRad;
    } else {
      static_assert(Term == 10);
      return (m - 58.0f + 22.0f * s + w + latitude[10]) * kDegToRad;
    }
  }

  // The factor from the cosine (or sine) of the argument.
  template <int Term>
  [[nodiscard]] static float MainOfTrig(float c) {
    if constexpr (Term == 0) {
      // The base is positive for every equator distance below the polar zone; a negative one
      // (an equator distance below 0, outside the model) counts as 0 rather than a NaN root.
      return c > 0.0f ? math::SquareRootPower(c) : 0.0f;
    } else if constexpr (Term == 1 || Term == 6) {
      return PowerOf(c, 16.0f);
    } else if constexpr (Term == 10) {
      return PowerOf(c, 32.0f);
    } else {
      return PowerOf(c, 64.0f);
    }
  }

  template <int Term>
  [[nodiscard]] float Main() const {
    const float argumentRad = MainArgumentRad<Term>();
    return MainOfTrig<Term>(kMainOfSine<Term> ? math::Sin(argumentRad) : math::Cos(argumentRad));
  }

  // The winter terms 12..18 as 0..6: powers of cosines.
  template <int Term>
  [[nodiscard]] float WinterArgumentRad() const {
    const float mRad = m * kDegToRad;
    if constexpr (Term == 0 || Term == 5) {
      return mRad + kMinus60DegRad;
    } else if constexpr (Term == 1) {
      return (m - 60.0f + r / 10.0f) * kDegToRad;
    } else if constexpr (Term == 2) {
      return (m - 67.0f - r / 75.0f) * kDegToRad;
    } else if constexpr (Term == 3 || Term == 6) {
      return mRad + kMinus35DegRad;
    } else {
      static_assert(Term == 4);
      return (m - 57.0f - r / 12.0f) * kDegToRad;
    }
  }

  template <int Term>
  [[nodiscard]] static float WinterOfCosine(float c) {
    if constexpr (Term == 1) {
      return PowerOf(c, 16.0f);
    } else if constexpr (Term == 4) {
      return PowerOf(c, 32.0f);
    } else {
      return PowerOf(c, 64.0f);
    }
  }

  template <int Term>
  [[nodiscard]] float Winter() const {
    return WinterOfCosine<Term>(math::Cos(WinterArgumentRad<Term>()));
  }

  // The cosine of a term's phase and its latitude factor, the two cosines (or cosine and sine) side by side.
  template <int Term>
  [[nodiscard]] math::TrigPair CosineAndMain(float phaseRad) const {
    const math::TrigPair trig = math::CosAnd<kMainOfSine<Term>>(phaseRad, MainArgumentRad<Term>());
    return math::TrigPair{trig.first, MainOfTrig<Term>(trig.second)};
  }
  template <int Term>
  [[nodiscard]] math::TrigPair CosineAndWinter(float phaseRad) const {
    const math::TrigPair trig = math::CosAnd<false>(phaseRad, WinterArgumentRad<Term>());
    return math::TrigPair{trig.first, WinterOfCosine<Term>(trig.second)};
  }
};

struct GivenFactors {
  const F2LatitudeFactors& factors;

  template <int Term>
  [[nodiscard]] math::TrigPair CosineAndMain(float phaseRad) const {
    return math::TrigPair{math::Cos(phaseRad), factors.main[Term]};
  }
  template <int Term>
  [[nodiscard]] math::TrigPair CosineAndWinter(float phaseRad) const {
    return math::TrigPair{math::Cos(phaseRad), factors.winter[Term]};
  }
};

// The eleven main terms, summed in order, with what of them depends on the sunspot number and the season factors
// alone given ready-made (F2TermConstantsOf); every sum and product is taken in the model's own order.
template <typename Factors>
float MainTerms(float t1, float t2, float s, float w, const F2TermConstants& k, const Factors& factors) {
  const auto& shift = k.phaseShift;
  const auto& factor = k.phaseFactor;
  const auto& amplitude = k.amplitude;
  float g = 0.0f;

  // Term 1: its phase is held at +60 degrees beyond +-60, so it always counts.
  {
    float p = (t1 - 13.7f - 1.7f * s + 1.3f * w - shift[0]) * factor[0];
    if (std::fabs(p) > kTerm1PhaseLimitDeg) {
      p = kTerm1PhaseLimitDeg;
    }
    const math::TrigPair term = factors.template CosineAndMain<0>(p * kDegToRad);
    g = g + amplitude[0] * term.first * term.second;
  }

  // Term 2.
  AddTerm(g, (t1 - 8.3f - 1.2f * s - 0.6f * w - shift[1]) * factor[1], amplitude[1],
          [&](float phaseRad) { return factors.template CosineAndMain<1>(phaseRad); });

  // Term 3.
  AddTerm(g, (t1 - 14.0f - 1.2f * s + 0.5f * w + shift[2]) * factor[2], amplitude[2],
          [&](float phaseRad) { return factors.template CosineAndMain<2>(phaseRad); });

  // Term 4.
  AddTerm(g, (t1 - 15.0f - 2.1f * s + 0.2f * w + shift[3]) * factor[3], amplitude[3],
          [&](float phaseRad) { return factors.template CosineAndMain<3>(phaseRad); });

  // Term 5.
  AddTerm(g, (t1 - 18.7f - 3.8f * s + 0.9f * w - shift[4]) * factor[4], amplitude[4],
          [&](float phaseRad) { return factors.template CosineAndMain<4>(phaseRad); });

  // Term 6: both -2.2 and +0.8 multiply w in its phase, as the model was fitted.
  AddTerm(g, (t1 - 23.3f - 2.2f * w + 0.8f * w - shift[5]) * factor[5], amplitude[5],
          [&](float phaseRad) { return factors.template CosineAndMain<5>(phaseRad); });

  // Term 7.
  AddTerm(g, (t2 - 28.9f + 0.2f * s + 0.3f * w - shift[6]) * factor[6], amplitude[6],
          [&](float phaseRad) { return factors.template CosineAndMain<6>(phaseRad); });

  // Term 8.
  AddTerm(g, (t2 - 26.5f - 2.5f * s + 3.5f * w + shift[7]) * factor[7], amplitude[7],
          [&](float phaseRad) { return factors.template CosineAndMain<7>(phaseRad); });

  // Term 9.
  AddTerm(g, (t1 - 12.0f - 1.5f * s + 0.5f * w + shift[8]) * factor[8], amplitude[8],
          [&](float phaseRad) { return factors.template CosineAndMain<8>(phaseRad); });

  // Term 10.
  AddTerm(g, (t1 - 22.5f + 3.4f * s - shift[9]) * factor[9], amplitude[9],
          [&](float phaseRad) { return factors.template CosineAndMain<9>(phaseRad); });

  // Term 11.
  AddTerm(g, (t2 - 27.0f + 0.7f * s + 7.0f * w - shift[10]) * factor[10], amplitude[10],
          [&](float phaseRad) { return factors.template CosineAndMain<10>(phaseRad); });

  return g;
}

// The seven winter terms, summed in order.
template <typename Factors>
float WinterTerms(float t1, float t2, float r, const Factors& factors) {
  float v = 0.0f;
  // Term 12.
  AddTerm(v, (t1 - 11.0f - r / 100.0f) * (26.0f - r / 20.0f), 0.3f + 0.3f * r / 15.0f,
          [&](float phaseRad) { return factors.template CosineAndWinter<0>(phaseRad); });
  // Term 13.
  AddTerm(v, (t2 - 29.0f + r / 300.0f) * (45.0f - r / 10.0f), -0.5f - 0.5f * r / 750.0f,
          [&](float phaseRad) { return factors.template CosineAndWinter<1>(phaseRad); });
  // Term 14.
  AddTerm(v, (t1 - 8.5f + r / 450.0f) * (30.0f - r / 30.0f), -0.6f - 0.6f * r / 600.0f,
          [&](float phaseRad) { return factors.template CosineAndWinter<2>(phaseRad); });
  // Term 15.
  AddTerm(v, 30.0f * t1 - 300.0f, r / 165.0f,
          [&](float phaseRad) { return factors.template CosineAndWinter<3>(phaseRad); });
  // Term 16.
  AddTerm(v, (t1 - 16.5f - r / 150.0f) * (45.0f + r / 15.0f), -0.6f * (1.0f - r / 450.0f),
          [&](float phaseRad) { return factors.template CosineAndWinter<4>(phaseRad); });
  // Term 17.
  AddTerm(v, 22.0f * t2 - 539.0f, r / 150.0f,
          [&](float phaseRad) { return factors.template CosineAndWinter<5>(phaseRad); });
  // Term 18.
  AddTerm(v, (t2 - 28.2f) * (19.0f + r / 5.0f), 0.5f * (1.0f - r / 150.0f),
          [&](float phaseRad) { return factors.template CosineAndWinter<6>(phaseRad); });
  return v;
}

// foF2 below the polar zone or in it, with the latitude factors from `factors`.
template <typename Factors>
float F2OfFactors(float lt, float monthCosine, float latitudeDeg, float r, float m, float s, float w,
                  const F2TermConstants& terms, const Factors& factors) {
  // Sun-distance factor of the calendar month (not the season month).
  const float k = 1.0f - kSunDistanceAmplitude * monthCosine;

  if (m >= kPolarZoneDeg) {
    return k * PolarF2(lt, latitudeDeg, r, s, w);
  }

  const float t1 = lt < kT1ShiftLimitH ? lt + kDayH : lt;
  const float t2 = lt < kT2ShiftBaseH + 3.0f * s - 3.0f * w ? lt + kDayH : lt;

  const float g = MainTerms(t1, t2, s, w, terms, factors);
  const float v = w != 0.0f ? WinterTerms(t1, t2, r, factors) : 0.0f;
  return k * (g + w * v);
}

// Each factor of a point worked out on its own, out of line. Inlined side by side, GCC 12's vectorizer packs two
// factors' double cosines into one register and squares them there, dropping the rounding to float between the
// cosine and the powers: the factors then differ from the tracer's in the last bits.
template <int Term>
[[gnu::noinline]] float MainFactorOf(const LazyFactors& lazy) {
  return lazy.Main<Term>();
}
template <int Term>
[[gnu::noinline]] float WinterFactorOf(const LazyFactors& lazy) {
  return lazy.Winter<Term>();
}

template <std::size_t... Terms>
void FillMain(F2LatitudeFactors& out, const LazyFactors& lazy, std::index_sequence<Terms...>) {
  ((out.main[Terms] = MainFactorOf<static_cast<int>(Terms)>(lazy)), ...);
}

template <std::size_t... Terms>
void FillWinter(F2LatitudeFactors& out, const LazyFactors& lazy, std::index_sequence<Terms...>) {
  ((out.winter[Terms] = WinterFactorOf<static_cast<int>(Terms)>(lazy)), ...);
}

}  // namespace

float MonthCosine(float fractionalMonth) { return math::Cos(fractionalMonth * kRadPerMonth - kMonthPhaseRad); }

float F2CriticalFrequency(float localTimeH, float fractionalMonth, float latitudeDeg, float sunspotNumber,
                          float equatorDistanceDeg, float sx, float wx) {
  return F2CriticalFrequencyOfMonthCosine(localTimeH, MonthCosine(fractionalMonth), latitudeDeg, sunspotNumber,
                                          equatorDistanceDeg, sx, wx);
}

float F2CriticalFrequencyOfMonthCosine(float localTimeH, float monthCosine, float latitudeDeg, float sunspotNumber,
                                       float equatorDistanceDeg, float sx, float wx) {
  if (equatorDistanceDeg >= kPolarZoneDeg) {
    // The polar formula reads none of the terms' constants.
    return F2CriticalFrequencyOfTerms(localTimeH, monthCosine, latitudeDeg, sunspotNumber, equatorDistanceDeg, sx, wx,
                                      F2TermConstants{});
  }
  return F2CriticalFrequencyOfTerms(localTimeH, monthCosine, latitudeDeg, sunspotNumber, equatorDistanceDeg, sx, wx,
                                    F2TermConstantsOf(sunspotNumber, sx, wx));
}

float F2CriticalFrequencyOfTerms(float localTimeH, float monthCosine, float latitudeDeg, float sunspotNumber,
                                 float equatorDistanceDeg, float sx, float wx, const F2TermConstants& terms) {
  const LazyFactors lazy{equatorDistanceDeg, sx, wx, sunspotNumber, terms};
  return F2OfFactors(localTimeH, monthCosine, latitudeDeg, sunspotNumber, equatorDistanceDeg, sx, wx, terms, lazy);
}

F2LatitudeFactors F2LatitudeFactorsOf(float sunspotNumber, float equatorDistanceDeg, float sx, float wx,
                                      const F2TermConstants& terms) {
  F2LatitudeFactors factors;
  // The polar formula reads none of them.
  if (equatorDistanceDeg >= kPolarZoneDeg) return factors;
  const LazyFactors lazy{equatorDistanceDeg, sx, wx, sunspotNumber, terms};
  FillMain(factors, lazy, std::make_index_sequence<11>{});
  if (wx != 0.0f) FillWinter(factors, lazy, std::make_index_sequence<7>{});
  return factors;
}

float F2CriticalFrequencyOfFactors(float localTimeH, float monthCosine, float latitudeDeg, float sunspotNumber,
                                   float equatorDistanceDeg, float sx, float wx, const F2TermConstants& terms,
                                   const F2LatitudeFactors& factors) {
  return F2OfFactors(localTimeH, monthCosine, latitudeDeg, sunspotNumber, equatorDistanceDeg, sx, wx, terms,
                     GivenFactors{factors});
}

}  // namespace hopwise
