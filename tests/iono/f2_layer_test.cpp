#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "iono/f2_critical_frequency.h"
#include "iono/f2_layer.h"

namespace hopwise {
namespace {

constexpr float kMhzTol = 0.001f;

struct F2Case {
  const char* name;
  float localTimeH, month, latitudeDeg, sunspots, equatorDistanceDeg, sx, wx;
  float expectedMhz;
};

// Reference figures of the model; the last rows were worked out independently of this code.
TEST(F2CriticalFrequency, ReferenceValues) {
  const F2Case cases[] = {
      {"winter noon", 12.0f, 1.0f, 51.5f, 100.0f, 40.0f, 0.0f, 1.0f, 10.2760f},
      {"summer noon", 12.0f, 7.0f, 51.5f, 100.0f, 40.0f, 1.0f, 0.0f, 7.0467f},
      // At LT 0 the phase of term 1 is about +100.6 degrees: it is held at +60, not dropped.
      {"winter midnight", 0.0f, 1.0f, 51.5f, 100.0f, 40.0f, 0.0f, 1.0f, 3.5838f},
      {"polar", 12.0f, 1.0f, 85.0f, 100.0f, 80.0f, 0.0f, 1.0f, 5.4989f},
      // With neither summer nor winter factor every seasonal part vanishes.
      {"equinox", 14.0f, 3.25f, 20.0f, 80.0f, 25.0f, 0.0f, 0.0f, 12.5263f},
      // Term 1's phase is about -80.6 degrees here: held at +60 as well.
      {"term 1 negative phase", 4.5f, 1.0f, 51.5f, 0.0f, 40.0f, 0.0f, 1.0f, 2.4546f},
  };
  for (const F2Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(F2CriticalFrequency(c.localTimeH, c.month, c.latitudeDeg, c.sunspots, c.equatorDistanceDeg, c.sx, c.wx),
                c.expectedMhz, kMhzTol);
  }
}

// One case per term, chosen where that term weighs most (the summer rows with SX = 1), so a
// slip in any coefficient of the tables shows. Worked out independently of this code.
TEST(F2CriticalFrequency, EachTermWeighs) {
  const F2Case cases[] = {
      {"summer term 2", 10.0f, 7.0f, 45.0f, 200.0f, 0.0f, 1.0f, 0.0f, 12.9115f},
      {"summer term 3", 15.0f, 7.0f, 45.0f, 200.0f, 17.5f, 1.0f, 0.0f, 14.7663f},
      {"summer term 4", 16.5f, 7.0f, 45.0f, 200.0f, 5.0f, 1.0f, 0.0f, 13.9160f},
      {"summer term 5", 23.5f, 7.0f, 45.0f, 200.0f, 12.5f, 1.0f, 0.0f, 12.3536f},
      {"summer term 6", 23.5f, 7.0f, 45.0f, 0.0f, 2.5f, 1.0f, 0.0f, 2.6106f},
      {"summer term 7", 4.5f, 7.0f, 45.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0176f},
      {"summer term 8", 5.0f, 7.0f, 45.0f, 0.0f, 75.0f, 1.0f, 0.0f, 3.9764f},
      {"summer term 9", 11.5f, 7.0f, 45.0f, 200.0f, 30.0f, 1.0f, 0.0f, 11.5509f},
      {"summer term 10", 23.5f, 7.0f, 45.0f, 200.0f, 30.0f, 1.0f, 0.0f, 9.9927f},
      {"summer term 11", 2.5f, 7.0f, 45.0f, 0.0f, 35.0f, 1.0f, 0.0f, 3.4800f},
      {"term 2", 8.5f, 1.0f, 45.0f, 200.0f, 10.0f, 0.0f, 1.0f, 15.7711f},
      {"term 5", 20.5f, 1.0f, 45.0f, 200.0f, 12.5f, 0.0f, 1.0f, 17.8429f},
      {"term 6", 1.5f, 1.0f, 45.0f, 200.0f, 10.0f, 0.0f, 0.5f, 15.6401f},
      {"term 8", 1.0f, 1.0f, 45.0f, 200.0f, 75.0f, 0.0f, 1.0f, 6.9893f},
      {"term 9", 13.0f, 1.0f, 45.0f, 200.0f, 45.0f, 0.0f, 1.0f, 15.7429f},
      {"term 10", 23.0f, 1.0f, 45.0f, 200.0f, 20.0f, 0.0f, 0.5f, 14.0185f},
      {"term 11", 0.0f, 1.0f, 45.0f, 200.0f, 37.5f, 0.0f, 1.0f, 4.6294f},
      {"term 12", 13.0f, 1.0f, 45.0f, 200.0f, 60.0f, 0.0f, 1.0f, 13.8036f},
      {"term 13", 4.5f, 1.0f, 45.0f, 200.0f, 40.0f, 0.0f, 1.0f, 3.6116f},
      {"term 14", 8.0f, 1.0f, 45.0f, 200.0f, 70.0f, 0.0f, 1.0f, 5.7756f},
      {"term 15", 10.0f, 1.0f, 45.0f, 200.0f, 35.0f, 0.0f, 1.0f, 14.0965f},
      {"term 16", 16.5f, 1.0f, 45.0f, 0.0f, 57.5f, 0.0f, 1.0f, 2.2803f},
      {"term 17", 0.5f, 1.0f, 45.0f, 200.0f, 60.0f, 0.0f, 1.0f, 5.9162f},
      {"term 18", 4.0f, 1.0f, 45.0f, 0.0f, 35.0f, 0.0f, 1.0f, 2.6569f},
      {"term 8, second time shifted", 4.5f, 1.0f, 45.0f, 200.0f, 75.0f, 0.0f, 1.0f, 6.3264f},
      {"term 11, second time shifted", 4.5f, 1.0f, 45.0f, 200.0f, 52.5f, 0.0f, 0.5f, 4.6481f},
      {"term 17, second time shifted", 4.5f, 1.0f, 45.0f, 200.0f, 60.0f, 0.0f, 1.0f, 4.0560f},
      {"term 18, second time shifted", 4.5f, 1.0f, 45.0f, 0.0f, 35.0f, 0.0f, 1.0f, 2.5829f},
  };
  for (const F2Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(F2CriticalFrequency(c.localTimeH, c.month, c.latitudeDeg, c.sunspots, c.equatorDistanceDeg, c.sx, c.wx),
                c.expectedMhz, kMhzTol);
  }
}

// From 77.5 degrees off the equator curve the polar formula applies; it does not depend on
// the equator distance itself.
TEST(F2CriticalFrequency, PolarZoneStartsAt77Point5) {
  const float polar = F2CriticalFrequency(12.0f, 1.0f, 85.0f, 100.0f, 80.0f, 0.0f, 1.0f);
  EXPECT_EQ(F2CriticalFrequency(12.0f, 1.0f, 85.0f, 100.0f, 77.5f, 0.0f, 1.0f), polar);
  EXPECT_NEAR(F2CriticalFrequency(12.0f, 1.0f, 85.0f, 100.0f, 77.49f, 0.0f, 1.0f), 4.0177f, kMhzTol);
}

// Below LT 4.5 the first shifted time is LT + 24; below 14.5 + 3 SX - 3 WX the second is.
TEST(F2CriticalFrequency, ShiftedLocalTimes) {
  // Summer, no sunspots: LT 4.4 behaves as 28.4 in both shifted times, LT 4.5 does not.
  EXPECT_EQ(F2CriticalFrequency(4.4f, 7.0f, 51.5f, 0.0f, 40.0f, 1.0f, 0.0f),
            F2CriticalFrequency(28.4f, 7.0f, 51.5f, 0.0f, 40.0f, 1.0f, 0.0f));
  EXPECT_NEAR(F2CriticalFrequency(4.4f, 7.0f, 51.5f, 0.0f, 40.0f, 1.0f, 0.0f), 3.4099f, kMhzTol);
  EXPECT_NEAR(F2CriticalFrequency(4.5f, 7.0f, 51.5f, 0.0f, 40.0f, 1.0f, 0.0f), 3.7717f, kMhzTol);

  // Near 76 degrees off the curve term 8 (in the second time) counts, so its shift shows as a
  // step: at 11.5 for winter (14.5 - 3) and at 17.5 for summer (14.5 + 3).
  const F2Case cases[] = {
      {"winter below", 11.49f, 1.0f, 51.5f, 100.0f, 76.0f, 0.0f, 1.0f, 4.4726f},
      {"winter at", 11.5f, 1.0f, 51.5f, 100.0f, 76.0f, 0.0f, 1.0f, 4.1533f},
      {"summer below", 17.49f, 1.0f, 51.5f, 100.0f, 76.0f, 1.0f, 0.0f, 5.1832f},
      {"summer at", 17.5f, 1.0f, 51.5f, 100.0f, 76.0f, 1.0f, 0.0f, 5.2305f},
  };
  for (const F2Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(F2CriticalFrequency(c.localTimeH, c.month, c.latitudeDeg, c.sunspots, c.equatorDistanceDeg, c.sx, c.wx),
                c.expectedMhz, kMhzTol);
  }
}

TEST(F2CriticalFrequency, FiniteOutsideTheModelDomain) {
  // A negative equator distance is not produced by the layer model, but must not give a NaN.
  EXPECT_TRUE(std::isfinite(F2CriticalFrequency(12.0f, 1.0f, 51.5f, 100.0f, -120.0f, 0.0f, 1.0f)));
}

TEST(EquatorCurveLatitude, WrapsEastOf140) {
  EXPECT_NEAR(EquatorCurveLatitude(0.0f), 10.110f, 0.001f);
  EXPECT_NEAR(EquatorCurveLatitude(75.0f), -13.417f, 0.001f);
  // 150 degrees east lies on the curve at 210 west; 130 east stays at -130.
  EXPECT_EQ(EquatorCurveLatitude(-150.0f), EquatorCurveLatitude(210.0f));
  EXPECT_NEAR(EquatorCurveLatitude(-150.0f), 6.622f, 0.001f);
  EXPECT_NEAR(EquatorCurveLatitude(-130.0f), 7.791f, 0.001f);
  // The wrap starts below -140: -140.5 is taken as 219.5, -140 itself is not moved.
  EXPECT_EQ(EquatorCurveLatitude(-140.5f), EquatorCurveLatitude(219.5f));
  EXPECT_NE(EquatorCurveLatitude(-140.0f), EquatorCurveLatitude(220.0f));
}

TEST(F2Height, BandsOfEquatorDistance) {
  struct Case {
    float equatorDistanceDeg, localTimeH, sx, wx, expectedKm;
  };
  const float hb = 300.0f;
  const Case cases[] = {
      {5.0f, 5.0f, 0.0f, 1.0f, 300.0f},   {5.0f, 3.0f, 0.0f, 1.0f, 325.0f},   {5.0f, 7.0f, 0.0f, 1.0f, 325.0f},
      {5.0f, 9.0f, 0.0f, 1.0f, 350.0f},   {0.0f, 12.0f, 1.0f, 0.0f, 350.0f},  {5.01f, 8.0f, 0.0f, 1.0f, 300.0f},
      {10.0f, 9.0f, 0.0f, 1.0f, 325.0f},  {15.0f, 0.0f, 1.0f, 0.0f, 300.0f},  {20.0f, 12.0f, 1.0f, 0.0f, 350.0f},
      {60.0f, 12.0f, 0.0f, 1.0f, 275.0f}, {40.0f, 7.5f, 0.0f, 1.0f, 300.0f},  {40.0f, 6.5f, 1.0f, 0.0f, 350.0f},
      {40.0f, 6.0f, 1.0f, 0.0f, 300.0f},  {40.0f, 23.5f, 0.0f, 1.0f, 350.0f}, {40.0f, 2.0f, 1.0f, 0.0f, 300.0f},
      {40.0f, 2.5f, 0.0f, 1.0f, 350.0f},  {40.0f, 3.0f, 0.0f, 1.0f, 300.0f},  {60.01f, 12.0f, 1.0f, 0.0f, 300.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "M " << c.equatorDistanceDeg << " LT " << c.localTimeH << " SX " << c.sx);
    EXPECT_EQ(F2Height(hb, c.equatorDistanceDeg, c.localTimeH, c.sx, c.wx), c.expectedKm);
  }
}

F2Inputs Inputs(float lat, float lon, float ut, float month, float sunspots, float elevation, float frequency,
                float distance, float hops, float heightBase, float declination) {
  F2Inputs in;
  in.point = {lat, lon};
  in.hourUtc = ut;
  in.fractionalMonth = month;
  in.sunspotNumber = sunspots;
  in.elevationDeg = elevation;
  in.frequencyMhz = frequency;
  in.pathDistanceKm = distance;
  in.minFHops = hops;
  in.f2HeightBaseKm = heightBase;
  in.declinationDeg = declination;
  return in;
}

// Whole control-point evaluations, worked out independently of this code.
TEST(F2AtControlPoint, ReferenceControlPoints) {
  struct Case {
    const char* name;
    F2Inputs in;
    float localTimeH, equatorDistanceDeg, wx, heightKm, secant, zenithDeg, foF2Mhz, mufMhz, days;
  };
  const Case cases[] = {
      {"London noon, January",
       Inputs(51.5f, 0.5f, 12.0f, 1.0f + 15.0f / 31.0f, 100.0f, 10.0f, 30.0f, 2000.0f, 1.0f, 325.0f, -21.0f), 11.96667f,
       41.4289f, 0.79847f, 305.038f, 2.92594f, 72.5013f, 10.2761f, 31.8698f, 19.6167f},
      {"south of the curve, 150 E",
       Inputs(-33.9f, -151.2f, 3.5f, 7.0f + 4.0f / 31.0f, 60.0f, 5.0f, 27.0f, 9000.0f, 3.0f, 305.0f, 22.7f), 13.58f,
       40.3954f, 0.89594f, 282.602f, 3.33045f, 60.9284f, 7.6123f, 28.2216f, 18.6858f},
      {"evening, 75 W", Inputs(40.0f, 75.0f, 23.75f, 10.5f, 150.0f, 3.0f, 22.0f, 3500.0f, 1.0f, 350.0f, -8.0f), 18.75f,
       53.41667f, 0.60876f, 350.0f, 3.10148f, 103.7362f, 6.7270f, 23.3907f, 18.8832f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const F2Result r = F2AtControlPoint(c.in);
    EXPECT_NEAR(r.localTimeH, c.localTimeH, 0.0001f);
    EXPECT_NEAR(r.equatorDistanceDeg, c.equatorDistanceDeg, 0.001f);
    EXPECT_EQ(r.sx, 0.0f);
    EXPECT_NEAR(r.wx, c.wx, 0.0001f);
    EXPECT_NEAR(r.ws, 0.5f + c.wx * 0.5f, 0.0001f);
    EXPECT_NEAR(r.f2HeightKm, c.heightKm, 0.01f);
    EXPECT_NEAR(r.secant, c.secant, 0.0001f);
    EXPECT_NEAR(r.zenithDeg, c.zenithDeg, 0.001f);
    EXPECT_NEAR(r.foF2Mhz, c.foF2Mhz, kMhzTol);
    EXPECT_NEAR(r.mufMhz, c.mufMhz, kMhzTol);
    EXPECT_NEAR(r.days, c.days, 0.001f);
  }
}

// A point exactly on the equator curve takes the season of the southern side (month + 6).
TEST(F2AtControlPoint, OnTheEquatorCurveTakesTheSouthernSeason) {
  const float lon = 30.0f;
  const float onCurve = EquatorCurveLatitude(lon);
  const F2Result r =
      F2AtControlPoint(Inputs(onCurve, lon, 12.0f, 1.0f, 100.0f, 10.0f, 14.0f, 2000.0f, 1.0f, 325.0f, -21.0f));
  EXPECT_EQ(r.equatorDistanceDeg, 0.0f);
  EXPECT_GT(r.sx, 0.9f);  // January + 6: southern summer
  EXPECT_EQ(r.wx, 0.0f);
}

TEST(F2AtControlPoint, DaysAroundTheMuf) {
  F2Inputs in = Inputs(51.5f, 0.5f, 12.0f, 1.5f, 100.0f, 10.0f, 14.0f, 2000.0f, 1.0f, 325.0f, -21.0f);
  const F2Result first = F2AtControlPoint(in);
  const float bound = first.mufMhz * (1.0f + 1.25f * (first.zenithDeg / 1000.0f + 0.08f));

  in.frequencyMhz = first.mufMhz;
  EXPECT_EQ(F2AtControlPoint(in).days, 15.0f);
  in.frequencyMhz = bound * 1.001f;
  EXPECT_EQ(F2AtControlPoint(in).days, 0.0f);
  in.frequencyMhz = 1.0f;
  EXPECT_EQ(F2AtControlPoint(in).days, 30.0f);
}

TEST(F2AtControlPoint, UndefinedInputsGiveNoUsableMode) {
  // A height base far below the ground leaves the secant without a value.
  const F2Inputs below = Inputs(51.5f, 0.5f, 12.0f, 1.5f, 100.0f, 10.0f, 14.0f, 2000.0f, 1.0f, -1000.0f, -21.0f);
  const F2Result r = F2AtControlPoint(below);
  EXPECT_EQ(r.secant, 0.0f);
  EXPECT_EQ(r.mufMhz, 0.9f);
  EXPECT_EQ(r.days, 0.0f);

  // No hop count, no distance, a vertical ray: all finite.
  const F2Inputs odd[] = {
      Inputs(51.5f, 0.5f, 12.0f, 1.5f, 100.0f, 10.0f, 14.0f, 2000.0f, 0.0f, 325.0f, -21.0f),
      Inputs(51.5f, 0.5f, 12.0f, 1.5f, 100.0f, 10.0f, 14.0f, 0.0f, 1.0f, 325.0f, -21.0f),
      Inputs(51.5f, 0.5f, -3.0f, 1.5f, 100.0f, 90.0f, 0.0f, 2000.0f, 1.0f, 325.0f, -21.0f),
  };
  for (const F2Inputs& in : odd) {
    const F2Result o = F2AtControlPoint(in);
    EXPECT_TRUE(std::isfinite(o.mufMhz) && std::isfinite(o.days) && std::isfinite(o.secant));
    EXPECT_GE(o.mufMhz, 0.9f);
  }
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// What a point's F2 terms keep for every hour (its equator distance, season and foF2's latitude factors) gives,
// hour after hour, the figures of the plain model bit for bit: north and south of the equator curve (the shifted
// season), on it, at the polar zone's edge and in it, in winter (the winter terms on), summer and at the equinoxes
// (off), for sunspot numbers from 0 to 250 and at every half hour, where each term's phase comes within 90 degrees
// and goes beyond it. A date without the inputs' sunspot number is handed on to the plain model.
TEST(F2PointTerms, EveryHourGivesThePlainModelsFigures) {
  const GeoPoint points[] = {{51.5f, 0.1f},     {48.4f, 123.3f}, {-33.9f, -151.2f},
                             {-77.8f, -166.7f}, {89.0f, 40.0f},  {EquatorCurveLatitude(30.0f), 30.0f},
                             {5.0f, -100.0f},   {-12.0f, 77.0f}};
  const float months[] = {1.0f + 15.0f / 31.0f, 3.0f + 21.0f / 31.0f, 6.0f + 21.0f / 31.0f, 12.0f + 21.0f / 31.0f};
  const float sunspotNumbers[] = {0.0f, 105.0f, 250.0f};
  bool sawWinter = false;
  bool sawNoWinter = false;
  bool sawShifted = false;
  bool sawPolar = false;
  for (const GeoPoint point : points) {
    for (const float month : months) {
      for (const float ssn : sunspotNumbers) {
        const F2DateTerms date = F2DateTermsOf(month, ssn);
        const F2PointTerms terms = F2PointTermsOf(point, date);
        sawWinter = sawWinter || (terms.wx != 0.0f && terms.equatorDistanceDeg < 77.5f);
        sawNoWinter = sawNoWinter || terms.wx == 0.0f;
        sawShifted = sawShifted || terms.shiftedSeason;
        sawPolar = sawPolar || terms.equatorDistanceDeg >= 77.5f;
        const float declinationDeg = month < 4.0f ? -21.0f : 23.4f;
        const SineCosine latitude = SineCosineOfDeg(point.latitudeDeg);
        const SineCosine declination = SineCosineOfDeg(declinationDeg);
        for (int halfHour = -6; halfHour <= 48; ++halfHour) {
          const float hour = 0.5f * static_cast<float>(halfHour);
          SCOPED_TRACE(testing::Message() << point.latitudeDeg << "," << point.longitudeDeg << " month " << month
                                          << " ssn " << ssn << " hour " << hour);
          F2Inputs in = Inputs(point.latitudeDeg, point.longitudeDeg, hour, month, ssn, 10.0f, 14.0f, 7600.0f, 2.0f,
                               275.0f + ssn / 2.0f, declinationDeg);
          const F2Result expected = F2AtPoint(in);
          const F2Result got = F2AtPointOfTerms(in, date, terms, latitude, declination);
          const float expectedFields[] = {
              expected.localTimeH, expected.equatorDistanceDeg, expected.sx,        expected.wx,
              expected.ws,         expected.f2HeightKm,         expected.zenithDeg, expected.foF2Mhz};
          const float gotFields[] = {got.localTimeH, got.equatorDistanceDeg, got.sx,        got.wx,
                                     got.ws,         got.f2HeightKm,         got.zenithDeg, got.foF2Mhz};
          for (std::size_t i = 0; i < std::size(gotFields); ++i) {
            ASSERT_TRUE(SameBits(gotFields[i], expectedFields[i])) << "field " << i;
          }
          // Asked with another sunspot number than the date's, the plain model answers.
          in.sunspotNumber = ssn + 1.0f;
          ASSERT_TRUE(
              SameBits(F2AtPointOfTerms(in, date, terms, latitude, declination).foF2Mhz, F2AtPoint(in).foF2Mhz));
        }
      }
    }
  }
  EXPECT_TRUE(sawWinter && sawNoWinter && sawShifted && sawPolar);
}

}  // namespace
}  // namespace hopwise
