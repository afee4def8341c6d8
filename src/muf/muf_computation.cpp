#include "muf/muf_computation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iono/e_layer.h"
#include "iono/f2_layer.h"

namespace hopwise {
namespace {

constexpr float kMufCapMhz = 100.0f;
constexpr int kHoursInTable = 24;

GeoPoint PointAtArc(const MufPathInputs& in, float arcDeg) {
  return PointAlongPath(arcDeg, in.path.txBearingDeg, in.transmitter);
}

F2Result F2AtArc(const MufPathInputs& in, float arcDeg, float hourUtc, float elevationDeg) {
  return F2AtControlPoint(F2InputsOnPath(in.path, PointAtArc(in, arcDeg), hourUtc, in.fractionalMonth, in.sunspotNumber,
                                         elevationDeg, in.frequencyMhz));
}

// The E model may raise a negative hour by a day; the caller's hour keeps the raised value.
ELayerResult EAtArc(const MufPathInputs& in, float arcDeg, float& hourUtc, float elevationDeg) {
  return ELayerAtPoint(hourUtc, PointAtArc(in, arcDeg), in.path.declinationDeg, in.sunspotNumber, elevationDeg,
                       in.frequencyMhz);
}

// The hop counts the loops walk: a non-finite count walks nothing, a huge one at most api::kMostListedHops hops.
float BoundedHops(float hops) { return std::isfinite(hops) ? std::min(hops, api::kMostListedHops) : 0.0f; }

}  // namespace

namespace {

// A point of the hourly table, the same at every hour: placed once, with the sine and cosine of its latitude and
// what the F2 model finds there whatever the hour.
struct TablePoint {
  GeoPoint point;
  SineCosine latitude;
  F2PointTerms f2;
};

// The points at k * hop arc for k = first, first + 1, ... up to `last`, the sums taken as the loops of one hour
// take them.
std::vector<TablePoint> TablePoints(const MufPathInputs& in, const F2DateTerms& date, float first, float last) {
  std::vector<TablePoint> points;
  for (float k = first; k <= last; k += 1.0f) {
    const GeoPoint point = PointAtArc(in, k * in.path.hopArcDeg);
    points.push_back(TablePoint{point, SineCosineOfDeg(point.latitudeDeg), F2PointTermsOf(point, date)});
  }
  return points;
}

}  // namespace

HourlyMufTable ComputeHourlyMufTable(const MufPathInputs& in) {
  HourlyMufTable table;
  const float hops = BoundedHops(in.path.minFHops);
  const float elevationDeg = in.path.minHopElevationDeg;
  // What F2AtArc and EAtArc work out the same way every hour is worked out once: the points, their latitudes' sines
  // and cosines and F2 terms, the date's terms, the declination's sine and cosine and the E secant. Every figure is
  // theirs bit for bit.
  const F2DateTerms date = F2DateTermsOf(in.fractionalMonth, in.sunspotNumber);
  const SineCosine declination = SineCosineOfDeg(in.path.declinationDeg);
  const float eSecant = ESecant(elevationDeg);
  const std::vector<TablePoint> f2Points = TablePoints(in, date, 0.5f, hops - 0.5f);
  const std::vector<TablePoint> eBefore = TablePoints(in, date, 0.25f, hops - 0.75f);
  const std::vector<TablePoint> eAfter = TablePoints(in, date, 0.75f, hops - 0.25f);
  for (int hour = 0; hour < kHoursInTable; ++hour) {
    const auto index = static_cast<std::size_t>(hour);
    float hourUtc = static_cast<float>(hour);
    float muf = kMufCapMhz;
    for (const TablePoint& p : f2Points) {
      const F2Inputs f2In = F2InputsOnPath(in.path, p.point, hourUtc, in.fractionalMonth, in.sunspotNumber,
                                           elevationDeg, in.frequencyMhz);
      F2Result f2 = F2AtPointOfTerms(f2In, date, p.f2, p.latitude, declination);
      CompleteF2ForMode(f2In, F2Secant(elevationDeg, f2.f2HeightKm), f2);
      if (muf > f2.mufMhz) muf = f2.mufMhz;
    }
    float luf = 0.0f;
    for (const std::vector<TablePoint>* points : {&eBefore, &eAfter}) {
      for (const TablePoint& p : *points) {
        ELayerResult e = EAtPointOfTrig(hourUtc, p.point, p.latitude, declination, in.sunspotNumber);
        CompleteEForMode(eSecant, in.frequencyMhz, e);
        if (luf < e.eMufMhz) luf = e.eMufMhz;
      }
    }
    table.mufMhz[index] = muf;
    table.lufMhz[index] = luf;
  }
  return table;
}

HopMufListing ComputeHopMufs(const MufPathInputs& in, float hopCount, float elevationDeg, float timeUtc) {
  HopMufListing listing;
  const float hops = BoundedHops(hopCount);
  if (!(hops > 0.0f)) return listing;
  const float distanceKm = in.path.distanceKm;
  listing.hopArcDeg = distanceKm / (hops * kHopKmPerDegree);
  listing.hopLengthKm = distanceKm / hops;
  float hourUtc = timeUtc;
  for (float k = 0.5f; k <= hops - 0.5f; k += 1.0f) {
    const float arcDeg = k * listing.hopArcDeg;
    const F2Result f2 = F2AtArc(in, arcDeg, hourUtc, elevationDeg);
    const ELayerResult e = EAtArc(in, arcDeg, hourUtc, elevationDeg);
    listing.rows.push_back(HopMufRow{k + 0.5f, k * listing.hopLengthKm, f2.mufMhz, f2.f2HeightKm, e.eMufMhz});
  }
  return listing;
}

}  // namespace hopwise
