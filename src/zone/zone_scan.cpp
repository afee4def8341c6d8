/*
 * Turns the E layer's state along a long path into zones, then into hop counts and a mode label.
 * ScanZones takes its limits from ZoneScanRange, classes the E ratio at each position with
 * ZoneTypeForRatio and hands the samples to BuildZones, which merges equal neighbours. ListZones
 * is a separate step over the finished zones: it walks them in path order and stops at a marginal
 * zone too long to cross. Nothing is kept between calls, so each result depends on the arguments
 * alone.
 */
#include "zone/zone_scan.h"

#include <cmath>

#include "geo/great_circle.h"
#include "iono/e_layer.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr float kPenetratedRatioAbove = 1.05f;
constexpr float kMarginalRatioAbove = 0.95f;
constexpr std::int32_t kLongestZoneFHopKm = 3100;
constexpr float kKmPerHundredKm = 100.0f;
constexpr std::int32_t kScanStepHundredsKm = 2;  // a scan position every 200 km
// At this scale a full circle of 360 degrees is 40000 km.
constexpr float kScanArcDegPerHundredKm = 0.9f;
constexpr float kGroundLossPerFHopDb = 1.0f;
// Whole-km values are held well inside 32 bits, far beyond any path on the Earth.
constexpr float kLargestWholeKm = 2.0e9f;
// The scan never goes on past once around the Earth (40074 km), whatever distance it is given.
constexpr std::int32_t kFarthestScanHundredsKm = 401;

// Nearest whole number (halves to even) as a 32-bit integer; a value that is no number counts as 0.
std::int32_t WholeNumber(float value) {
  // Must come before the cast, which is undefined for NaN and for values outside 32 bits. An
  // infinite value also gives 0 here, not the limit.
  if (!std::isfinite(value)) return 0;
  const float rounded = RoundHalfEven(value);
  if (rounded > kLargestWholeKm) return static_cast<std::int32_t>(kLargestWholeKm);
  if (rounded < -kLargestWholeKm) return static_cast<std::int32_t>(-kLargestWholeKm);
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

ZoneType ZoneTypeForRatio(float ratio) {
  // Both limits are exclusive: a ratio equal to the upper one is marginal, one equal to the lower
  // is reflected. NaN fails both tests and so falls through to reflected.
  if (ratio > kPenetratedRatioAbove) return ZoneType::kPenetrated;
  if (ratio > kMarginalRatioAbove) return ZoneType::kMarginal;
  return ZoneType::kReflected;
}

std::int32_t FHopSpanKm(std::int32_t rHopKm) {
  // An R hop of 1400 km gives 2800 km; one of 1600 km would give 3200 and is held at 3100.
  return 2 * rHopKm > kLongestZoneFHopKm ? kLongestZoneFHopKm : 2 * rHopKm;
}

ScanRange ZoneScanRange(std::int32_t rHopKm, float txPenetrationKm, float rxPenetrationKm, float distanceKm) {
  const float rHop = static_cast<float>(rHopKm);
  // With an R hop of 1500 km, both penetration points at 300 km and a path of 12000 km, the scan
  // runs from 18 to 102.
  const std::int32_t last = WholeNumber((distanceKm - (rHop + rxPenetrationKm)) / kKmPerHundredKm);
  return ScanRange{WholeNumber((rHop + txPenetrationKm) / kKmPerHundredKm),
                   last < kFarthestScanHundredsKm ? last : kFarthestScanHundredsKm};
}

std::vector<Zone> BuildZones(std::span<const ScanSample> samples, float distanceKm) {
  std::vector<Zone> zones;
  for (const ScanSample& sample : samples) {
    if (!zones.empty() && zones.back().type == sample.type) continue;
    const std::int32_t hereKm = sample.positionHundredsKm * 100;
    // The first zone starts at 0, not at its sample, so it also covers the stretch before the
    // scan. Samples 18 and 20 penetrated and 22 reflected on a 12000 km path give zones of 2200 km
    // and 9800 km.
    if (zones.empty()) {
      zones.push_back(Zone{sample.type, 0, 0});
    } else {
      // The open zone must get its length before the push, after which back() is the new zone.
      zones.back().lengthKm = hereKm - zones.back().startKm;
      zones.push_back(Zone{sample.type, hereKm, 0});
    }
  }
  if (!zones.empty()) zones.back().lengthKm = WholeNumber(distanceKm) - zones.back().startKm;
  return zones;
}

std::vector<Zone> ScanZones(const ZoneScanInputs& in) {
  const ScanRange range = ZoneScanRange(in.rHopKm, in.txPenetrationKm, in.rxPenetrationKm, in.distanceKm);
  std::vector<ScanSample> samples;
  float hourUtc = in.hourUtc;
  const GreatCircleWalk path(in.transmitter, in.txBearingDeg);
  // With an odd number of positions between the limits the last one is not sampled. A last
  // position below the first gives no samples and so no zones.
  for (std::int32_t q = range.firstHundredsKm; q <= range.lastHundredsKm; q += kScanStepHundredsKm) {
    const GeoPoint point = path.PointAt(static_cast<float>(q) * kScanArcDegPerHundredKm);
    const ELayerResult layer =
        ELayerAtPoint(hourUtc, point, in.declinationDeg, in.sunspotNumber, in.elevationDeg, in.frequencyMhz);
    samples.push_back(ScanSample{q, ZoneTypeForRatio(layer.ratio)});
  }
  return BuildZones(samples, in.distanceKm);
}

ZoneListing ListZones(std::span<const Zone> zones, std::int32_t rHopKm, std::int32_t fHopSpanKm, float txPenetrationKm,
                      float rxPenetrationKm) {
  ZoneListing out;
  // Keeps the whole divisions below from dividing by zero; the marginal test still uses the R hop
  // as given.
  const std::int32_t rHopDivisor = rHopKm > 0 ? rHopKm : 1;
  const std::int32_t fHopDivisor = fHopSpanKm > 0 ? fHopSpanKm : 1;
  const float rHop = static_cast<float>(rHopKm);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const Zone& zone = zones[i];
    ListedZone listed{zone, 0};
    const float lengthKm = static_cast<float>(zone.lengthKm);
    switch (zone.type) {
      case ZoneType::kPenetrated: {
        // An exact multiple counts one more hop: 6200 km at a span of 3100 gives 3, 6199 km gives
        // 2.
        const int hops = zone.lengthKm / fHopDivisor + 1;
        out.groundLossDb += kGroundLossPerFHopDb * static_cast<float>(hops);
        out.fHops += hops;
        out.modeLabel += std::to_string(hops) + "F";
        listed.hops = hops;
        break;
      }
      case ZoneType::kMarginal: {
        const bool first = i == 0;
        const bool last = i + 1 == zones.size();
        // A lone zone is both first and last, so either end can fail it. With an R hop of 1500 km
        // and penetration at 300 km, a first zone of 1800 km passes and one of 1801 km fails.
        out.failed = (first && lengthKm - txPenetrationKm > rHop) || (last && lengthKm - rxPenetrationKm > rHop) ||
                     (!first && !last && lengthKm > rHop);
        break;
      }
      case ZoneType::kReflected: {
        const int hops = zone.lengthKm / rHopDivisor + 1;
        out.modeLabel += std::to_string(hops) + "R";
        out.rHops += hops;
        listed.hops = hops;
        break;
      }
    }
    // Added before the break, so the zone that failed the mode is the last one listed.
    out.zones.push_back(listed);
    if (out.failed) break;
  }
  return out;
}

}  // namespace hopwise
