#include "muf/muf_computation.h"

#include <algorithm>
#include <cmath>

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

HourlyMufTable ComputeHourlyMufTable(const MufPathInputs& in) {
  HourlyMufTable table;
  const float hops = BoundedHops(in.path.minFHops);
  const float hopArcDeg = in.path.hopArcDeg;
  const float elevationDeg = in.path.minHopElevationDeg;
  for (int hour = 0; hour < kHoursInTable; ++hour) {
    const auto index = static_cast<std::size_t>(hour);
    float hourUtc = static_cast<float>(hour);
    float muf = kMufCapMhz;
    for (float k = 0.5f; k <= hops - 0.5f; k += 1.0f) {
      const F2Result f2 = F2AtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (muf > f2.mufMhz) muf = f2.mufMhz;
    }
    float luf = 0.0f;
    for (float k = 0.25f; k <= hops - 0.75f; k += 1.0f) {
      const ELayerResult e = EAtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (luf < e.eMufMhz) luf = e.eMufMhz;
    }
    for (float k = 0.75f; k <= hops - 0.25f; k += 1.0f) {
      const ELayerResult e = EAtArc(in, k * hopArcDeg, hourUtc, elevationDeg);
      if (luf < e.eMufMhz) luf = e.eMufMhz;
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
