#include "geo/great_circle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <limits>

#include "geo/float_math.h"

namespace hopwise {

namespace {

constexpr float kPoleLatitudeDeg = 90.0f;
constexpr float kHalfTurnDeg = 180.0f;
constexpr float kFullTurnDeg = 360.0f;

// A bearing turned round by half a circle, kept in 0..360.
[[nodiscard]] float ReverseBearing(float bearingDeg) {
  return bearingDeg < kHalfTurnDeg ? bearingDeg + kHalfTurnDeg : bearingDeg - kHalfTurnDeg;
}

// The gap between neighbouring floats at `value`: a typed decimal is stored within half of it.
[[nodiscard]] double FloatSpacing(float value) {
  int exponent = 0;
  static_cast<void>(std::frexp(value, &exponent));
  return std::ldexp(1.0, exponent - std::numeric_limits<float>::digits);
}

// Same place or opposite places, judged from the coordinates: single precision can leave the
// cosine of such a pair a little inside +-1, where the bearing formula gives noise. Longitudes
// count as a whole or half turn apart when the typed values were: 163.8 and -16.2 are stored
// 0.0000038 degrees further apart than 180, within the rounding of the two stored numbers.
// Latitudes need no such allowance, as a typed value and its negative are stored exactly so.
[[nodiscard]] bool CoincidentOrAntipodal(GeoPoint a, GeoPoint b) {
  const bool aAtPole = std::fabs(a.latitudeDeg) == kPoleLatitudeDeg;
  const bool bAtPole = std::fabs(b.latitudeDeg) == kPoleLatitudeDeg;
  if (aAtPole || bAtPole) {
    return aAtPole && bAtPole;
  }
  // In double, so that the difference of typed longitudes and its remainder add no rounding of their own.
  const double lonApartDeg =
      std::fmod(std::fabs(static_cast<double>(a.longitudeDeg) - static_cast<double>(b.longitudeDeg)),
                static_cast<double>(kFullTurnDeg));
  const double roundingDeg = 0.5 * (FloatSpacing(a.longitudeDeg) + FloatSpacing(b.longitudeDeg));
  const bool sameMeridian =
      lonApartDeg <= roundingDeg || static_cast<double>(kFullTurnDeg) - lonApartDeg <= roundingDeg;
  const bool oppositeMeridians = std::fabs(lonApartDeg - static_cast<double>(kHalfTurnDeg)) <= roundingDeg;
  return (a.latitudeDeg == b.latitudeDeg && sameMeridian) || (a.latitudeDeg == -b.latitudeDeg && oppositeMeridians);
}

// What both directions of a path share: the cosine of the central angle and the angle itself (deg). From either
// end the cosine is the same float: its products are the same pairs of factors (a float product does not depend
// on the order of its factors) and the longitude differences are each other's negatives exactly, whose cosines
// are the same (the double cosine is even; tools/float_kernels checks Cos(-x) == Cos(x) over every float).
struct CentralArc {
  float cosine = 1.0f;
  float angleDeg = 0.0f;
};

CentralArc CentralArcBetween(const PointTrig& from, const PointTrig& to) {
  // Taken in radians: the difference of two converted longitudes cannot overflow.
  const float lonDiffRad = from.point.longitudeDeg * kDegToRad - to.point.longitudeDeg * kDegToRad;
  const float c =
      from.latitude.sine * to.latitude.sine + from.latitude.cosine * to.latitude.cosine * math::Cos(lonDiffRad);
  return CentralArc{c, ClampedArcCos(c) * kRadToDeg};
}

// Ends for which no bearing formula is asked either way (see BearingAlong): the same or opposite places, or a
// cosine of +1. Both are the same from either end.
bool WithoutBearing(const CentralArc& arc, GeoPoint a, GeoPoint b) {
  return arc.cosine >= 1.0f || CoincidentOrAntipodal(a, b);
}

// Whether the bearing formula, and with it the sine and cosine of the angle, is asked from `from`.
bool BearingFormulaApplies(bool withoutBearing, GeoPoint from) {
  return !withoutBearing && std::fabs(from.latitudeDeg) != kPoleLatitudeDeg;
}

// The initial bearing at `from` (0..360), turned for the long path; `angle` is SineCosineOfDeg(arc.angleDeg),
// read only where the bearing formula applies.
float BearingAlong(const PointTrig& from, const PointTrig& to, bool withoutBearing, SineCosine angle,
                   PathDirection direction) {
  // The bearing formula divides by cos(lat1) * sin(A): it has no answer for coincident or
  // antipodal points nor from a pole. Those get fixed bearings and skip the west/east turns,
  // which would only depend on a meaningless longitude. So does a cosine of +1, where sin(A)
  // is 0. A cosine that merely rounds to -1 is not enough: ends a kilometre off antipodal
  // still have a bearing, and the formula gives it (sin(A) is then tiny but not 0).
  float bearingDeg = 0.0f;
  if (withoutBearing) {
    bearingDeg = 0.0f;
  } else if (from.point.latitudeDeg == kPoleLatitudeDeg) {
    bearingDeg = kHalfTurnDeg;
  } else if (from.point.latitudeDeg == -kPoleLatitudeDeg) {
    bearingDeg = 0.0f;
  } else {
    const float denominator = from.latitude.cosine * angle.sine;
    if (denominator != 0.0f) {
      const float x = (to.latitude.sine - from.latitude.sine * angle.cosine) / denominator;
      bearingDeg = ClampedArcCos(x) * kRadToDeg;
    }
    const float lonDiffDeg = from.point.longitudeDeg - to.point.longitudeDeg;
    // Point 2 west of point 1 or on its meridian (west longitudes positive).
    if (lonDiffDeg <= 0.0f) {
      bearingDeg = kFullTurnDeg - bearingDeg;
    }
    if (std::fabs(lonDiffDeg) >= kHalfTurnDeg) {
      bearingDeg = kFullTurnDeg - bearingDeg;
    }
  }
  return direction == PathDirection::kLong ? ReverseBearing(bearingDeg) : bearingDeg;
}

float DistanceKmOf(const CentralArc& arc, PathDirection direction) {
  const float distanceKm = arc.angleDeg * kKmPerDegree;
  return direction == PathDirection::kLong ? kEarthCircumferenceKm - distanceKm : distanceKm;
}

}  // namespace

PointTrig PointTrigOf(GeoPoint point) { return PointTrig{point, SineCosineOfDeg(point.latitudeDeg)}; }

GreatCircleResult GreatCirclePath(GeoPoint from, GeoPoint to, PathDirection direction) {
  const PointTrig a = PointTrigOf(from);
  const PointTrig b = PointTrigOf(to);
  const CentralArc arc = CentralArcBetween(a, b);
  const bool withoutBearing = WithoutBearing(arc, from, to);
  const SineCosine angle = BearingFormulaApplies(withoutBearing, from) ? SineCosineOfDeg(arc.angleDeg) : SineCosine{};
  return GreatCircleResult{arc.angleDeg, DistanceKmOf(arc, direction),
                           BearingAlong(a, b, withoutBearing, angle, direction)};
}

PathGeometry PathGeometryOfTrig(const PointTrig& transmitter, const PointTrig& receiver, PathDirection direction) {
  // GreatCirclePath both ways, with what the two share worked out once.
  const CentralArc arc = CentralArcBetween(transmitter, receiver);
  const bool withoutBearing = WithoutBearing(arc, transmitter.point, receiver.point);
  const bool needAngle =
      BearingFormulaApplies(withoutBearing, transmitter.point) || BearingFormulaApplies(withoutBearing, receiver.point);
  const SineCosine angle = needAngle ? SineCosineOfDeg(arc.angleDeg) : SineCosine{};
  PathGeometry path;
  path.centralAngleDeg = arc.angleDeg;
  path.distanceKm = DistanceKmOf(arc, direction);
  path.txBearingDeg = BearingAlong(transmitter, receiver, withoutBearing, angle, direction);
  path.rxBearingDeg = BearingAlong(receiver, transmitter, withoutBearing, angle, direction);
  return path;
}

PathGeometry PathGeometryBetween(GeoPoint transmitter, GeoPoint receiver, PathDirection direction) {
  return PathGeometryOfTrig(PointTrigOf(transmitter), PointTrigOf(receiver), direction);
}

namespace {

// The trigonometry of a path's start that PointAlongPath needs: of the start latitude and of the bearing walked.
struct StartTrig {
  float sinLat0 = 0.0f;
  float cosLat0 = 0.0f;
  float cosBearing = 0.0f;
};

StartTrig StartTrigOf(GeoPoint start, float bearingDeg) {
  const SineCosine lat0 = SineCosineOfDeg(start.latitudeDeg);
  return StartTrig{lat0.sine, lat0.cosine, math::Cos(bearingDeg * kDegToRad)};
}

// PointAlongPath for arcs of 0 to 180 degrees (0 excluded) on their bearings, with the start's trigonometry given;
// with the sine and cosine of each point's latitude that the longitude formula works out. The points are worked out
// side by side, stage by stage, each with exactly the operations of its own: every stage is a chain of dependent
// elementary functions, and the processor can work on the chains of several points at once.
template <std::size_t N>
void PointsOnHalfCircle(const std::array<float, N>& arc, const std::array<float, N>& bearing, GeoPoint start,
                        const std::array<StartTrig, N>& trig, std::array<WalkedPoint, N>& out) {
  std::array<float, N> cosArc{};
  std::array<bool, N> atPole{};
  std::array<float, N> s{};
  #pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) {
    const math::SinCosPair arcTrig = math::SinCos(arc[i] * kDegToRad);
    cosArc[i] = arcTrig.cosine;
    // Rounding can carry s a little past +-1, where arcsin has no value.
    s[i] = std::clamp(trig[i].sinLat0 * cosArc[i] + trig[i].cosLat0 * arcTrig.sine * trig[i].cosBearing, -1.0f,
                      1.0f);
    atPole[i] = s[i] >= 1.0f || s[i] <= -1.0f;
  }
  #pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) {
    out[i].point.longitudeDeg = start.longitudeDeg;
    // At a pole every longitude is the same place: the point keeps the start's.
    out[i].point.latitudeDeg = atPole[i] ? (s[i] > 0.0f ? kPoleLatitudeDeg : -kPoleLatitudeDeg)
                                         : math::Asin(s[i]) * kRadToDeg;
  }
  #pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) out[i].latitude = SineCosineOfDeg(out[i].point.latitudeDeg);
  #pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) {
    if (atPole[i]) continue;
    const SineCosine& latitude = out[i].latitude;
    float lonDiffDeg = 0.0f;
    if (start.latitudeDeg == kPoleLatitudeDeg) {
      // Leaving the north pole: bearing 180 runs down the start meridian, 0 down the opposite one.
      lonDiffDeg = std::fabs(kHalfTurnDeg - bearing[i]);
    } else if (start.latitudeDeg == -kPoleLatitudeDeg) {
      // Leaving the south pole: bearing 0 runs up the start meridian, 180 up the opposite one.
      lonDiffDeg = bearing[i] <= kHalfTurnDeg ? bearing[i] : kFullTurnDeg - bearing[i];
    } else {
      const float denominator = latitude.cosine * trig[i].cosLat0;
      if (denominator != 0.0f) {
        const float x = (cosArc[i] - trig[i].sinLat0 * latitude.sine) / denominator;
        lonDiffDeg = ClampedArcCos(x) * kRadToDeg;
      }
    }
    // Bearings below 180 lead east, that is towards smaller (west-positive) longitudes.
    if (bearing[i] < kHalfTurnDeg) {
      lonDiffDeg = -lonDiffDeg;
    }
    float lon = start.longitudeDeg + lonDiffDeg;
    if (lon > kHalfTurnDeg) {
      lon -= kFullTurnDeg;
    }
    if (lon < -kHalfTurnDeg) {
      lon += kFullTurnDeg;
    }
    out[i].point.longitudeDeg = lon;
  }
}

WalkedPoint PointOnHalfCircle(float arc, float bearing, GeoPoint start, const StartTrig& trig) {
  std::array<WalkedPoint, 1> out;
  PointsOnHalfCircle<1>({arc}, {bearing}, start, {trig}, out);
  return out[0];
}

}  // namespace

GeoPoint PointAlongPath(float arcDeg, float bearingDeg, GeoPoint start) {
  float arc = arcDeg;
  float bearing = bearingDeg;
  if (arc > kHalfTurnDeg) {
    arc = kFullTurnDeg - arc;
    bearing = ReverseBearing(bearing);
  }
  if (arc == 0.0f) {
    // No distance: the start itself. The longitude formula's rounding near arccos(1)
    // would otherwise move it by a few hundredths of a degree.
    return start;
  }
  return PointOnHalfCircle(arc, bearing, start, StartTrigOf(start, bearing)).point;
}

GreatCircleWalk::GreatCircleWalk(GeoPoint start, float bearingDeg) : GreatCircleWalk(PointTrigOf(start), bearingDeg) {}

GreatCircleWalk GreatCircleWalk::OfTrig(const PointTrig& start, float bearingDeg) {
  return GreatCircleWalk(start, bearingDeg);
}

GreatCircleWalk::GreatCircleWalk(const PointTrig& start, float bearingDeg)
    : start_(start.point),
      bearingDeg_(bearingDeg),
      reverseBearingDeg_(ReverseBearing(bearingDeg)),
      sinLat0_(start.latitude.sine),
      cosLat0_(start.latitude.cosine),
      // StartTrigOf's cosines of the two bearings.
      cosBearing_(math::Cos(bearingDeg_ * kDegToRad)),
      cosReverseBearing_(math::Cos(reverseBearingDeg_ * kDegToRad)) {}

WalkedPoint GreatCircleWalk::WalkedPointAt(float arcDeg) const {
  // The start's own latitude has the sine and cosine the walk began with.
  const WalkedPoint start{start_, SineCosine{sinLat0_, cosLat0_}};
  if (arcDeg > kHalfTurnDeg) {
    const float arc = kFullTurnDeg - arcDeg;
    if (arc == 0.0f) return start;
    return PointOnHalfCircle(arc, reverseBearingDeg_, start_, StartTrig{sinLat0_, cosLat0_, cosReverseBearing_});
  }
  if (arcDeg == 0.0f) return start;
  return PointOnHalfCircle(arcDeg, bearingDeg_, start_, StartTrig{sinLat0_, cosLat0_, cosBearing_});
}

template <std::size_t N>
std::array<WalkedPoint, N> GreatCircleWalk::WalkedPointsAt(const std::array<float, N>& arcsDeg) const {
  std::array<float, N> arcs = arcsDeg;
  std::array<float, N> bearings{};
  std::array<StartTrig, N> trig{};
  bool anyStart = false;
  #pragma GCC unroll 4
  for (std::size_t i = 0; i < N; ++i) {
    bearings[i] = bearingDeg_;
    trig[i] = StartTrig{sinLat0_, cosLat0_, cosBearing_};
    if (arcs[i] > kHalfTurnDeg) {
      arcs[i] = kFullTurnDeg - arcs[i];
      bearings[i] = reverseBearingDeg_;
      trig[i].cosBearing = cosReverseBearing_;
    }
    anyStart = anyStart || arcs[i] == 0.0f;
  }
  std::array<WalkedPoint, N> out;
  if (anyStart) {
    for (std::size_t i = 0; i < N; ++i) out[i] = WalkedPointAt(arcsDeg[i]);
    return out;
  }
  PointsOnHalfCircle<N>(arcs, bearings, start_, trig, out);
  return out;
}

template std::array<WalkedPoint, 2> GreatCircleWalk::WalkedPointsAt<2>(const std::array<float, 2>&) const;
template std::array<WalkedPoint, 3> GreatCircleWalk::WalkedPointsAt<3>(const std::array<float, 3>&) const;
template std::array<WalkedPoint, 4> GreatCircleWalk::WalkedPointsAt<4>(const std::array<float, 4>&) const;

float HopElevationAngle(float halfArcDeg, float radiusRatio) {
  const math::SinCosPair halfArc = math::SinCos(halfArcDeg * kDegToRad);
  const float rise = halfArc.cosine - radiusRatio;
  const float run = halfArc.sine;
  if (run == 0.0f) {
    // A hop of no length goes straight up (or down when the layer lies below the start).
    return rise < 0.0f ? -90.0f : 90.0f;
  }
  return math::Atan(rise / run) * kRadToDeg;
}

}  // namespace hopwise
